// What a picture painted in the background is painted from, and the one way from it to a
// picture: the snapshot is taken on the user-interface thread, so that the scheduler's
// threads never read the window's tables, which the window goes on changing meanwhile.
// Used by the picture export, the previews of the picture dialog and the formula editor.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/tables.h"
#include "notation/program.h"
#include "platform/services.h"
#include "render/frame.h"

namespace tess {

struct Snapshot {
  const FormulaLibrary* library = nullptr;
  PatternTable patterns;
  PaletteTable palettes;
  int16_t InxFn = 0, InxSpectr = 0, InxRange = 0;
  float T2 = 0;
  // The pattern's formula of its own, kept alive for the painting: an edit of the pattern
  // may replace it meanwhile. None for the built-in formulas.
  std::shared_ptr<const notation::Program> program;

  // A one-cell frame of width x height pixels on all the threads there are.
  FrameRequest Frame(int width, int height, const std::atomic<bool>* cancel) const;
};

// RGB pixels (3 bytes each, rows top to bottom) as the platform's picture.
platform::Image ImageOf(const std::vector<uint8_t>& rgb, int width, int height);

// Paints the snapshot's frame of width x height pixels into `out`, coarse to fine: first
// on a grid of every 32nd point each way, then (where the whole picture would take more than
// a second) every 8th, each grid point filling its square, and each shown through `sketch` as soon
// as it is there; then the picture itself, exactly as the window's frame. False when `cancelled`
// turned true or the size is none.
bool PaintCoarseToFine(const Snapshot& snapshot, int width, int height,
                       const std::atomic<bool>& cancelled,
                       const std::function<void(const platform::Image&)>& sketch,
                       platform::Image& out);

// The rough picture of the same frame: the sweep's values on a grid of every `step`-th point
// each way, each filling its square; false when `cancelled` turned true or the size is none.
bool PaintSketch(const Snapshot& snapshot, int width, int height, int step,
                 const std::atomic<bool>& cancelled, platform::Image& out);

}  // namespace tess
