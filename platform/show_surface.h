// What the show asks of the platform: the monitors, one full-screen surface on each monitor
// it shows on, and a clock ticking at the display's rate. The show decides what each frame
// holds and hands it over whole; the platform puts it on the screen as it is, takes the
// keys and hides the idle mouse pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

namespace tess::platform {

struct Monitor {
  int index = 0;     // its place in Monitors(), the first being the primary one
  std::string name;  // as the system calls it ("DP-1"); stays when others come and go
  // Its top-left corner where the system places it among the monitors, and its size in
  // device pixels: the pixels a picture painted for it is made of.
  int x = 0, y = 0, width = 0, height = 0;
  double ratio = 1;  // device pixels to one pixel of the desktop's layout
};

// One monitor covered by one window of the show.
class ShowSurface {
 public:
  virtual ~ShowSurface() = default;  // closes the window

  // The monitor as it was when the surface opened (after monitors changed, its index may
  // be another monitor's; its name is not).
  virtual const Monitor& monitor() const = 0;
  // False once its monitor has gone: the window is closed, the size is 0 x 0 and frames
  // are dropped. The surface stays valid until its owner lets it go.
  virtual bool open() const = 0;
  // The window's size in device pixels, the monitor's while it is shown full screen.
  virtual int width() const = 0;
  virtual int height() const = 0;

  // The frame to show from now on: one pixel of the image to one device pixel. A frame of
  // another size (the window was just resized) is stretched to cover the window until a
  // frame of the new size comes.
  virtual void Present(const Image& frame) = 0;
  // The same, taking the frame's pixels over instead of copying them: `frame` is left with
  // the memory of an earlier frame (or none), for the next frame to be made in.
  virtual void PresentTaking(Image& frame) { Present(frame); }
  // A few lines in a quiet corner over the frame for `seconds`; an empty text, or 0
  // seconds, takes them away.
  virtual void ShowText(const std::string& text, double seconds) = 0;

  // A key pressed, as the window's controls report it (Windows key codes), with the
  // modifiers held (the Modifier bits).
  std::function<void(int code, int modifiers)> onKey;
  // The window is asked to close (the window manager's close, Alt+F4): the show decides.
  std::function<void()> onCloseRequest;
  // The window's size changed; new frames should be painted at this size.
  std::function<void(int width, int height)> onResize;
};

class ShowSurfaces {
 public:
  virtual ~ShowSurfaces() = default;

  virtual std::vector<Monitor> Monitors() const = 0;
  // A full-screen surface on each monitor named by its index in Monitors(), in that
  // order; an index no monitor has is passed over. The caller owns the surfaces.
  virtual std::vector<std::unique_ptr<ShowSurface>> Open(const std::vector<int>& monitors) = 0;

  // A monitor was plugged in or out. The surface of a monitor that went away is already
  // closed (open() is false) when this is told.
  std::function<void()> onMonitorsChanged;
  // Once per frame of the display while any surface is open, with the time of a steady
  // clock in microseconds (only differences between two ticks mean anything). Ticks may
  // be skipped when the program is busy; the time says how long it really was.
  std::function<void(int64_t microseconds)> onFrame;
};

}  // namespace tess::platform
