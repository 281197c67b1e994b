// One painting run and everything that says where it stands: the stop request, the column
// the sweep is on (kept between runs, so that a stopped run resumes where it stopped), the
// busy pointer, and whether the program is closing, after which nothing starts any more.
#pragma once

#include <cstdint>

#include "model/tables.h"
#include "platform/controls.h"
#include "render/geometry.h"

namespace tess {

class PaintRun {
 public:
  int16_t InxStop = kTrue;  // the stop request; a sweep checks it after every point
  int16_t ii = 0;           // the painting column, twips from the picture's centre

  bool stopRequested() const { return InxStop != 0; }
  bool closing() const { return closing_; }

  // Clears the stop request for a new run; false (and the request stays) while closing.
  bool Begin() {
    InxStop = closing_ ? kTrue : kFalse;
    return !closing_;
  }
  void Stop() { InxStop = kTrue; }
  // Every run in progress returns after the point it is on, and nothing starts any more.
  void Close() {
    closing_ = true;
    InxStop = kTrue;
  }

  // The next run starts at the left edge.
  void Rewind(const SurfaceGeometry& g) { ii = static_cast<int16_t>(-g.XmaxS); }
  // After a run has returned: a pass that reached the right edge ends the run and the next
  // starts at the left; a stopped pass stays where it was, to be resumed.
  void RewindIfDone(const SurfaceGeometry& g) {
    if (ii + kTwipsPerPixel >= g.XmaxS) {
      InxStop = kTrue;
      Rewind(g);
    }
  }
  // One column on. The column counter is 16-bit: at its top it stays there, and false
  // says the cell ends.
  bool NextColumn() {
    if (ii > 32767 - kTwipsPerPixel) {
      ii = 32767;
      return false;
    }
    ii = static_cast<int16_t>(ii + kTwipsPerPixel);
    return ii != 32767;
  }

  // The hourglass over the picture area (and the window) while painting.
  void Busy(platform::Control* surface) {
    if (surface) surface->SetPointer(platform::Pointer::Hourglass);
  }
  void Idle(platform::Control* surface, platform::Control* window = nullptr) {
    if (surface) surface->SetPointer(platform::Pointer::Default);
    if (window) window->SetPointer(platform::Pointer::Default);
  }

 private:
  bool closing_ = false;
};

}  // namespace tess
