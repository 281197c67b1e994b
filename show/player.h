// The show as one piece of logic: the order of the pictures, the timeline and the colour
// cycle driven together by the display's frames and the watcher's keys. The windows that
// show it paint what it orders, tell it when a picture is painted and draw each frame as it
// says; all its choices can be followed without a screen on a clock of the tests' own.
#pragma once

#include <cstdint>
#include <optional>

#include "show/clock.h"
#include "show/keys.h"
#include "show/sequence.h"
#include "show/settings.h"
#include "show/slots.h"
#include "show/timeline.h"

namespace tess::show {

// How long I shows the names.
inline constexpr int64_t kNamesShown = 4 * kSecond;

// A step to paint off the screen; Painted(id) says it is done.
struct PaintOrder {
  uint64_t id = 0;
  ShowStep step;
};

class ShowPlayer {
 public:
  ShowPlayer(const Clock& clock, const ShowSettings& settings, ShowSequence sequence);

  // The first step is painted and on the screen: its hold begins.
  void Start();

  // Once a display frame, before it is drawn: brings the timeline and the cycle to the clock.
  void Frame();
  // The step to paint next, once per order; an order given earlier and not painted yet is
  // then no longer wanted.
  std::optional<PaintOrder> TakeOrder();
  // The order `id` is painted; one no longer wanted is passed over.
  void Painted(uint64_t id);

  // What the screen shows: the step held, and during a fade the step it fades into.
  const ShowStep& shown() const { return sequence_.Current(); }
  const ShowStep* fadingInto() const;
  double blend() const { return timeline_.blend(); }
  ShowState state() const { return timeline_.state(); }
  const ColourCycle& cycle() const { return cycle_; }
  // I was pressed less than kNamesShown ago.
  bool namesShown() const { return clock_.now() < namesUntil_; }

  // Does what the key does to the show and says which key it was: saving the picture and
  // leaving are the windows' to do.
  ShowAction Key(int keyCode);

  // Monitors plugged in or out: the steps chosen from now on have this many pictures.
  void SetPicturesPerStep(int n) { sequence_.SetPicturesPerStep(n); }

  const ShowSettings& settings() const { return settings_; }
  // The keys changed a setting (+, −, C, [, ], R): worth writing to NAME.show on leaving.
  bool settingsChanged() const { return settingsChanged_; }
  const ShowSequence& sequence() const { return sequence_; }
  const ShowTimeline& timeline() const { return timeline_; }

 private:
  enum class Way { Forward, Back };
  // Takes the timeline's events at once, so that a key between two frames never mistakes
  // whose fade has ended.
  void Sync();
  void Order(Way way, const ShowStep& step);

  const Clock& clock_;
  ShowSettings settings_;
  ShowSequence sequence_;
  ShowTimeline timeline_;
  ColourCycle cycle_;
  PaintOrder wanted_;
  Way way_ = Way::Forward;  // where the wanted step lies from the shown one
  bool ordered_ = false;    // wanted_ not yet taken by the windows
  bool settingsChanged_ = false;
  int64_t lastFrame_ = 0;
  int64_t namesUntil_ = INT64_MIN;
};

}  // namespace tess::show
