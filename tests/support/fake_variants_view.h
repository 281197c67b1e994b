// A stand-in for the window of "Варианты…": records what the logic shows in it, and lets a
// test press what a user presses through the view's own reports.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/variants_view.h"

namespace tess::testing {

// Keeps what each setter was last given in public fields that a test reads directly, and adds up
// showings and delivered pictures. SetGrid sizes the per-cell vectors and must come before the
// cell setters, which index them without a bounds check. The callbacks are inherited, so a test
// calls them itself to act as the user; Close is the one method here that fires one.
class FakeVariantsView : public platform::VariantsView {
 public:
  void Show() override {
    shown = true;
    ++shows;
  }
  // Hidden first, so an onClosed handler that asks visible() already gets false. It reports even
  // if the view was not shown.
  void Close() override {
    shown = false;
    if (onClosed) onClosed();
  }
  bool visible() const override { return shown; }
  // Blanks the whole grid: n = 3 gives nine empty entries per vector, while the sketches and
  // wholes counts run on.
  void SetGrid(int n, int c) override {
    size = n;
    centre = c;
    pictures.assign(static_cast<size_t>(n * n), {});
    done.assign(static_cast<size_t>(n * n), false);
    texts.assign(static_cast<size_t>(n * n), {});
    locked.assign(static_cast<size_t>(n * n), false);
    marked.assign(static_cast<size_t>(n * n), false);
  }
  int cellWidth() const override { return width; }
  int cellHeight() const override { return height; }
  void SetCellPicture(int k, const platform::Image& p, bool whole) override {
    pictures[static_cast<size_t>(k)] = p;
    done[static_cast<size_t>(k)] = whole;
    (whole ? wholes : sketches)++;
  }
  // Text, lock and mark of the cell stay.
  void ClearCell(int k) override {
    pictures[static_cast<size_t>(k)] = {};
    done[static_cast<size_t>(k)] = false;
  }
  void SetCellText(int k, const std::string& t) override { texts[static_cast<size_t>(k)] = t; }
  void SetCellLocked(int k, bool l) override { locked[static_cast<size_t>(k)] = l; }
  void SetCellMarked(int k, bool m) override { marked[static_cast<size_t>(k)] = m; }
  void SetOptions(const std::vector<platform::VariantsOption>& o, unsigned c) override {
    options = o;
    checked = c;
  }
  void SetStrength(int p) override { strength = p; }
  void SetSeed(uint32_t s) override { seed = s; }
  void SetHistory(bool b, bool f, const std::string& t) override {
    canBack = b;
    canForward = f;
    history = t;
  }
  void SetStatus(const std::string& t) override { status = t; }

  bool shown = false;
  int shows = 0;
  int width = 32, height = 20;
  int size = 0, centre = -1;
  std::vector<platform::Image> pictures;
  std::vector<bool> done;
  std::vector<std::string> texts;
  std::vector<bool> locked, marked;
  std::vector<platform::VariantsOption> options;
  unsigned checked = 0;
  // Stays -1 until SetStrength is called.
  int strength = -1;
  uint32_t seed = 0;
  bool canBack = false, canForward = false;
  std::string history, status;
  int sketches = 0, wholes = 0;
};

}  // namespace tess::testing
