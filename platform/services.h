// What the window's logic asks of the platform besides its controls: message boxes, the
// beep, processing pending events, the pseudo-random generator, the clock, the screen,
// the colour chooser and the file dialogs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/tables.h"

namespace tess::platform {

enum class Icon { None, Information, Question, Exclamation };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct MessageBoxRequest {
  std::string text;   // lines joined by "\n"
  std::string title;  // empty: the program's name
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  Answer defaultButton = Answer::Ok;
};

// A file dialog: where it opens, what it offers and what it says.
struct FileDialogRequest {
  std::string initialFolder;
  std::string fileName;  // presets the file-name field
  std::string filter;    // "description|pattern", as "Файл данных (*.0*)|*.0*"
  std::string title;
};

// What came of it: a chosen file, a cancel (empty fileName, no error), or a failure of the
// dialog itself (error set, with the platform's description).
struct FileDialogResult {
  std::string fileName;  // full path
  bool failed = false;
  int errorCode = 0;  // errno-style where there is one, else 0
  std::string errorText;
};

// A picture for the clipboard and for previews: 0xFFRRGGBB per pixel, row after row.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// Work done on a worker thread while a progress dialog with a Cancel button is shown; the
// window goes on meanwhile, and never waits for the worker.
struct BackgroundTask {
  std::string title;  // of the progress dialog
  std::string text;   // what is being done
  // Runs on a worker thread. `cancelled` turns true when the user cancels (or the program
  // ends); `progress` takes the share done, 0 to 1, and may be called from the worker.
  std::function<void(const std::atomic<bool>& cancelled,
                     const std::function<void(double)>& progress)>
      work;
  // Runs on the user-interface thread once the work has returned.
  std::function<void(bool cancelled)> done;
};

class Services {
 public:
  virtual ~Services() = default;
  virtual Answer MessageBox(const MessageBoxRequest& request) = 0;
  virtual void Beep() = 0;
  // Lets every pending user-interface event run. Cheap when nothing is pending.
  virtual void DoEvents() = 0;
  // Uniform in [0, 1).
  virtual double Random() = 0;
  // Reseeds the generator from the clock.
  virtual void Randomize() = 0;
  virtual DateTime Today() = 0;
  // Height of the whole screen, twips.
  virtual double ScreenHeight() = 0;
  // The colour chooser, opening with `initial`; nothing when the user cancels.
  virtual std::optional<Colour> ChooseColour(Colour initial) = 0;
  // Shows the file-open dialog and waits until it is closed.
  virtual FileDialogResult OpenFileDialog(const FileDialogRequest& request) = 0;
  // The save-file dialog (same request; the chosen name may not exist yet).
  virtual FileDialogResult SaveFileDialog(const FileDialogRequest& request) = 0;
  // Starts `task` and returns at once; its `done` comes later through the event queue.
  virtual void RunInBackground(BackgroundTask task) = 0;
  // Puts a picture on the clipboard.
  virtual void CopyImageToClipboard(const Image& image) = 0;
  // Ends the program once every handler in progress has returned.
  virtual void Quit() = 0;
};

}  // namespace tess::platform
