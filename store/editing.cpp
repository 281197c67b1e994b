#include "store/editing.h"

#include <cerrno>

#include "store/atomic_file.h"
#include "store/formulas_file.h"

namespace tess {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::MessageBoxRequest;

namespace {

constexpr const char* kSaveTitle = "  Запись внесённых изменений";

// Warns that `what` could not be read at start-up and that writing over it loses what it
// held; true on an explicit Yes.
bool AgreesToReplace(platform::Services& sys, const std::string& what, const std::string& written) {
  MessageBoxRequest box;
  box.text = what +
             " не удалось прочитать при запуске программы.\n"
             "Если записать в него " +
             written +
             ",\n"
             "его прежнее содержимое будет потеряно безвозвратно.\n"
             "\n"
             "Заменить этот файл?";
  box.title = kSaveTitle;
  box.icon = Icon::Exclamation;
  box.buttons = Buttons::YesNo;
  box.defaultButton = Answer::No;
  return sys.MessageBox(box) == Answer::Yes;
}

// A file that was there at start-up but could not be used is replaced only on a second,
// explicit Yes; the answer holds for the rest of the run.
bool MayReplace(platform::Services& sys, SettingsFile& file) {
  if (file.origin != SettingsFile::Origin::DefaultOverUnusable) return true;
  if (!AgreesToReplace(sys, "Файл " + file.path, "нынешнюю Базу Данных Узоров и Палитр")) {
    return false;
  }
  file.origin = SettingsFile::Origin::Read;
  return true;
}

// The formulas file is replaced unasked unless it could not be read at start-up: then it
// may hold formulas that were only out of reach, and the user decides.
bool MayReplaceFormulas(platform::Services& sys, SettingsFile& file) {
  if (!file.formulas || !file.formulasUnreadable) return true;
  if (!AgreesToReplace(sys, "Файл формул " + FormulasPath(file.path),
                       "нынешние формулы сочинённых узоров")) {
    return false;
  }
  file.formulasUnreadable = false;
  return true;
}

// What the user can do about a failed write, by its cause: the errno, or one of the atomic
// write's own answers.
std::string Advice(const Problem& problem) {
  if (problem.kind == Problem::Kind::Invalid)
    return "Исправьте это имя и запишите изменения снова.";
  switch (problem.error) {
    case ENOSPC:
    case EDQUOT:
      return "Освободите место на диске и запишите изменения снова.";
    case EACCES:
    case EPERM:
      return "Проверьте права доступа к файлу и к его папке и запишите изменения снова.";
    case EROFS:
      return "Снимите с диска или папки защиту от записи и запишите изменения снова.";
    case ENOENT:
    case ENOTDIR:
      return "Проверьте, что папка файла есть на диске, и запишите изменения снова.";
    case ELOOP:
      return "Исправьте символические ссылки на пути к файлу и запишите изменения снова.";
    case EWOULDBLOCK:
      return "Подождите, пока другая программа закончит запись этого файла, и запишите "
             "изменения снова.";
    case EISDIR:
    case kNotARegularFile:
      return "Программа никогда не заменяет то, что не является обычным файлом: уберите это с "
             "места файла и запишите изменения снова.";
    case kHasOtherNames:
      return "Программа никогда не заменяет файл с несколькими именами: удалите лишние имена "
             "(жёсткие ссылки) и запишите изменения снова.";
    default:
      return "Освободите место на диске или проверьте права доступа к файлу и запишите "
             "изменения снова.";
  }
}

void ReportUnsaved(platform::Services& sys, const std::string& why, const Problem& failed) {
  MessageBoxRequest box;
  box.text = "Изменения не записаны.\n" + why +
             "\n\nВсё сделанное Вами остаётся в памяти программы. " + Advice(failed);
  box.title = kSaveTitle;
  box.icon = Icon::Exclamation;
  sys.MessageBox(box);
}

// A file that no write would replace (a folder, a pipe, a file with several names, a
// write-protected one) is refused before any question: asking whether to replace it
// would only lead to the refusal.
bool Replaceable(platform::Services& sys, const std::string& path, const std::string& what,
                 const std::string& unchanged) {
  std::string reason;
  const int error = CheckReplaceable(path, kDatabaseFileRules, &reason);
  if (error == 0) return true;
  ReportUnsaved(sys, what + " " + path + " не записан: " + reason + ". " + unchanged,
                Problem{Problem::Kind::WriteFailed, error, {}});
  return false;
}

}  // namespace

// The two files go into place together: the formulas file is written and put on the disk
// first, then the settings file is written and renamed, and the formulas file's rename comes
// last. The settings file goes first because its write is the one that is refused for
// reasons of its own (a write-protected file, a second program saving, a name it cannot
// hold); refused, it leaves both old files as they were. The last rename, of a file already
// on the disk beside its target, fails hardly ever; when it does, the message says that the
// settings are written and the formulas are not, and the save counts as failed.
//
// The formulas file carries the fingerprint of the settings file it is written with, so that
// start-up can tell a save killed between the two renames and finish it (ReadFormulasBeside).
bool SaveDatabase(platform::Services& sys, SettingsFile& file, const Database& db) {
  const std::string formulasPath = FormulasPath(file.path);
  if (!Replaceable(sys, file.path, "Файл", "Прежний файл не изменён.")) return false;
  if (file.formulas && !Replaceable(sys, formulasPath, "Файл формул",
                                    "Файл настроек " + file.path + " не изменён.")) {
    return false;
  }
  if (!MayReplace(sys, file) || !MayReplaceFormulas(sys, file)) return false;
  const DateTime today = sys.Today();
  FormulasSave formulas;
  if (file.formulas) {
    const std::string name = file.path.substr(file.path.find_last_of('/') + 1);
    const std::optional<Problem> prepared =
        formulas.Prepare(formulasPath, *file.formulas, name, FormatINIFile(db, today));
    if (prepared) {
      ReportUnsaved(sys, prepared->text + " Файл настроек " + file.path + " не изменён.",
                    *prepared);
      return false;
    }
  }
  const std::optional<Problem> written = file.write(file.path, db, today);
  if (written) {
    ReportUnsaved(sys, written->text, *written);
    return false;
  }
  file.origin = SettingsFile::Origin::Read;
  if (const std::optional<Problem> committed = formulas.Commit()) {
    ReportUnsaved(sys,
                  "Файл настроек " + file.path + " записан, а формулы сочинённых узоров — нет. " +
                      committed->text,
                  *committed);
    return false;
  }
  file.Remember(db);
  return true;
}

void SettingsFile::Remember(const Database& db) {
  storedPatterns = db.patterns;
  storedPalettes = db.palettes;
  storedFormulas = formulas ? formulas->text : decltype(storedFormulas){};
}

bool SettingsFile::Unsaved(const Database& db) const {
  return db.patterns != storedPatterns || db.palettes != storedPalettes ||
         (formulas ? formulas->text : decltype(storedFormulas){}) != storedFormulas;
}

void SaveCommand(platform::Services& sys, SettingsFile& file, const Database& db,
                 const SaveQuestion& question) {
  MessageBoxRequest box;
  box.text = question.text;
  box.title = question.title;
  box.icon = Icon::Question;
  box.buttons = Buttons::YesNo;
  box.defaultButton = Answer::No;
  if (sys.MessageBox(box) != Answer::Yes) return;
  if (SaveDatabase(sys, file, db)) sys.Beep();
}

bool CloseRequest(platform::Services& sys, SettingsFile& file, const Database& db,
                  int16_t InxChanged) {
  if (!InxChanged && !file.Unsaved(db)) return true;
  MessageBoxRequest box;
  box.text =
      "Запомнить последнее состояние программы?\n"
      "(В том числе и с учётом сделанных Вами изменений)\n"
      "           Или оставить всё как было раньше?";
  box.title = "  Выход из программы";
  box.icon = Icon::Question;
  box.buttons = Buttons::YesNoCancel;
  box.defaultButton = Answer::No;
  switch (sys.MessageBox(box)) {
    case Answer::Yes:
      return SaveDatabase(sys, file, db);
    case Answer::No:
      return true;
    default:
      return false;
  }
}

std::optional<OpenFailure> OpenINIFile(platform::Services& sys, const std::string& programFolder,
                                       std::string& keptPath) {
  platform::FileDialogRequest request;
  request.initialFolder = programFolder;
  request.fileName = keptPath;
  request.filter = "Файл данных (*.0*)|*.0*";
  request.title = "Открыть файл с расширением *.dir";
  const platform::FileDialogResult chosen = sys.OpenFileDialog(request);
  if (chosen.failed) {
    const std::string& name = chosen.fileName.empty() ? keptPath : chosen.fileName;
    // Where the platform says nothing, the report shows the errno's own description, and
    // without an errno a sentence of ours.
    std::string text = chosen.errorText;
    if (text.empty() && chosen.errorCode == 0) text = "Окно выбора файла не удалось открыть";
    return OpenFailure{"OpenINIFile: " + name.substr(name.find_last_of('/') + 1),
                       Problem{Problem::Kind::Unreadable, chosen.errorCode, std::move(text)}};
  }
  // The choice is kept for the next use of the command; the file itself is not read.
  if (!chosen.fileName.empty()) keptPath = chosen.fileName;
  return std::nullopt;
}

}  // namespace tess
