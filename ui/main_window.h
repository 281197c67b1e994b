// The main window's logic: start-up, the layout passes, the viewing modes and slide
// commands, the selection and scale commands, and closing. It works on the abstract
// controls only; the toolkit layer shows them.
#pragma once

#include <memory>
#include <string>

#include "model/tables.h"
#include "platform/controls.h"
#include "platform/services.h"
#include "render/stage.h"
#include "ui/controls.h"
#include "ui/edition.h"

namespace tess {

class MainWindow {
 public:
  MainWindow(const Edition& edition, platform::Services& services, std::string settingsPath);

  platform::FrameWindow& frame() { return *frame_; }
  const Edition& edition() const { return edition_; }

  // Start-up: fills the window from the settings file. False when the file cannot be
  // read; the reason has been shown and the program is to end.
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

  // Selection and scale commands.
  void PatternSelected(int index);
  void PaletteSelected(int index);
  enum class Scale { M, Mz };
  void ScaleCommand(Scale which, bool up, int modifiers);
  void ShiftCommand(int delta);
  void ClearSurf();
  void SetVizir();
  void EditColour(int k);

  // The window is about to close; false keeps it open.
  bool CloseRequest();

  Database db;
  WindowControls c;
  Stage stage;

  int16_t InxNames = kTrue;
  int16_t InxLoading = kFalse;
  int16_t InxVizir = kFalse;
  Colour OldColor = 0;
  Colour chooserColour = 0;  // the colour chooser opens with the colour chosen last
  bool closing = false;

 private:
  void Wire();
  void RewindAfterRun();
  void ShowScales();
  int16_t Count(int k) const { return static_cast<int16_t>(edition_.slideCounts[k - 1]); }
  int16_t& InxFn() { return db.settings.InxFn; }
  int16_t& InxSpectr() { return db.settings.InxSpectr; }
  double MainWidth() const;

  const Edition& edition_;
  platform::Services& sys_;
  std::string settingsPath_;
  std::unique_ptr<platform::FrameWindow> frame_;
};

}  // namespace tess
