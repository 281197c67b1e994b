// The order of the show's pictures: the choice a one-cell Non-Stop slide makes of its next
// pattern and palette, made on a copy of the tables, so that the show follows the slides the
// watcher knows without moving the window's lists, its current pattern or a palette the
// slides would give a pattern.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "model/tables.h"

namespace tess::show {

// What changes from picture to picture, as the two kinds of slide change it.
enum class ShowOrder {
  Patterns,  // the patterns in turn, each in its own palette (SetSlideFns)
  Palettes,  // the current pattern in the palettes in turn (SetSlideSps)
};

struct ShowStart {
  ShowOrder order = ShowOrder::Patterns;
  int16_t InxFn = 0;      // the window's current pattern and palette
  int16_t InxSpectr = 0;
  int16_t InxFnsRnd = 0;  // 1: random jumps instead of the next in turn
  int16_t InxSpsRnd = 0;
  // A palette slide of TESS0707 or TESS0705 on edited tables begins with the palette
  // before the current one; the window knows both and says so here.
  bool paletteStepBack = false;
};

struct ShowPicture {
  int16_t InxFn = 0;
  int16_t InxSpectr = 0;
  bool operator==(const ShowPicture&) const = default;
};

// The pictures of one change: one per monitor showing a picture of its own, else one for
// all.
using ShowStep = std::vector<ShowPicture>;

// The picture of a step that the monitor in `place` shows (the places of the monitors shown
// on are 0, 1, ... in turn). A step chosen before a monitor came has no picture for it: that
// monitor shows the first picture until the steps chosen after it came, which have one more.
inline const ShowPicture& PictureFor(const ShowStep& step, int place) {
  return place >= 0 && place < static_cast<int>(step.size()) ? step[place] : step.front();
}

// The pictures the watcher can go back to with the left arrow, the current one among them.
inline constexpr int kShowHistory = 50;

class ShowSequence {
 public:
  // seed: the random jumps' generator starts from it, so a show can be played again.
  ShowSequence(const PatternTable& patterns, const PaletteTable& palettes, const ShowStart& start,
               uint64_t seed, int picturesPerStep = 1);

  // The step on the screen.
  const ShowStep& Current() const { return history_[position_]; }
  // The step after it: one gone back over, or else a new choice (the same on every call until
  // the sequence moves on).
  const ShowStep& Upcoming();
  // The step before the current one, or nullptr at the oldest one remembered.
  const ShowStep* Previous() const { return position_ > 0 ? &history_[position_ - 1] : nullptr; }
  // Moves on to Upcoming(), or back to Previous() (false at the oldest).
  const ShowStep& Forward();
  bool Back();

  // Monitors plugged in or out: the steps chosen from now on have this many pictures; the
  // step already chosen as the upcoming one keeps its own.
  void SetPicturesPerStep(int n);

  // The steps remembered, and how many of them lie behind the current one.
  int remembered() const { return static_cast<int>(history_.size()); }
  int behind() const { return static_cast<int>(position_); }

  const PatternTable& patterns() const { return patterns_; }
  const PaletteTable& palettes() const { return palettes_; }
  // The names the watcher is shown; empty beyond the tables.
  std::string PatternName(const ShowPicture& p) const;
  std::string PaletteName(const ShowPicture& p) const;

 private:
  ShowPicture Choose();
  double Random();
  void SelectPattern(int16_t p);
  void SelectPalette(int16_t p);
  void StepPattern();
  void WrapPattern();
  void StepPalette();
  void WrapPalette();
  void PaletteOfPattern();

  // The copy the slides' choices work on: a palette slide gives the pattern each palette in
  // turn, and a pattern shown twice in a row keeps the palette a random jump gave it.
  PatternTable patterns_;
  PaletteTable palettes_;
  ShowStart s_;
  std::mt19937_64 random_;
  // The window's state as the slides move it: the current pattern and palette, and what the
  // two lists have selected.
  int16_t InxFn_ = 0, InxSpectr_ = 0;
  int16_t listFn_ = 0, listSps_ = 0;
  int perStep_ = 1;
  std::deque<ShowStep> history_;
  size_t position_ = 0;
};

}  // namespace tess::show
