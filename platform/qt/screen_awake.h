// Keeping the screen awake on a Linux desktop: the session's screensaver service
// (org.freedesktop.ScreenSaver), the desktop portal's idle inhibit (for a sandboxed program,
// and desktops that listen only there), and on X11 the X server's own screensaver, which
// the D-Bus services know nothing of.
//
// Every one of them ends with the program: the D-Bus inhibits belong to the program's bus
// connection, which the bus closes when the process goes, however it goes, and the X server
// lifts a suspend when its client disconnects. So a crash never leaves the screen awake.
//
// Nothing here waits for an answer: a hung or slow service must not freeze the window, so
// the calls go out asynchronously and their answers are taken as they come, even after a
// Release, or after this object is gone (the late inhibit is then withdrawn at once).
// Needs the application object; a desktop without the services just blanks as before.
#pragma once

#include <memory>
#include <string>

#include "platform/awake.h"

namespace tess::platform {

class ScreenAwake : public AwakeKeeper {
 public:
  ScreenAwake();
  ~ScreenAwake() override;  // releases a hold
  ScreenAwake(const ScreenAwake&) = delete;
  ScreenAwake& operator=(const ScreenAwake&) = delete;

  // Asks under the application's name (QCoreApplication::applicationName).
  void Hold(const std::string& reason) override;
  void Release() override;

  struct Request;  // one hold's requests, shared with their answers still on the way

 private:
  std::shared_ptr<Request> held_;
  bool xSuspended_ = false;
};

}  // namespace tess::platform
