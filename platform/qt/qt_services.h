// The platform's services in Qt: message boxes, the beep, event processing, the random
// generator, the clock, the screen, the colour chooser and the end of the program.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/awake.h"
#include "platform/services.h"
#include "platform/show_surface.h"
#include "platform/variants_view.h"
#include "render/scheduler.h"

class QObject;
class QTranslator;

namespace tess::platform {

// Needs the QApplication to exist. Loads Qt's Russian texts for its own dialogs and makes
// Russian the default locale, so that the dialogs speak the program's language; where the
// translation is not installed Qt's dialogs stay English and the message boxes use the
// program's own Russian button texts.
class QtServices : public Services {
 public:
  QtServices();
  ~QtServices() override;
  QtServices(const QtServices&) = delete;
  QtServices& operator=(const QtServices&) = delete;

  Answer MessageBox(const MessageBoxRequest& request) override;
  void Beep() override;
  // Called after every painted point: processes pending events only when about a
  // millisecond has passed since it last did, and is otherwise the load of one flag, so
  // that neither a fast point nor a slow one changes how soon a click is handled.
  void DoEvents() override;
  void StayResponsive() override { DoEvents(); }
  double Random() override;
  void Randomize() override;
  DateTime Today() override;
  double ScreenHeight() override;
  std::optional<Colour> ChooseColour(Colour initial) override;
  // Qt's own dialogs, not the desktop's: they open where they are told, and their texts
  // come from the translation. A dialog asked for without a window system, or outside
  // the thread of the window, fails.
  FileDialogResult OpenFileDialog(const FileDialogRequest& request) override;
  // Asks in Russian before it lets the user choose a file that exists.
  FileDialogResult SaveFileDialog(const FileDialogRequest& request) override;
  // A window-modal progress dialog while a job of the scheduler does the work; the window
  // goes on painting. Cancel (or the program ending) sets the flag; the dialog is gone
  // when the work has returned, before `done` runs.
  void RunInBackground(BackgroundTask task) override;
  void CopyImageToClipboard(const Image& image) override;
  // The editor of compose_dialog.h, modal over the active window.
  std::optional<ComposeResult> ComposeDialog(const ComposeRequest& request) override;
  // The picture dialog of picture_dialog.h, modal over the active window.
  std::optional<PictureChoice> PictureDialog(const PictureDialogRequest& request) override;
  // The show's settings dialog of show_setup_dialog.h, modal over the active window.
  std::optional<ShowSetupValues> ShowSetupDialog(const ShowSetupRequest& request) override;
  // The dialog of values_dialog.h, modal over the active window.
  std::optional<PatternValuesTexts> PatternValuesDialog(
      const PatternValuesRequest& request) override;
  std::optional<PrintFilesChoice> PrintFilesDialog(const PrintFilesRequest& request) override;
  // The dialog of colourways_dialog.h, modal over the active window.
  std::optional<ColourwaysChoice> ColourwaysDialog(const ColourwaysRequest& request) override;
  // Through QPdfWriter (colourway_sheet.h).
  std::string WriteColourwaySheet(const std::string& path, const ColourwaySheet& sheet) override;
  // The event loop ends once every handler in progress has returned.
  void Quit() override;
  // Made at their first use: a program that never shows needs neither.
  ShowSurfaces* showSurfaces() override;
  AwakeKeeper* awakeKeeper() override;
  std::string PicturesFolder() override;
  // The show goes into `surfaces` (another program's window) instead of windows of its
  // own, and keeps nothing awake: the program that owns the window decides when the
  // screen blanks. Message boxes then ask nobody: their text goes to the error stream and
  // they take their default answer.
  void ShowInside(std::unique_ptr<ShowSurfaces> surfaces);
  // The window of variants_window.h, made at its first use.
  VariantsView* variantsView() override;
  // A job of the scheduler, its end posted to the window's thread.
  void PaintInBackground(std::function<void()> work, std::function<void()> done) override;

 private:
  std::mt19937_64 random_;
  // Raised by the ticker a millisecond after the last pass through the events.
  std::atomic<bool> eventsDue_{false};
  class Ticker;
  std::unique_ptr<Ticker> ticker_;
  std::unique_ptr<QTranslator> translator_;
  // Where the workers' reports are posted: the event queue of the window's thread.
  std::unique_ptr<QObject> home_;
  // Work still running; ended (cancelled and waited for) when the services go.
  struct Running;
  std::vector<std::shared_ptr<Running>> running_;
  std::vector<std::shared_ptr<tess::JobHandle>> paintings_;  // waited for when the services go
  std::unique_ptr<ShowSurfaces> showSurfaces_;
  std::unique_ptr<AwakeKeeper> awake_;
  bool inside_ = false;  // the show is in another program's window
  std::unique_ptr<VariantsView> variants_;
};

}  // namespace tess::platform
