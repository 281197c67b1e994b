// The show's sense of time: microseconds from an arbitrary start, never going back. The
// show's windows read the system's steady clock; the tests turn a clock of their own.
#pragma once

#include <chrono>
#include <cstdint>

namespace tess::show {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t now() const = 0;  // microseconds
};

class SteadyClock final : public Clock {
 public:
  int64_t now() const override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

// A clock that moves only when told, for the tests of the show's timing.
class ManualClock final : public Clock {
 public:
  int64_t now() const override { return t_; }
  void Advance(int64_t us) { t_ += us; }
  void Set(int64_t us) { t_ = us; }

 private:
  int64_t t_ = 0;
};

}  // namespace tess::show
