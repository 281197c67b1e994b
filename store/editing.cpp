#include "store/editing.h"

namespace tess {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::MessageBoxRequest;

namespace {

// A file that was there at start-up but could not be used is replaced only on a second,
// explicit Yes; the answer holds for the rest of the run.
bool MayReplace(platform::Services& sys, SettingsFile& file) {
  if (file.origin != SettingsFile::Origin::DefaultOverUnusable) return true;
  MessageBoxRequest box;
  box.text = "Файл " + file.path +
             " не удалось прочитать при запуске программы.\n"
             "Если записать в него нынешнюю Базу Данных Узоров и Палитр,\n"
             "его прежнее содержимое будет потеряно безвозвратно.\n"
             "\n"
             "Заменить этот файл?";
  box.title = "  Запись внесённых изменений";
  box.icon = Icon::Exclamation;
  box.buttons = Buttons::YesNo;
  box.defaultButton = Answer::No;
  if (sys.MessageBox(box) != Answer::Yes) return false;
  file.origin = SettingsFile::Origin::Read;
  return true;
}

}  // namespace

bool SaveDatabase(platform::Services& sys, SettingsFile& file, const Database& db) {
  if (!MayReplace(sys, file)) return false;
  const FileResult written = file.write(file.path, db, sys.Today());
  if (written.ok) {
    file.origin = SettingsFile::Origin::Read;
    return true;
  }
  MessageBoxRequest box;
  box.text = "Изменения не записаны.\n" + written.error +
             "\n\nВсё сделанное Вами остаётся в памяти программы. Освободите место на диске "
             "или проверьте права доступа к файлу и запишите изменения снова.";
  box.title = "  Запись внесённых изменений";
  box.icon = Icon::Exclamation;
  sys.MessageBox(box);
  return false;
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
  if (!InxChanged) return true;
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
    return OpenFailure{"OpenINIFile: " + name.substr(name.find_last_of('/') + 1), chosen.errorCode,
                       chosen.errorText};
  }
  // The choice is kept for the next use of the command; the file itself is not read.
  if (!chosen.fileName.empty()) keptPath = chosen.fileName;
  return std::nullopt;
}

}  // namespace tess
