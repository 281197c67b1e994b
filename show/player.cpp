/*
 * Joins the timeline's events to the picture sequence. Sync moves the sequence when a change ends
 * and orders the next step; the order leaves through TakeOrder, and Painted reports it back by id.
 * Start has to precede the first Frame, or the cycle would advance by the clock's whole reading.
 */
#include "show/player.h"

#include <utility>

namespace tess::show {

// The clock is held by reference and must outlive the player. The cycle gets copies of the
// settings, so a key that changes one has to write both.
ShowPlayer::ShowPlayer(const Clock& clock, const ShowSettings& settings, ShowSequence sequence)
    : clock_(clock), settings_(settings), sequence_(std::move(sequence)),
      timeline_(clock, settings.hold, settings.fade) {
  cycle_.on = settings.cycling;
  cycle_.speed = settings.cycleSpeed;
  cycle_.direction = settings.cycleDirection;
  cycle_.first = settings.cycleFirst;
  cycle_.last = settings.cycleLast;
}

void ShowPlayer::Start() {
  lastFrame_ = clock_.now();
  timeline_.Start();
  Sync();
}

// The new id makes any earlier order stale: once 5 is placed, Painted(4) does nothing.
void ShowPlayer::Order(Way way, const ShowStep& step) {
  way_ = way;
  wanted_ = PaintOrder{wanted_.id + 1, step};
  ordered_ = true;
}

void ShowPlayer::Sync() {
  const ShowEvents e = timeline_.Update();
  // The change comes before the request: Order overwrites way_, and Upcoming() counts from the
  // step now current.
  if (e.changed) {
    if (way_ == Way::Forward) {
      sequence_.Forward();
    } else {
      sequence_.Back();
    }
  }
  if (e.requestNext) Order(Way::Forward, sequence_.Upcoming());
}

void ShowPlayer::Frame() {
  const int64_t now = clock_.now();
  cycle_.Advance(static_cast<double>(now - lastFrame_) / kSecond);
  lastFrame_ = now;
  Sync();
}

std::optional<PaintOrder> ShowPlayer::TakeOrder() {
  if (!ordered_) return std::nullopt;
  ordered_ = false;
  return wanted_;
}

void ShowPlayer::Painted(uint64_t id) {
  // A second report of the same order stops here too.
  if (id != wanted_.id || timeline_.nextReady()) return;
  timeline_.NextReady();
  Sync();
}

// Points into wanted_, which the next order overwrites, so it is not for keeping.
const ShowStep* ShowPlayer::fadingInto() const {
  return timeline_.state() == ShowState::Fading ? &wanted_.step : nullptr;
}

ShowAction ShowPlayer::Key(int keyCode) {
  const ShowAction a = ShowActionOfKey(keyCode);
  switch (a) {
    case ShowAction::HoldOrResume:
      timeline_.TogglePause();
      break;
    case ShowAction::Next:
      timeline_.Skip();
      break;
    case ShowAction::Previous: {
      // One step back at a time: a second ← waits until the first has shown.
      Sync();
      // way_ stays Back until Sync places a forward order, which is what holds off a second step
      // back.
      const ShowStep* before = sequence_.Previous();
      if (!before || way_ == Way::Back) break;
      timeline_.NextWithdrawn();
      timeline_.Update();  // its request is answered here, with the step before
      Order(Way::Back, *before);
      timeline_.Skip();
      break;
    }
    case ShowAction::LongerHold:
    case ShowAction::ShorterHold:
      // Ten seconds become 12.5, and the shorter key brings them back to 10.
      settings_.hold = a == ShowAction::LongerHold ? LongerHold(settings_.hold)
                                                   : ShorterHold(settings_.hold);
      timeline_.SetHold(settings_.hold);
      settingsChanged_ = true;
      break;
    case ShowAction::ToggleCycling:
      cycle_.on = settings_.cycling = !settings_.cycling;
      settingsChanged_ = true;
      break;
    case ShowAction::SlowerCycling:
    case ShowAction::FasterCycling:
      settings_.cycleSpeed = a == ShowAction::FasterCycling ? FasterCycle(settings_.cycleSpeed)
                                                            : SlowerCycle(settings_.cycleSpeed);
      cycle_.speed = settings_.cycleSpeed;
      settingsChanged_ = true;
      break;
    case ShowAction::ReverseCycling:
      cycle_.direction = settings_.cycleDirection = -settings_.cycleDirection;
      settingsChanged_ = true;
      break;
    case ShowAction::ShowNames:
      // Pressing again restarts the time instead of adding to it.
      namesUntil_ = clock_.now() + kNamesShown;
      break;
    case ShowAction::SavePicture:
    case ShowAction::ShowHelp:
    case ShowAction::Leave:
    case ShowAction::None:
      break;
  }
  Sync();
  return a;
}

}  // namespace tess::show
