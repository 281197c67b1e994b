// The main window's logic: start-up, the layout passes, the viewing modes and slide
// commands, the selection and scale commands, database editing, hints and help, and
// closing. It works on the abstract controls only; the toolkit layer shows them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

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
#include "ui/snapshot.h"
#include "ui/texts.h"
#include "ui/workshop.h"

namespace tess {

namespace testing {
struct WindowUnderTest;
}

class ShowController;
class VariantsController;

class MainWindow {
 public:
  MainWindow(const Edition& edition, platform::Services& services, std::string settingsPath);
  ~MainWindow();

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
  // The menu's count items: a pattern count item clicks its toggle (the count running
  // stops), a palette count item puts its toggle down.
  void PatternCountFromMenu(int k) { c.GP3DFns[k]->Click(); }
  void PaletteCountFromMenu(int k) { c.GP3DSps[k]->SetDown(true); }
  // The states that check marks of the menu mirror.
  bool InDatabaseWork() const { return db.settings.InxAnalys != 0; }
  bool HintsShown() const { return db.settings.InxMsg != 0; }
  bool PaintsDevicePixels() const { return c.PicSurf->devicePixels(); }
  // The commands of the menu "Мастерская".
  Workshop& workshop() { return workshop_; }
  Composer& composer() { return composer_; }
  // The show, full screen: it reads the window and never changes it.
  ShowController& show() { return *show_; }
  // "Варианты…": the grid of variants around the current pattern.
  VariantsController& variants() { return *variants_; }
  // The same as F11, for those who must not see the show's own headers.
  bool EnterShow();
  // The slides' state the show starts from, read only.
  const Stage& showStage() const { return stage; }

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
  // Renames the current pattern as Enter in the pattern list's field does, in every edition:
  // the list is filled again and the pattern selected again, which redisplays it. False
  // when the name is refused or the list cannot take the pattern back (both told).
  bool RenamePattern(const std::string& name);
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

  // What the workshop and the composer see of the window and do to it. They read the tables
  // and change them only through these calls, each of which does what the window's own
  // lists and commands do, so that the lists, labels, strip and edit flag follow.
  const Database& tables() const { return db; }
  const UserFormulas& formulas() const { return userFormulas; }
  const std::string& settingsPath() const { return settingsFile.path; }
  // The picture area as it is now.
  const platform::Picture& picture() const { return *c.PicSurf; }
  // What a picture of the current pattern is painted from, taken now: the pattern and the
  // palette the lists show, the range mode and the painting's starting T2.
  Snapshot TakeSnapshot() const;
  // The names over the cells of the frame on the screen, left to right.
  std::vector<std::string> CellNames() const;
  // Makes pattern n current as a user's choice in the pattern list does; also when the list
  // shows it already but the slides have stepped past it.
  void SelectPattern(int16_t n);
  // Makes `index` the current pattern's palette as a user's choice in the palette list does.
  void SelectPalette(int16_t index);
  // Puts a palette at the end of the table and of the palette list, colour 16 black, and
  // marks the tables edited; its index, or -1 (nothing changed) when the table is full.
  // `name` is taken as it is: the caller has made it one the table can hold.
  int16_t AddPalette(const std::string& name, const std::array<Colour, kStoredColours>& colours);
  // Gives pattern n these values as the scale and shift commands do: the labels show them
  // when n is the current pattern, and a change is an edit. The graph is left to the caller.
  void ReplacePatternValues(int16_t n, float M, float Mz, int16_t Up);
  // One row of the pattern table.
  struct PatternRow {
    std::string name;
    int16_t palette = 0;
    float M = 0, Mz = 0;
    int16_t Up = 0;
  };
  // Writes row n of the pattern table, n being one of the table or the one after its last,
  // which the table then ends with; false, nothing changed, for any other n. The list shows
  // it with the next FillPatternList.
  bool PutPattern(int16_t n, const PatternRow& row);
  // Fills the pattern list from the table and selects `select` in it as a user's choice
  // would: it becomes current and brings its palette and scales along, also when it was
  // current before.
  void FillPatternList(int16_t select);
  // The composed pattern n (101 to 150) paints `program`, compiled from `text`, from now on.
  void SetPatternFormula(int16_t n, std::string text,
                         std::shared_ptr<const notation::Program> program);
  // The formulas read beside the settings file at start-up: painted from now on, and
  // written back by the saves; `unreadable`: the file was there but could not be read.
  void TakeFormulas(UserFormulas read, bool unreadable);
  // The tables were edited.
  void MarkEdited();
  // The tables were edited in pattern n: a pattern slide that starts on n leaves the mark,
  // as it does after an edited colour.
  void MarkPatternEdited(int16_t n);
  // Range mode k (0 to 2), as its button chooses it.
  void ChooseRange(int k);
  // The value of T2 the next painting starts from.
  void SetStartT2(float T2);
  // The header and bottom strips name the current pattern and palette, as the order
  // commands do.
  void ShowCurrentNames();
  // The cross-section graph drawn again: along the middle row, or along the row clicked
  // last.
  enum class GraphRow { Middle, Chosen };
  void RedrawGraph(GraphRow row);

 private:
  void Wire();
  void WireHints();
  void NameToolbarButtons();
  bool TakeBuiltInDatabase(const Problem& read);
  // Puts the text of a list's field in as the name of `slot`; false when it is refused.
  bool Rename(platform::List& list, std::string& slot);
  // Renaming with the text of the pattern list's field.
  bool RenameFromPatternList();
  int16_t Count(int k) const { return static_cast<int16_t>(edition_.slideCounts[k - 1]); }
  int16_t& InxFn() { return db.settings.InxFn; }
  int16_t& InxSpectr() { return db.settings.InxSpectr; }
  double MainWidth() const;
  std::string ProgramFolder() const;

  // The labels of the current pattern's scales and shift.
  void ShowScales();
  // Fills the palette list from the table and selects `select` in it, as a user's choice
  // would: it becomes the current pattern's palette.
  void FillPaletteList(int16_t select);

  // The tests set up and look at the window's state through these members directly; their
  // window (tests/support/window_under_test.h) opens them under these names.
  friend struct testing::WindowUnderTest;

  Database db;
  WindowControls c;
  Stage stage;
  CommandTable commands{*this};
  SettingsFile settingsFile;
  UserFormulas userFormulas;  // kept beside the settings file, in NAME.formulas
  Composer composer_;
  Workshop workshop_;  // the menu "Мастерская"
  // Held apart, so that the window's header stays free of the show's.
  std::unique_ptr<ShowController> show_;
  std::unique_ptr<VariantsController> variants_;

  int16_t InxNames = kTrue;
  int16_t InxLoading = kFalse;
  int16_t InxVizir = kFalse;
  Colour OldColor = 0;
  Colour chooserColour = 0;  // the colour chooser opens with the colour chosen last
  std::string StrVersionDate;
  // The data file chosen last; offered again by the next use of the command in this run.
  std::string dataFilePath;

  const Edition& edition_;
  platform::Services& sys_;
  std::unique_ptr<platform::FrameWindow> frame_;
  // Programs replaced by an edit: a formula that lets waiting events run may be in the
  // middle of its evaluation when its pattern is edited, so none is freed during the run.
  std::vector<std::shared_ptr<const notation::Program>> retiredPrograms_;
};

}  // namespace tess
