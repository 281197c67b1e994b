// The show's pace: each picture is held, then fades into the next, which was painted off the
// screen during the hold. The next picture is asked for as a hold begins; one not ready when
// the hold ends keeps the current picture on the screen until it is, and never a black
// frame. The times a hold begins follow from the start in whole microseconds, hold + fade
// after each other, so a long show does not drift whenever the watcher looks.
#pragma once

#include <cstdint>

#include "show/clock.h"

namespace tess::show {

enum class ShowState {
  Holding,  // the current picture alone
  Fading,   // the current picture and the next, blended by blend()
  Waiting,  // the hold is over, the next picture is not painted yet
};

// What happened since the owner last asked.
struct ShowEvents {
  bool requestNext = false;  // paint the next picture now
  bool changed = false;      // the next picture has become the current one
  bool operator==(const ShowEvents&) const = default;
};

class ShowTimeline {
 public:
  // hold and fade in microseconds; the fade is cut down to the hold.
  ShowTimeline(const Clock& clock, int64_t hold, int64_t fade);

  // The first picture is on the screen: its hold begins now, and the next is asked for.
  void Start();
  // The picture asked for is painted. While waiting, the fade into it begins at once.
  void NextReady();
  // The picture asked for will not come (the watcher chose another one, ←): the next one is
  // asked for again, and a fade into the old one already on its way goes back to the
  // current picture.
  void NextWithdrawn();

  // Brings the state to the clock's time and tells what happened since the last call.
  ShowEvents Update();

  ShowState state() const { return state_; }
  // During a fade the next picture's share, 0 to 1; 0 otherwise.
  double blend() const;
  bool nextReady() const { return ready_; }
  // Pictures that have become current since Start.
  int64_t changes() const { return changes_; }
  // When the current picture's hold began; it ends hold() later.
  int64_t holdBegan() const { return holdBegan_; }

  // Space: the picture stays (a fade stops where it is) until resumed; the time paused does
  // not count.
  void Pause();
  void Resume();
  void TogglePause() { paused_ ? Resume() : Pause(); }
  bool paused() const { return paused_; }

  // →: the hold ends now (a fade under way ends at once); the next picture follows as soon
  // as it is ready. Also while paused, which then goes on holding the new picture.
  void Skip();

  int64_t hold() const { return hold_; }
  int64_t fade() const { return fade_; }
  // A new hold counts from the current hold's beginning; a hold that is then over ends now.
  void SetHold(int64_t hold);
  void SetFade(int64_t fade);

 private:
  int64_t Now() const { return paused_ ? pausedAt_ : clock_.now(); }
  void Advance(int64_t now);

  const Clock& clock_;
  int64_t hold_;
  int64_t wantedFade_;  // as set; a shorter hold cuts it down for as long as it lasts
  int64_t fade_;
  ShowState state_ = ShowState::Holding;
  bool started_ = false;
  bool ready_ = false;
  bool paused_ = false;
  int64_t pausedAt_ = 0;
  int64_t holdBegan_ = 0;
  int64_t fadeBegan_ = 0;
  int64_t lastNow_ = 0;  // the time of the last advance, for blend()
  int64_t changes_ = 0;
  ShowEvents events_;
};

}  // namespace tess::show
