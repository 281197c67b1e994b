#include "show/sequence.h"

#include <algorithm>
#include <cmath>

namespace tess::show {

namespace {

bool InTable(int16_t index) { return index >= 0 && index < kTableSlots; }

// To the nearest whole number, halfway to the even one, as every index of the slides.
int16_t Nearest(double v) {
  const double r = std::nearbyint(v);
  return r >= -32768.0 && r <= 32767.0 ? static_cast<int16_t>(r) : int16_t{32767};
}

}  // namespace

ShowSequence::ShowSequence(const PatternTable& patterns, const PaletteTable& palettes,
                           const ShowStart& start, uint64_t seed, int picturesPerStep)
    : patterns_(patterns), palettes_(palettes), s_(start), random_(seed),
      perStep_(std::max(1, picturesPerStep)) {
  InxFn_ = listFn_ = start.InxFn;
  InxSpectr_ = listSps_ = start.InxSpectr;
  // What the slide does before its first cell.
  if (s_.order == ShowOrder::Patterns) {
    PaletteOfPattern();
  } else if (s_.paletteStepBack) {
    InxSpectr_ = static_cast<int16_t>(InxSpectr_ > 0 ? InxSpectr_ - 1 : palettes_.InxSpectrs);
  }
  ShowStep first;
  for (int k = 0; k < perStep_; ++k) first.push_back(Choose());
  history_.push_back(std::move(first));
}

// Uniform on [0, 1) from the top 53 bits, the same on every system.
double ShowSequence::Random() { return static_cast<double>(random_() >> 11) * 0x1.0p-53; }

// The list handlers, as the slides' cell preparation runs them: a newly selected pattern
// brings its own palette, a newly selected palette becomes the current pattern's; selecting
// what is selected already does nothing.
void ShowSequence::SelectPattern(int16_t p) {
  if (p == listFn_) return;
  listFn_ = p;
  InxFn_ = p;
  if (InTable(p)) InxSpectr_ = patterns_.Spectr[p];
  SelectPalette(InxSpectr_);
}

void ShowSequence::SelectPalette(int16_t p) {
  if (p == listSps_) return;
  listSps_ = p;
  InxSpectr_ = p;
  if (InTable(InxFn_)) patterns_.Spectr[InxFn_] = p;
}

void ShowSequence::StepPattern() {
  InxFn_ = Nearest(InxFn_ + 1 + s_.InxFnsRnd * patterns_.InxFns * Random());
}

// A random jump from the last pattern can land two places past it; wrapping once more brings
// it to the start. The show never ends: a table of one pattern shows that one again.
void ShowSequence::WrapPattern() {
  const int16_t last = patterns_.InxFns;
  if (InxFn_ > last) InxFn_ = static_cast<int16_t>(InxFn_ - last);
  if (InxFn_ > last && last > 0) InxFn_ = static_cast<int16_t>(InxFn_ - last);
  if (InxFn_ > last) InxFn_ = std::max<int16_t>(last, 0);
}

void ShowSequence::StepPalette() {
  InxSpectr_ = Nearest(InxSpectr_ + 1 + s_.InxSpsRnd * palettes_.InxSpectrs * Random());
}

// A palette beyond the table has no colours, so the index is brought back into it.
void ShowSequence::WrapPalette() {
  const int16_t last = palettes_.InxSpectrs;
  for (int k = 0; k < 2 && InxSpectr_ > last && last > 0; ++k) {
    InxSpectr_ = static_cast<int16_t>(InxSpectr_ - last);
  }
  if (InxSpectr_ > last) InxSpectr_ = std::max<int16_t>(last, 0);
}

// The pattern's own palette, or a random jump from it.
void ShowSequence::PaletteOfPattern() {
  if (!InTable(InxFn_)) return;
  InxSpectr_ = Nearest(patterns_.Spectr[InxFn_] + s_.InxSpsRnd * palettes_.InxSpectrs * Random());
  WrapPalette();
}

// One cell of a one-cell Non-Stop frame: its preparation picks the picture, then the slide
// moves on to the next choice.
ShowPicture ShowSequence::Choose() {
  SelectPattern(InxFn_);
  SelectPalette(InxSpectr_);
  const ShowPicture shown{InxFn_, InxSpectr_};
  if (s_.order == ShowOrder::Patterns) {
    StepPattern();
    WrapPattern();
    PaletteOfPattern();
  } else {
    StepPalette();
    WrapPalette();
    // One pattern a frame: the pattern stays.
    WrapPattern();
  }
  return shown;
}

const ShowStep& ShowSequence::Upcoming() {
  if (position_ + 1 == history_.size()) {
    ShowStep next;
    for (int k = 0; k < perStep_; ++k) next.push_back(Choose());
    history_.push_back(std::move(next));
  }
  return history_[position_ + 1];
}

const ShowStep& ShowSequence::Forward() {
  Upcoming();
  ++position_;
  while (position_ >= static_cast<size_t>(kShowHistory)) {
    history_.pop_front();
    --position_;
  }
  return history_[position_];
}

bool ShowSequence::Back() {
  if (position_ == 0) return false;
  --position_;
  return true;
}

void ShowSequence::SetPicturesPerStep(int n) { perStep_ = std::max(1, n); }

std::string ShowSequence::PatternName(const ShowPicture& p) const {
  return InTable(p.InxFn) ? patterns_.StrNameFn[p.InxFn] : std::string();
}

std::string ShowSequence::PaletteName(const ShowPicture& p) const {
  return InTable(p.InxSpectr) ? palettes_.StrNameSps[p.InxSpectr] : std::string();
}

}  // namespace tess::show
