// The main window's logic: start-up, the layout passes, the viewing modes and slide
// commands, the selection and scale commands, database editing, hints and help, and
// closing. It works on the abstract controls only; the toolkit layer shows them.
#pragma once

#include <memory>
#include <string>

#include "model/tables.h"
#include "platform/controls.h"
#include "platform/services.h"
#include "ui/stage/stage.h"
#include "store/editing.h"
#include "store/formulas_file.h"
#include "ui/commands.h"
#include "ui/composer.h"
#include "ui/controls.h"
#include "ui/edition.h"
#include "ui/texts.h"
#include "ui/workshop.h"

namespace tess {

class MainWindow {
 public:
  MainWindow(const Edition& edition, platform::Services& services, std::string settingsPath);

  platform::FrameWindow& frame() { return *frame_; }
  const Edition& edition() const { return edition_; }

  // Start-up: fills the window from the settings file. False when the program is to end:
  // the file could not be used and the user did not take the built-in database instead.
  bool Start();

  // Layout.
  void SetPanels();
  void SetAnalys(bool v);
  void SetNames();
  void SetLblFns(double n);
  void SetLblSps(double n);

  // Viewing modes and slides.
  void PatternCount(int k, bool v);
  void PaletteCount(int k, bool v);
  void SetCount(int k, bool v);
  void PatternOrder(bool v);
  void PaletteOrder(bool v);
  void SlideMode(bool v);
  // The menu's own ways to the slide mode, the orders, database work and clearing.
  void SlideModeFromMenu(bool nonStop);
  void OrderFromMenu(bool patterns, bool atRandom);
  void DatabaseWorkFromMenu();
  void ClearFromMenu();
  void ToggleDevicePixels();

  // Selection and scale commands.
  void PatternSelected(int index);
  void PaletteSelected(int index);
  enum class Scale { M, Mz };
  void ScaleCommand(Scale which, bool up, int modifiers);
  void ShiftCommand(int delta);
  void ClearSurf();
  void SetVizir();
  void EditColour(int k);

  // Database editing: the save command and renaming with Enter in a list's field.
  void SaveCommand();
  void PatternListKey(int keyCode);
  void PaletteListKey(int keyCode);
  // The data-file command.
  void OpenINIFile();

  // Hints and help.
  void ToolbarHint(const platform::Control& button, HintFor what, int k = 0, bool down = false);
  void PanelHint(HintFor what, double left);
  void PaletteNameHint(const platform::Label& label);
  void HideHints();
  void HintSwitch();
  void ShowHelp(HelpBox box);

  // The window is about to close; false keeps it open.
  bool CloseRequest();

  // The compiled formula of a composed pattern (101 to 150), for painting it elsewhere;
  // null for the default formula. A painting may keep it past an edit of the pattern.
  std::shared_ptr<const notation::Program> UserProgram(int16_t slot) const;

  // The labels of the current pattern's scales and shift.
  void ShowScales();
  // Fills the palette list from the table and selects `select` in it, as a user's choice
  // would: it becomes the current pattern's palette.
  void FillPaletteList(int16_t select);

  Database db;
  WindowControls c;
  Stage stage;
  CommandTable commands{*this};
  SettingsFile settingsFile;
  UserFormulas userFormulas;  // kept beside the settings file, in NAME.formulas
  Composer composer;
  Workshop workshop;  // the menu "Мастерская"

  int16_t InxNames = kTrue;
  int16_t InxLoading = kFalse;
  int16_t InxVizir = kFalse;
  Colour OldColor = 0;
  Colour chooserColour = 0;  // the colour chooser opens with the colour chosen last
  std::string StrVersionDate;
  // The data file chosen last; offered again by the next use of the command in this run.
  std::string dataFilePath;

 private:
  void Wire();
  void WireHints();
  void NameToolbarButtons();
  bool TakeBuiltInDatabase(const Problem& read);
  void FillPatternList();
  // Puts the text of a list's field in as the name of `slot`; false when it is refused.
  bool Rename(platform::List& list, std::string& slot);
  int16_t Count(int k) const { return static_cast<int16_t>(edition_.slideCounts[k - 1]); }
  int16_t& InxFn() { return db.settings.InxFn; }
  int16_t& InxSpectr() { return db.settings.InxSpectr; }
  double MainWidth() const;
  std::string ProgramFolder() const;

  const Edition& edition_;
  platform::Services& sys_;
  std::unique_ptr<platform::FrameWindow> frame_;
};

}  // namespace tess
