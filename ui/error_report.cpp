/*
 * Turns system error numbers and Problem records into one kind of numbered Failure and words it
 * for a message box. FailureFromErrno and FailureOf pick the number through ErrorNumber, and
 * ErrorText joins it with the description and the advice. That number alone decides which advice
 * appears and whether ShowError stays silent. Tell bypasses the numbers and shows its sentence as
 * given.
 */
#include "ui/error_report.h"

#include <cerrno>
#include <string_view>

#include "store/system_error.h"

namespace tess {

// The switch has no default, so a compiler can warn when a new kind lacks its number. The 0 after
// it is left for values outside the enum and has no advice.
int ErrorNumber(FailureKind kind) {
  switch (kind) {
    case FailureKind::Overflow:
      return 6;
    case FailureKind::OutOfMemory:
      return 7;
    case FailureKind::BadFileName:
      return 52;
    case FailureKind::FileNotFound:
      return 53;
    case FailureKind::FileAlreadyOpen:
      return 55;
    case FailureKind::PastEndOfFile:
      return 62;
    case FailureKind::PathNotFound:
      return 76;
    case FailureKind::NoRoomForControls:
      return 342;
    case FailureKind::InvalidValue:
      return 380;
    case FailureKind::Cancelled:
      return 32755;
  }
  return 0;
}

namespace {

// What the user is told to look at, by the failure's meaning.
std::string_view Advice(int number) {
  // The views point to string literals and stay valid after the return. A number without advice
  // gives an empty view.
  switch (number) {
    case 6:
      return "Если ошибка отмечена при вводе данных, то проверьте вводимое: должны быть только "
             "целые числа и Vр*Dр > Vо*Dо";
    case 7:
      return "На экран выведено слишком много графики!";
    case 52:
      return "Что-то неправильно в имени вызываемого файла";
    case 53:
      return "Файл не найден";
    case 55:
      return "Файл уже открыт";
    case 62:
      return "В этом описании какая-то ошибка. Разберись.";
    case 76:
      return "Директорий не найден";
    case 342:
      return "Не хватает отведённой памяти для вывода данных";
    case 380:
      return "Проверьте что вводите: должны быть только целые числа";
    default:
      return {};
  }
}

}  // namespace

Failure FailureFromErrno(int err) {
  Failure f;
  switch (err) {
    case ENOENT:
      f.number = ErrorNumber(FailureKind::FileNotFound);
      break;
    case ENOTDIR:
      f.number = ErrorNumber(FailureKind::PathNotFound);
      break;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      f.number = ErrorNumber(FailureKind::BadFileName);
      break;
    case ENOMEM:
      f.number = ErrorNumber(FailureKind::OutOfMemory);
      break;
    case EBUSY:
    case ETXTBSY:
      f.number = ErrorNumber(FailureKind::FileAlreadyOpen);
      break;
    case ERANGE:
    case EOVERFLOW:
      f.number = ErrorNumber(FailureKind::Overflow);
      break;
    default:
      // Outside the table's numbers, so that the report shows the system's number and no
      // advice that would not fit it.
      f.number = kUnlistedErrnoBase + err;
      break;
  }
  // Set for every case: ENAMETOOLONG and EINVAL share number 52, yet each asks for the message of
  // its own error.
  f.description = SystemMessage(err);
  return f;
}

Failure FailureOf(const Problem& problem) {
  Failure f;
  // A system error number outweighs the kind: a failed write with ENOENT is reported as 53, not
  // 52. The kind decides only when there is no positive number.
  if (problem.error > 0) {
    f = FailureFromErrno(problem.error);
  } else {
    switch (problem.kind) {
      case Problem::Kind::Missing:
        f.number = ErrorNumber(FailureKind::FileNotFound);
        break;
      case Problem::Kind::Unreadable:
      case Problem::Kind::WriteFailed:
        f.number = ErrorNumber(FailureKind::BadFileName);
        break;
      case Problem::Kind::Invalid:
        f.number = ErrorNumber(FailureKind::PastEndOfFile);
        break;
      case Problem::Kind::Cancelled:
        f.number = ErrorNumber(FailureKind::Cancelled);
        break;
    }
  }
  // The problem's own text replaces the system's message but leaves the number as chosen. With
  // neither, the description stays empty.
  if (!problem.text.empty()) f.description = problem.text;
  return f;
}

std::string ErrorText(const Failure& failure) {
  constexpr std::string_view kCrLf = "\r\n";
  std::string text = "ПРОГРАММНАЯ ОШИБКА с номером ";
  // A sign's place stands before a number that has none, as the old number formatting did.
  if (failure.number >= 0) text += ' ';
  text += std::to_string(failure.number);
  text += " : ";
  text += kCrLf;
  text += std::string(72, '-');
  text += kCrLf;
  text += failure.description;
  text += kCrLf;
  // Without advice the text simply ends with the line end after the description.
  text += Advice(failure.number);
  return text;
}

void Tell(platform::Services& sys, const std::string& title, const std::string& text) {
  platform::MessageBoxRequest box;
  box.text = text;
  box.title = title;
  box.icon = platform::Icon::Exclamation;
  sys.MessageBox(box);
}

void ShowError(platform::Services& sys, const Failure& failure, const std::string& module) {
  // Cancelling a dialog is the user's choice, not a failure worth a word.
  if (failure.number == ErrorNumber(FailureKind::Cancelled)) return;
  sys.Beep();
  platform::MessageBoxRequest box;
  box.text = ErrorText(failure);
  box.title = "Ошибка в модуле " + module;
  box.icon = platform::Icon::Exclamation;
  box.buttons = platform::Buttons::Ok;
  sys.MessageBox(box);
}

}  // namespace tess
