// The grid of "Варианты…": n x n cells around a parent, the parent itself in the middle and
// mutations of it in the others, all drawn from one seed, so that the same seed and parent
// give the same grid again. Locked cells keep their variant through new grids; the parents
// chosen are kept for going back and forward.
#pragma once

#include <cstdint>
#include <vector>

#include "variants/variant.h"

namespace tess {

class VariantGrid {
 public:
  static constexpr int kMinSize = 2, kMaxSize = 5, kDefaultSize = 3;
  // Parents kept for going back; the oldest go beyond this.
  static constexpr int kHistoryLength = 200;

  explicit VariantGrid(MutationContext context);

  // A new start around `parent`: the history holds it alone.
  void Start(const Variant& parent, uint32_t seed);

  int size() const { return size_; }
  int cellCount() const { return size_ * size_; }
  // The cell of the parent: the middle one, or for an even size the one left above the middle.
  int centre() const { return (size_ - 1) / 2 * size_ + (size_ - 1) / 2; }
  const Variant& cell(int k) const { return cells_[static_cast<size_t>(k)]; }
  const Variant& parent() const { return history_[current_].parent; }
  uint32_t seed() const { return history_[current_].seed; }
  unsigned what() const { return what_; }
  double strength() const { return strength_; }
  const MutationContext& context() const { return context_; }

  // Each of these makes the grid again: the cells not locked are new.
  void SetSize(int n);  // clamped to 2..5; the locked cells move along in order
  void SetSeed(uint32_t seed);
  void SetWhat(unsigned what);
  void SetStrength(double strength);  // 0 to 1

  bool locked(int k) const { return locked_[static_cast<size_t>(k)]; }
  // The parent's cell is never locked.
  void SetLocked(int k, bool locked);

  // Cell k becomes the parent, with a seed of its own drawn from the grid's.
  void Choose(int k);
  // The child of cells a and b becomes the parent.
  void Breed(int a, int b);
  // `v` becomes the parent with the seed there is: the parent as it was taken into the
  // tables elsewhere (a new pattern's number and formula text).
  void TakeParent(const Variant& v);

  bool canGoBack() const { return current_ > 0; }
  bool canGoForward() const { return current_ + 1 < history_.size(); }
  // The parent chosen before (after) this one, with its seed; false at the end.
  bool Back();
  bool Forward();
  // Where in the history the grid stands, from 1, and how many parents it holds.
  int historyPlace() const { return static_cast<int>(current_) + 1; }
  int historyLength() const { return static_cast<int>(history_.size()); }

  // Counts the grids made: a painting of an older grid is out of date.
  uint64_t generation() const { return generation_; }
  // The cells made new by the last grid (a locked cell keeps its picture).
  const std::vector<bool>& fresh() const { return fresh_; }

 private:
  struct Step {
    Variant parent;
    uint32_t seed = 0;
  };
  void Push(const Variant& parent, uint32_t seed);
  void Make();

  MutationContext context_;
  int size_ = kDefaultSize;
  unsigned what_ = kVaryDefault;
  double strength_ = 0.3;
  std::vector<Step> history_;
  size_t current_ = 0;
  std::vector<Variant> cells_;
  std::vector<bool> locked_;
  std::vector<bool> fresh_;
  uint64_t generation_ = 0;
};

}  // namespace tess
