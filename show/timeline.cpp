#include "show/timeline.h"

#include <algorithm>

namespace tess::show {

ShowTimeline::ShowTimeline(const Clock& clock, int64_t hold, int64_t fade)
    : clock_(clock), hold_(std::max<int64_t>(hold, 0)), wantedFade_(std::max<int64_t>(fade, 0)),
      fade_(std::min(wantedFade_, hold_)) {}

void ShowTimeline::Start() {
  started_ = true;
  state_ = ShowState::Holding;
  ready_ = false;
  changes_ = 0;
  holdBegan_ = lastNow_ = Now();
  events_ = ShowEvents{};
  events_.requestNext = true;
}

void ShowTimeline::Advance(int64_t now) {
  lastNow_ = now;
  if (!started_) return;
  // Each pass moves one state on; a clock that jumped far goes through as many as it must.
  for (;;) {
    switch (state_) {
      case ShowState::Holding: {
        const int64_t end = holdBegan_ + hold_;
        if (now < end) return;
        if (!ready_) {
          state_ = ShowState::Waiting;
          return;
        }
        // On time: the fade begins when the hold should end, not when we look.
        state_ = ShowState::Fading;
        fadeBegan_ = end;
        break;
      }
      case ShowState::Waiting:
        if (!ready_) return;
        // Late: the fade begins now, and the schedule counts on from there.
        state_ = ShowState::Fading;
        fadeBegan_ = now;
        break;
      case ShowState::Fading: {
        const int64_t end = fadeBegan_ + fade_;
        if (now < end) return;
        state_ = ShowState::Holding;
        holdBegan_ = end;
        ready_ = false;
        ++changes_;
        events_.changed = true;
        events_.requestNext = true;
        break;
      }
    }
  }
}

ShowEvents ShowTimeline::Update() {
  Advance(Now());
  const ShowEvents e = events_;
  events_ = ShowEvents{};
  return e;
}

double ShowTimeline::blend() const {
  if (state_ != ShowState::Fading || fade_ <= 0) return 0;
  const double f = static_cast<double>(lastNow_ - fadeBegan_) / static_cast<double>(fade_);
  return std::clamp(f, 0.0, 1.0);
}

void ShowTimeline::NextReady() {
  ready_ = true;
  Advance(Now());
}

void ShowTimeline::NextWithdrawn() {
  ready_ = false;
  if (state_ == ShowState::Fading) state_ = ShowState::Waiting;
  events_.requestNext = true;
}

void ShowTimeline::Pause() {
  if (paused_) return;
  pausedAt_ = clock_.now();
  Advance(pausedAt_);
  paused_ = true;
}

void ShowTimeline::Resume() {
  if (!paused_) return;
  const int64_t now = clock_.now();
  const int64_t away = now - pausedAt_;
  paused_ = false;
  // The schedule moves on by the time paused, as if that time had not been.
  holdBegan_ += away;
  fadeBegan_ += away;
  Advance(now);
}

void ShowTimeline::Skip() {
  const int64_t now = Now();
  if (state_ == ShowState::Holding) holdBegan_ = now - hold_;
  if (state_ == ShowState::Fading) fadeBegan_ = now - fade_;
  Advance(now);
  // Paused, a fade would stand still at its start: the next picture comes at once.
  if (paused_ && state_ == ShowState::Fading) {
    fadeBegan_ = now - fade_;
    Advance(now);
  }
}

void ShowTimeline::SetHold(int64_t hold) {
  hold_ = std::max<int64_t>(hold, 0);
  fade_ = std::min(wantedFade_, hold_);
  // A hold shortened to less than it has lasted ends now, with its fade from here, rather
  // than as if it had ended in the past.
  const int64_t now = Now();
  if (state_ == ShowState::Holding && holdBegan_ + hold_ < now) holdBegan_ = now - hold_;
  Advance(now);
}

void ShowTimeline::SetFade(int64_t fade) {
  wantedFade_ = std::max<int64_t>(fade, 0);
  fade_ = std::min(wantedFade_, hold_);
  Advance(Now());
}

}  // namespace tess::show
