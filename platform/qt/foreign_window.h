// The show in a window of another program: the window a screensaver daemon gives its
// modules, or the root window of the display. The window is only painted: nothing of it is
// asked for but its size and its end, so that the keys and the pointer stay with the
// program that owns it. The frames go to it pixel for pixel through a connection to the X
// server of its own, which works whatever the application's platform is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/show_surface.h"

namespace tess::platform::qt {

class ForeignShowSurfaces : public ShowSurfaces {
 public:
  // Connects to the display of $DISPLAY and takes `window` (none: the root window). Nothing,
  // and the reason in Russian in `error`, where there is no display, no such window, or the
  // program was built without X.
  static std::unique_ptr<ForeignShowSurfaces> Connect(std::optional<uint64_t> window,
                                                      std::string& error);
  ~ForeignShowSurfaces() override;
  ForeignShowSurfaces(const ForeignShowSurfaces&) = delete;
  ForeignShowSurfaces& operator=(const ForeignShowSurfaces&) = delete;

  // The window as the one monitor, at its size now.
  std::vector<Monitor> Monitors() const override;
  // One surface for monitor 0, as long as the window is there.
  std::vector<std::unique_ptr<ShowSurface>> Open(const std::vector<int>& monitors) override;

  // The window was destroyed, or the connection to its display ended; told once, after the
  // surface has closed and onMonitorsChanged was told.
  std::function<void()> onGone;

  struct X;  // what the connection holds

 private:
  explicit ForeignShowSurfaces(std::unique_ptr<X> x);
  std::unique_ptr<X> x_;
};

}  // namespace tess::platform::qt
