// The show's pictures as colour slots: each painted once, off the screen, at the monitor's
// size in device pixels, and kept as slots 0 to 16 with its palette, so that colour cycling
// and a cross-fade only change which colour a slot shows and never paint a point again.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "formulas/pattern.h"
#include "model/tables.h"
#include "render/frame.h"
#include "render/workers.h"

namespace tess::show {

using SlotColours = std::array<Colour, kPaletteSlots>;

struct SlotPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> slots;  // width × height, rows top to bottom, 0 to 16
  SlotColours palette{};
  int16_t InxFn = 0, InxSpectr = 0;
};

// What a picture is painted from: the off-screen painter's own request, at the size in device
// pixels; its thread count is the pool's.
using SlotPictureRequest = FrameRequest;

// Paints the picture band by band on the pool's threads. A picture of any size covers the
// part of the plane a one-cell frame of its aspect covers, at one point per device pixel: the
// scales divide the picture's own size, so more pixels only paint it finer. False when
// cancelled (`out` is then incomplete) or for a size of no pixels or beyond
// kMaxPicturePixels.
bool PaintSlotPicture(const SlotPictureRequest& request, WorkerPool& pool, SlotPicture& out);

// The colour cycle: the slots first..last rotate through the picture. phase counts slots
// moved so far; between two whole steps a slot shows a blend of two neighbouring colours of
// the cycle, so the flow is continuous.
struct ColourCycle {
  bool on = false;
  double phase = 0;
  double speed = 2;  // slots per second
  int direction = 1;
  int first = 0, last = 15;

  // Moves the phase on by `seconds` when on; the phase stays within one turn of the cycle.
  void Advance(double seconds);
};

// The 32-bit colours the screen takes: 0xFFRRGGBB, as an opaque ARGB image holds them.
constexpr uint32_t ScreenPixel(Colour c) {
  return 0xFF000000u | (Red(c) << 16) | (Green(c) << 8) | Blue(c);
}

using ScreenTable = std::array<uint32_t, kPaletteSlots>;

// What each slot shows at the cycle's phase: slot s of the cycle shows colour s + phase of
// the cycle, turning round past its end, blended with the one after by the fraction. The
// slots outside the cycle, and 16, show their own colours. Off, every slot shows its own.
ScreenTable CycleTable(const SlotColours& palette, const ColourCycle& cycle);

// The picture in the table's colours into `pixels` (width × height), split by rows over the
// pool's threads.
void PaintSlots(const SlotPicture& picture, const ScreenTable& table, WorkerPool& pool,
                uint32_t* pixels);

// The cross-fade: the two pictures (of one size; else the second alone) blended, `blend` of the way from the first
// to the second. The 17 × 17 blends of the two tables are made once for the frame, so that a
// pixel costs one lookup, as without a fade.
void PaintFade(const SlotPicture& from, const ScreenTable& fromTable, const SlotPicture& to,
               const ScreenTable& toTable, double blend, WorkerPool& pool, uint32_t* pixels);

// Two screen colours blended channel by channel, `weight` 0 to 256 of the way to b.
uint32_t BlendPixel(uint32_t a, uint32_t b, unsigned weight);

}  // namespace tess::show
