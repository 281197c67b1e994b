/*
 * Draws a square grid of variants from one parent and one seed, and steps through the parents
 * chosen so far. The methods that draw a new grid first change the history step at current_, the
 * size or a setting, then call Make, which refills the cells and their flags together. Choose,
 * Breed and TakeParent go through Push, while Back and Forward only move current_. The constructor
 * leaves blank cells until one of these calls Make.
 */
#include "variants/grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tess {

VariantGrid::VariantGrid(MutationContext context) : context_(std::move(context)) {
  history_.push_back({});
  cells_.assign(static_cast<size_t>(cellCount()), Variant{});
  locked_.assign(cells_.size(), false);
  fresh_.assign(cells_.size(), true);
}

void VariantGrid::Start(const Variant& parent, uint32_t seed) {
  history_.assign(1, Step{parent, seed});
  current_ = 0;
  std::fill(locked_.begin(), locked_.end(), false);
  Make();
}

void VariantGrid::Make() {
  const size_t n = static_cast<size_t>(cellCount());
  cells_.resize(n);
  locked_.resize(n, false);
  fresh_.assign(n, false);
  const Step& step = history_[current_];
  for (size_t k = 0; k < n; ++k) {
    if (static_cast<int>(k) == centre()) {
      locked_[k] = false;
      // Compared before the cell is overwritten below. The first grid counts as fresh even where
      // the parent equals the blank variant left by the constructor.
      fresh_[k] = !cells_[k].SameAs(step.parent) || generation_ == 0;
      cells_[k] = step.parent;
      continue;
    }
    if (locked_[k]) continue;
    // Each cell from a generator of its own: a cell locked or not leaves the others as they
    // are for the seed.
    VariantRng rng(MixSeed(step.seed, k));
    cells_[k] = Mutate(step.parent, context_, what_, strength_, rng);
    fresh_[k] = true;
  }
  ++generation_;
}

void VariantGrid::SetSize(int n) {
  n = std::clamp(n, kMinSize, kMaxSize);
  if (n == size_) return;
  // Kept in cell order, and what does not fit is dropped: from size 5 to 2 with ten locked cells,
  // the centre is 0, cells 1 to 3 take the first three and seven are lost.
  std::vector<Variant> kept;
  for (size_t k = 0; k < cells_.size(); ++k) {
    if (locked_[k]) kept.push_back(cells_[k]);
  }
  size_ = n;
  cells_.assign(static_cast<size_t>(cellCount()), Variant{});
  locked_.assign(cells_.size(), false);
  size_t next = 0;
  for (int k = 0; k < cellCount() && next < kept.size(); ++k) {
    if (k == centre()) continue;
    cells_[static_cast<size_t>(k)] = kept[next++];
    locked_[static_cast<size_t>(k)] = true;
  }
  Make();
  // Every cell is at a new place.
  fresh_.assign(cells_.size(), true);
}

void VariantGrid::SetSeed(uint32_t seed) {
  history_[current_].seed = seed;
  Make();
}

void VariantGrid::SetWhat(unsigned what) {
  what_ = what;
  Make();
}

void VariantGrid::SetStrength(double strength) {
  strength_ = std::isfinite(strength) ? std::clamp(strength, 0.0, 1.0) : strength_;
  Make();
}

void VariantGrid::SetLocked(int k, bool locked) {
  if (k < 0 || k >= cellCount() || k == centre()) return;
  locked_[static_cast<size_t>(k)] = locked;
}

void VariantGrid::Push(const Variant& parent, uint32_t seed) {
  // A new parent cuts off the steps that Forward could still have reached.
  history_.resize(current_ + 1);
  history_.push_back({parent, seed});
  if (history_.size() > static_cast<size_t>(kHistoryLength)) history_.erase(history_.begin());
  current_ = history_.size() - 1;
  Make();
}

void VariantGrid::Choose(int k) {
  if (k < 0 || k >= cellCount()) return;
  const uint32_t seed = static_cast<uint32_t>(MixSeed(this->seed(), static_cast<uint64_t>(k) + 1));
  const Variant chosen = cells_[static_cast<size_t>(k)];
  Push(chosen, seed);
}

void VariantGrid::Breed(int a, int b) {
  if (a < 0 || b < 0 || a >= cellCount() || b >= cellCount()) return;
  // Lies above the small numbers Make and Choose mix in, and the order counts: cells 1 and 2 give
  // 0x1102, cells 2 and 1 give 0x1201.
  const uint64_t pair = (static_cast<uint64_t>(a) << 8 | static_cast<uint64_t>(b)) + 0x1000;
  VariantRng rng(MixSeed(seed(), pair));
  const Variant child = tess::Breed(cells_[static_cast<size_t>(a)], cells_[static_cast<size_t>(b)], rng);
  Push(child, static_cast<uint32_t>(rng.Next() >> 32));
}

void VariantGrid::TakeParent(const Variant& v) { Push(v, seed()); }

// Redraws under the present settings and locks, so the grid can differ from the one first shown.
bool VariantGrid::Back() {
  if (!canGoBack()) return false;
  --current_;
  Make();
  return true;
}

bool VariantGrid::Forward() {
  if (!canGoForward()) return false;
  ++current_;
  Make();
  return true;
}

}  // namespace tess
