/*
 * Turns an errno, or the st_mode of whatever stands in a file's place, into Russian text for the
 * user. One switch holds both wordings of an error side by side; SystemReason and SystemMessage
 * each take one of them and fall back to the bare number when it is empty. NotAFileReason sorts by
 * file type and borrows the folder's phrase from the same switch. The global errno is not read
 * here: the caller passes the value, so it must be taken before another call can overwrite it.
 */
#include "store/system_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

namespace tess {
namespace {

// Each error in two forms: a phrase that continues a sentence, and the error report's
// description, which follows the wording of the system's own Russian messages where the
// report has always used them.
struct Words {
  // Both views point at string literals, which live as long as the program; a view of a temporary
  // string put here would dangle once WordsFor returns.
  std::string_view phrase;
  std::string_view message;
};

Words WordsFor(int err) {
  switch (err) {
    // EPERM and EACCES share the phrase but keep separate descriptions, so only the error report
    // tells them apart.
    case EPERM:
      return {"нет доступа", "Операция не разрешена"};
    case EACCES:
      return {"нет доступа", "Отказано в доступе"};
    case ENOENT:
      return {"нет такого файла или папки", "Нет такого файла или каталога"};
    case EIO:
      return {"ошибка ввода-вывода", "Ошибка ввода-вывода"};
    case EBADF:
      return {"неверный дескриптор файла", "Неверный дескриптор файла"};
    case ENOMEM:
      return {"не хватает памяти", "Недостаточно памяти"};
    case EBUSY:
      return {"устройство или ресурс занято", "Устройство или ресурс занято"};
    case EEXIST:
      return {"файл уже существует", "Файл уже существует"};
    case ENOTDIR:
      return {"путь проходит через файл, а не через папку", "Это не каталог"};
    case EISDIR:
      return {"на этом месте находится папка", "Это каталог"};
    case EINVAL:
      return {"недопустимый аргумент", "Недопустимый аргумент"};
    case ENFILE:
    case EMFILE:
      return {"открыто слишком много файлов", "Слишком много открытых файлов"};
    case ETXTBSY:
      return {"файл занят", "Файл занят"};
    case EFBIG:
      return {"файл слишком велик", "Файл слишком велик"};
    case ENOSPC:
      return {"на диске нет места", "На устройстве не осталось места"};
    case EDQUOT:
      return {"исчерпана дисковая квота", "Превышена дисковая квота"};
    case EROFS:
      return {"диск или папка только для чтения", "Файловая система доступна только для чтения"};
    case ERANGE:
      return {"результат слишком велик", "Результат слишком велик"};
    case ENAMETOOLONG:
      return {"слишком длинное имя", "Слишком длинное имя файла"};
    case ELOOP:
      return {"символические ссылки идут по кругу или их слишком много подряд",
              "Слишком много уровней символьных ссылок"};
    case EOVERFLOW:
      return {"значение слишком велико для этого типа данных",
              "Значение слишком велико для этого типа данных"};
    case EILSEQ:
      return {"недопустимая последовательность байтов", "Недопустимая последовательность байтов"};
    // Two empty views mean "not in the table", and both callers test for that. An err of 0 ends
    // here too, so SystemReason(0) gives "системная ошибка 0".
    default:
      return {};
  }
}

}  // namespace

std::string SystemReason(int err) {
  const std::string_view phrase = WordsFor(err).phrase;
  return phrase.empty() ? "системная ошибка " + std::to_string(err) : std::string(phrase);
}

std::string SystemMessage(int err) {
  const std::string_view message = WordsFor(err).message;
  return message.empty() ? "Системная ошибка " + std::to_string(err) : std::string(message);
}

// Expects a mode already found not to be a regular file's: the last line is reached by whatever
// the tests above do not match, and a regular file's mode would match none of them.
std::string NotAFileReason(mode_t mode) {
  if (S_ISDIR(mode)) return SystemReason(EISDIR);
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "на этом месте находится устройство, а не файл";
  if (S_ISFIFO(mode)) return "на этом месте находится именованный канал, а не файл";
  if (S_ISSOCK(mode)) return "на этом месте находится сокет, а не файл";
  return "на этом месте находится не обычный файл";
}

}  // namespace tess
