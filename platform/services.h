// What the window's logic asks of the platform besides its controls: message boxes, the
// beep, processing pending events, the pseudo-random generator, the clock, the screen,
// the colour chooser.
#pragma once

#include <optional>
#include <string>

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
  // Ends the program once every handler in progress has returned.
  virtual void Quit() = 0;
};

}  // namespace tess::platform
