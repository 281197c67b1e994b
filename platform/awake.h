// Keeping the screen awake: while something is held, the desktop neither blanks the screen
// nor starts its screensaver. A hold is a request, not a promise: a desktop that offers no
// way to ask simply blanks as usual, and that is not an error.
#pragma once

#include <string>

namespace tess::platform {

class AwakeKeeper {
 public:
  virtual ~AwakeKeeper() = default;
  // Asks for the screen to stay awake; `reason` is what the desktop may show the user
  // ("Показ узоров"). Holding while held changes nothing: there is one hold, not a count.
  virtual void Hold(const std::string& reason) = 0;
  // Lets the screen blank again. Without a hold it does nothing.
  virtual void Release() = 0;
};

}  // namespace tess::platform
