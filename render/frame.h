// Painting a whole one-cell frame off the screen, exactly as the picture area's column
// sweep paints it, on several threads at once. Used by the command-line renderer and the
// database tuner.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "formulas/pattern.h"
#include "model/tables.h"

namespace tess {

struct FrameRequest {
  const FormulaLibrary* library = nullptr;
  const PatternTable* patterns = nullptr;
  const PaletteTable* palettes = nullptr;
  int16_t InxFn = 0;
  int16_t InxSpectr = 0;
  int16_t InxRange = 0;
  int width = 0, height = 0;  // pixels, 15 twips each
  int threads = 1;
  // Called now and then from the calling thread with the columns done so far.
  std::function<void(int done, int total)> progress;
};

// The largest width or height in pixels: the sweep's coordinates are 16-bit twips.
inline constexpr int kMaxFramePixels = 4360;

// The picture's background before anything is painted.
inline constexpr Colour kSurfaceBackground = RGB(0, 128, 0);

// Paints the frame into rgb (3 bytes per pixel, rows top to bottom). The working
// variables and the last value start at 0, as in a program that has just started.
void RenderFrame(const FrameRequest& request, std::vector<uint8_t>& rgb);

// The pattern values of the sweep in sweep order (column by column, top to bottom),
// with failed points carrying the previous value; for measuring a pattern's values.
// Each row is sampled every `step` sweep positions in both directions.
std::vector<double> SampleValues(const FrameRequest& request, int step);

}  // namespace tess
