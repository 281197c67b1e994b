// Painting a whole one-cell frame off the screen, exactly as the picture area's column
// sweep paints it, on several threads at once: all at once for a picture of screen size, or
// band by band of rows for a picture of any size. Used by the command-line tools, the
// picture export and the database tuner.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "formulas/pattern.h"
#include "model/tables.h"
#include "render/workers.h"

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
  // The working variable T2 as the painting starts. Formula 43 reads whatever the formulas
  // painted before it left there, so a picture taken from the window passes the window's
  // value; a program that has just started has 0.
  float T2 = 0;
  // The value the sweep holds before its first point, which a point at the very start that
  // cannot be computed is painted with. In the window the cross-section graph, drawn just
  // before each cell, leaves its last value there; a program that has just started has 0.
  double ZZ = 0;
  // The pattern's formula of its own when InxFn is a user pattern (101 to 150); empty for
  // the default formula.
  FormulaRef userFormula;
  // When set (from any thread), the painting stops within a few hundred points.
  const std::atomic<bool>* cancel = nullptr;
  // Called now and then from the calling thread with the points painted so far.
  std::function<void(int64_t done, int64_t total)> progress;
};

// The largest width or height in pixels of a frame the window can show: its coordinates are
// 16-bit twips.
inline constexpr int kMaxFramePixels = 4360;
// The largest width or height of a picture painted off the screen. The sweep's rules carry
// over unchanged to coordinates beyond 16 bits; within the window's sizes the pictures are
// the window's.
inline constexpr int kMaxPicturePixels = 20000;

// The picture's background before anything is painted.
inline constexpr Colour kSurfaceBackground = RGB(0, 128, 0);

// The colour slots (0 to 16, one byte a point) of a frame of up to kMaxPicturePixels each
// way, painted band by band of rows so that a picture of any size needs the memory of one
// band. Every band comes out exactly as those rows of the whole frame would: a point whose
// value cannot be computed takes the value of the point before it in sweep order (the one
// above it, or at the top of a column the last of the column before), wherever the band
// begins.
class SlotPainter {
 public:
  // rowsPerBand 0 lets the painter choose (a few million points a band). The bands are
  // painted on the pool's threads, or without one on request.threads threads of the
  // painter's own. The request, its tables, its formula and the pool must outlive the
  // painter.
  explicit SlotPainter(const FrameRequest& request, int rowsPerBand = 0,
                       WorkerPool* pool = nullptr);
  ~SlotPainter();
  SlotPainter(const SlotPainter&) = delete;
  SlotPainter& operator=(const SlotPainter&) = delete;

  int width() const;
  int height() const;
  int rowsPerBand() const;
  int bandCount() const;
  int BandRows(int band) const;  // rows of that band; the last may be shorter
  int FirstRow(int band) const { return band * rowsPerBand(); }

  // Paints a band into out: BandRows(band) rows of width() bytes, top to bottom. The bands
  // are painted first in order from 0; a band painted before may then be painted again, in
  // any order, with the same result (the lower half of a mirrored repeat goes upwards).
  // progress, when given, is told the band's points done so far, on the calling thread.
  // Returns false when the request's cancel flag stopped it; out is then incomplete and the
  // painter is done with.
  bool PaintBand(int band, uint8_t* out, const std::function<void(int64_t)>& progress = {});

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Paints the frame into rgb (3 bytes per pixel, rows top to bottom). The working
// variables start as a program that has just started has them, but for the request's T2,
// and the last value is the request's ZZ. The points are independent of each other but for
// T2 and the value a failed point takes: the notation refuses a formula that reads T0, T1
// or T3 before it sets them, and one that reads T2 before it sets it and also changes it,
// and no built-in formula does either. So the picture is the window's sweep at any number
// of threads, its row and column beyond the picture included (they count only where the
// point after them fails).
void RenderFrame(const FrameRequest& request, std::vector<uint8_t>& rgb);

// The pattern values of the sweep in sweep order (column by column, top to bottom),
// with failed points carrying the previous value; for measuring a pattern's values.
// Each row is sampled every `step` sweep positions in both directions.
std::vector<double> SampleValues(const FrameRequest& request, int step);

}  // namespace tess
