// The window of "Варианты…" as the window's logic sees it: a grid of pictures, a lock on
// each, the check boxes of what changes, a strength, the grid's size and seed, and the
// buttons. The logic says what to show; the platform shows it and reports what the user
// does, and a test double stands in for it in the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace tess::platform {

// One check box of what changes.
struct VariantsOption {
  std::string caption;
  unsigned flag = 0;
  bool enabled = true;  // one that can change nothing for this parent is shown greyed
};

class VariantsView {
 public:
  virtual ~VariantsView() = default;

  // Shows the window, or brings it forward when it is up already.
  virtual void Show() = 0;
  virtual void Close() = 0;
  virtual bool visible() const = 0;

  // The cells, n x n; `centre` is the parent's, which takes no lock.
  virtual void SetGrid(int n, int centre) = 0;
  // The pixels of a cell's picture, device pixels: the size to paint at.
  virtual int cellWidth() const = 0;
  virtual int cellHeight() const = 0;
  // A cell's picture; `done` false for a rough one that a finer one follows.
  virtual void SetCellPicture(int k, const Image& picture, bool done) = 0;
  // The cell waits for its picture: it shows none.
  virtual void ClearCell(int k) = 0;
  // What the cell's tip says of it: its pattern, scales, palette.
  virtual void SetCellText(int k, const std::string& text) = 0;
  virtual void SetCellLocked(int k, bool locked) = 0;
  // Chosen with Ctrl for breeding.
  virtual void SetCellMarked(int k, bool marked) = 0;

  virtual void SetOptions(const std::vector<VariantsOption>& options, unsigned checked) = 0;
  virtual void SetStrength(int percent) = 0;  // 0 to 100
  virtual void SetSeed(uint32_t seed) = 0;
  virtual void SetHistory(bool canBack, bool canForward, const std::string& text) = 0;
  // A line under the grid: what was done last, what went wrong.
  virtual void SetStatus(const std::string& text) = 0;

  // What the user does.
  std::function<void(int k, bool withCtrl)> onCellClicked;
  std::function<void(int k, bool locked)> onLockChanged;
  std::function<void(unsigned checked)> onOptionsChanged;
  std::function<void(int percent)> onStrengthChanged;
  std::function<void(int n)> onSizeChanged;
  std::function<void(uint32_t seed)> onSeedEntered;
  std::function<void()> onBack, onForward, onApply, onNewPattern, onSavePicture;
  // The cells took another size.
  std::function<void()> onResized;
  std::function<void()> onClosed;
};

}  // namespace tess::platform
