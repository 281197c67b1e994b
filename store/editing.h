// When the edits of the tables reach the settings file: the save command, the question
// asked when the window closes, and the choice of a data file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/tables.h"
#include "platform/services.h"
#include "store/ini.h"

namespace tess {

struct UserFormulas;  // store/formulas_file.h

// The save question, whose words differ between editions.
struct SaveQuestion {
  std::string_view text;
  std::string_view title;
};
inline constexpr SaveQuestion kSaveQuestion = {"Записать изменения в Базу Данных Узоров и Палитр?",
                                               "  Запись внесённых изменений "};
inline constexpr SaveQuestion kSaveQuestionBase = {
    "Записать изменения Базы Данных Узоров и Палитр?", "  Запись внесённых изменений"};

// The settings file the program works on.
struct SettingsFile {
  std::string path;
  // How the tables in memory came about at start-up. A file that was there but could not
  // be used is replaced only when the user agrees to that once more, at the first save.
  enum class Origin { Read, DefaultForMissing, DefaultOverUnusable };
  Origin origin = Origin::Read;
  // The writer; tests put a failing one in its place.
  std::function<std::optional<Problem>(const std::string&, const Database&, const DateTime&)>
      write = WriteINIFile;
  // The user formulas, saved beside the file (FormulasPath) in the same save; none when null.
  const UserFormulas* formulas = nullptr;
  // The formulas file was there at start-up but could not be read: it is replaced only when
  // the user agrees, at the first save.
  bool formulasUnreadable = false;

  // The tables and formulas as the files hold them: read at start-up, or written by the
  // last save. Closing asks whenever the tables in memory differ from them, also after a
  // pattern slide has cleared InxChanged, which would otherwise let an edit go unasked.
  PatternTable storedPatterns;
  PaletteTable storedPalettes;
  std::array<std::string, kTableSlots> storedFormulas{};
  void Remember(const Database& db);
  bool Unsaved(const Database& db) const;
};

// Writes the whole state to the file, and the user formulas beside it. A failure is shown in
// a message box that names the file and the reason; the old files and the tables in memory
// stay as they are. True when both files were written.
bool SaveDatabase(platform::Services& sys, SettingsFile& file, const Database& db);

// The save command: asks, always, whether to write; Yes writes and beeps. It leaves
// InxChanged as it is.
void SaveCommand(platform::Services& sys, SettingsFile& file, const Database& db,
                 const SaveQuestion& question);

// The close request: true when the program may end. Without edits it ends at once;
// otherwise Yes writes (and a failed write calls the close off, so that nothing is lost),
// No ends without writing, Cancel calls the close off.
bool CloseRequest(platform::Services& sys, SettingsFile& file, const Database& db,
                  int16_t InxChanged);

// The data-file command's failure: the module text for the error report and the problem,
// whose text is the platform's description where it gives one.
struct OpenFailure {
  std::string module;
  Problem problem;
};

// Lets the user choose a data file; nothing is read from it. `keptPath` presets the
// dialog and receives the choice (a cancel keeps it). A failure of the dialog comes back
// for the error report.
std::optional<OpenFailure> OpenINIFile(platform::Services& sys, const std::string& programFolder,
                                       std::string& keptPath);

}  // namespace tess
