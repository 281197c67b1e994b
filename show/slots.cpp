#include "show/slots.h"

#include <algorithm>
#include <cmath>

#include "render/frame.h"

namespace tess::show {

namespace {

// Rows a thread takes at a time: enough to keep the shared counter cold, few enough that the
// threads finish a 1080-row frame close together.
constexpr int kRowsPerTake = 8;

template <typename RowFn>
void ForRows(int height, WorkerPool& pool, RowFn row) {
  std::atomic<int> nextRow{0};
  pool.Run([&](int worker) {
    for (;;) {
      if (pool.ShouldLeave(worker)) return;
      const int first = nextRow.fetch_add(kRowsPerTake, std::memory_order_relaxed);
      if (first >= height) return;
      const int last = std::min(height, first + kRowsPerTake);
      for (int y = first; y < last; ++y) row(y);
    }
  });
}

}  // namespace

bool PaintSlotPicture(const SlotPictureRequest& q, WorkerPool& pool, SlotPicture& out) {
  // A window not yet placed on its screen has no size; no monitor is beyond the painter's.
  if (q.width < 1 || q.height < 1 || q.width > kMaxPicturePixels ||
      q.height > kMaxPicturePixels) {
    return false;
  }
  FrameRequest f = q;
  f.threads = pool.size();
  out.width = q.width;
  out.height = q.height;
  out.InxFn = q.InxFn;
  out.InxSpectr = q.InxSpectr;
  out.palette = q.InxSpectr >= 0 && q.InxSpectr < kTableSlots ? q.palettes->Pal[q.InxSpectr]
                                                                : SlotColours{};
  out.slots.assign(static_cast<size_t>(q.width) * static_cast<size_t>(q.height), 0);
  SlotPainter painter(f, 0, &pool);
  for (int band = 0; band < painter.bandCount(); ++band) {
    uint8_t* rows = out.slots.data() + static_cast<size_t>(painter.FirstRow(band)) * q.width;
    if (!painter.PaintBand(band, rows)) return false;
  }
  return !(q.cancel && q.cancel->load());
}

namespace {

// The slots that cycle, brought within the 16 colours and to two at least.
void CycleRange(const ColourCycle& c, int& first, int& last) {
  first = std::clamp(c.first, 0, kPaletteSlots - 3);
  last = std::clamp(c.last, first + 1, kPaletteSlots - 2);
}

}  // namespace

void ColourCycle::Advance(double seconds) {
  if (!on) return;
  int from = 0, to = 0;
  CycleRange(*this, from, to);
  const double length = to - from + 1;
  const double next = std::fmod(phase + (direction < 0 ? -1 : 1) * speed * seconds, length);
  phase = std::isfinite(next) ? (next < 0 ? next + length : next) : 0;
}

uint32_t BlendPixel(uint32_t a, uint32_t b, unsigned weight) {
  const unsigned keep = 256 - weight;
  auto channel = [&](int shift) {
    const unsigned ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    return ((ca * keep + cb * weight + 128) >> 8) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

ScreenTable CycleTable(const SlotColours& palette, const ColourCycle& c) {
  ScreenTable t{};
  for (int s = 0; s < kPaletteSlots; ++s) t[s] = ScreenPixel(palette[s]);
  if (!c.on) return t;
  int first = 0, last = 0;
  CycleRange(c, first, last);
  const int length = last - first + 1;
  double phase = std::isfinite(c.phase) ? std::fmod(c.phase, length) : 0;
  if (phase < 0) phase += length;
  const int whole = std::min(static_cast<int>(phase), length - 1);
  const unsigned weight = static_cast<unsigned>(std::lround((phase - whole) * 256));
  for (int s = first; s <= last; ++s) {
    const int from = first + (s - first + whole) % length;
    const int to = first + (s - first + whole + 1) % length;
    t[s] = BlendPixel(ScreenPixel(palette[from]), ScreenPixel(palette[to]), weight);
  }
  return t;
}

void PaintSlots(const SlotPicture& p, const ScreenTable& table, WorkerPool& pool,
                uint32_t* pixels) {
  const size_t w = static_cast<size_t>(p.width);
  const uint8_t* slots = p.slots.data();
  ForRows(p.height, pool, [&](int y) {
    const uint8_t* in = slots + y * w;
    uint32_t* out = pixels + y * w;
    // Slots beyond 16 never come from the painter; the mask keeps a stray byte in the table.
    for (size_t x = 0; x < w; ++x) out[x] = table[in[x] <= 16 ? in[x] : 0];
  });
}

void PaintFade(const SlotPicture& from, const ScreenTable& fromTable, const SlotPicture& to,
               const ScreenTable& toTable, double blend, WorkerPool& pool, uint32_t* pixels) {
  const unsigned weight =
      static_cast<unsigned>(std::lround(std::clamp(blend, 0.0, 1.0) * 256));
  // Every pair of a slot of one picture and a slot of the other.
  std::array<uint32_t, kPaletteSlots * kPaletteSlots> pairs;
  for (int a = 0; a < kPaletteSlots; ++a) {
    for (int b = 0; b < kPaletteSlots; ++b) {
      pairs[a * kPaletteSlots + b] = BlendPixel(fromTable[a], toTable[b], weight);
    }
  }
  // A monitor whose size changed during the fade has the old picture at the old size: the
  // new one is shown alone rather than the two out of step.
  if (from.width != to.width || from.height != to.height) {
    PaintSlots(to, toTable, pool, pixels);
    return;
  }
  const size_t w = static_cast<size_t>(to.width);
  ForRows(to.height, pool, [&](int y) {
    const uint8_t* a = from.slots.data() + y * w;
    const uint8_t* b = to.slots.data() + y * w;
    uint32_t* out = pixels + y * w;
    for (size_t x = 0; x < w; ++x) {
      const unsigned sa = a[x] <= 16 ? a[x] : 0, sb = b[x] <= 16 ? b[x] : 0;
      out[x] = pairs[sa * kPaletteSlots + sb];
    }
  });
}

}  // namespace tess::show
