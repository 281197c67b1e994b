#include "show/slots.h"

#include <gtest/gtest.h>

#include <limits>

#include "render/frame.h"
#include "render/scheduler.h"
#include "show/settings.h"

namespace tess::show {
namespace {

SlotColours Palette() {
  SlotColours p{};
  for (int k = 0; k < kStoredColours; ++k) {
    p[k] = RGB(k * 16, 255 - k * 16, (k * 40) % 256);
  }
  return p;  // slot 16 black
}

// Slot 0 to 16 and back, over a picture of a few rows.
SlotPicture Picture(int w, int h, int offset) {
  SlotPicture p;
  p.width = w;
  p.height = h;
  p.palette = Palette();
  for (int i = 0; i < w * h; ++i) p.slots.push_back(static_cast<uint8_t>((i + offset) % 17));
  return p;
}

TEST(ColourCycle, WhatEachSlotShows) {
  const SlotColours pal = Palette();
  ColourCycle c;
  ScreenTable own{};
  for (int s = 0; s < kPaletteSlots; ++s) own[s] = ScreenPixel(pal[s]);
  EXPECT_EQ(CycleTable(pal, c), own);  // off
  c.on = true;
  c.phase = 16;  // a whole turn
  EXPECT_EQ(CycleTable(pal, c), own);
  c.phase = 3;
  const ScreenTable three = CycleTable(pal, c);
  for (int s = 0; s < kCycleSlots; ++s) EXPECT_EQ(three[s], own[(s + 3) % 16]) << s;
  EXPECT_EQ(three[16], own[16]);
  // Between two steps a blend of the two colours, half and half here.
  c.phase = 15.5;
  const ScreenTable half = CycleTable(pal, c);
  EXPECT_EQ(half[0], BlendPixel(own[15], own[0], 128));
  EXPECT_EQ(half[4], BlendPixel(own[3], own[4], 128));
  // A range cycles within itself; the other slots keep their colours.
  c.first = 3;
  c.last = 5;
  c.phase = 1;
  const ScreenTable range = CycleTable(pal, c);
  EXPECT_EQ(range[3], own[4]);
  EXPECT_EQ(range[5], own[3]);
  EXPECT_EQ(range[2], own[2]);
  EXPECT_EQ(range[6], own[6]);
}

TEST(ColourCycle, AdvanceTurnsRoundBothWays) {
  ColourCycle c;
  c.Advance(10);
  EXPECT_EQ(c.phase, 0);  // off: stands still
  c.on = true;
  c.speed = 4;
  c.Advance(4.5);
  EXPECT_DOUBLE_EQ(c.phase, 2);  // 18 slots on a cycle of 16
  c.direction = -1;
  c.Advance(1);
  EXPECT_DOUBLE_EQ(c.phase, 14);
  c.first = 3;
  c.last = 5;
  c.phase = 0;
  c.Advance(0.25);
  EXPECT_DOUBLE_EQ(c.phase, 2);
  // A range the wrong way round cycles two slots rather than none; no speed gives a phase
  // outside the cycle.
  c.first = 9;
  c.last = 2;
  c.Advance(0.3);
  EXPECT_GE(c.phase, 0);
  EXPECT_LT(c.phase, 2);
  c.speed = std::numeric_limits<double>::infinity();
  c.Advance(1);
  EXPECT_EQ(c.phase, 0);
  EXPECT_EQ(CycleTable(Palette(), c)[9], ScreenPixel(Palette()[9]));
}

TEST(SlotFrames, BlendPixel) {
  EXPECT_EQ(BlendPixel(0xFF000000u, 0xFFFFFFFFu, 0), 0xFF000000u);
  EXPECT_EQ(BlendPixel(0xFF000000u, 0xFFFFFFFFu, 256), 0xFFFFFFFFu);
  EXPECT_EQ(BlendPixel(0xFF102030u, 0xFF302010u, 128), 0xFF202020u);
}

// One lookup per pixel, on any number of threads; the fade's ends are the two pictures.
TEST(SlotFrames, CyclingAndFadeFrames) {
  Scheduler scheduler(3);
  const SlotPicture a = Picture(37, 29, 0), b = Picture(37, 29, 5);
  ColourCycle c;
  c.on = true;
  c.phase = 2.25;
  const ScreenTable ta = CycleTable(a.palette, c), tb = CycleTable(b.palette, {});
  for (int threads : {1, 3}) {
    WorkerPool pool(threads, &scheduler);
    std::vector<uint32_t> out(37 * 29), start(37 * 29), end(37 * 29), mid(37 * 29);
    PaintSlots(a, ta, pool, out.data());
    PaintFade(a, ta, b, tb, 0, pool, start.data());
    PaintFade(a, ta, b, tb, 1, pool, end.data());
    PaintFade(a, ta, b, tb, 0.5, pool, mid.data());
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_EQ(out[i], ta[a.slots[i]]) << i;
      ASSERT_EQ(start[i], out[i]) << i;
      ASSERT_EQ(end[i], tb[b.slots[i]]) << i;
      ASSERT_EQ(mid[i], BlendPixel(out[i], end[i], 128)) << i;
    }
    // A picture of another size: the new one alone, never the two out of step.
    const SlotPicture smaller = Picture(20, 10, 1);
    std::vector<uint32_t> alone(20 * 10);
    PaintFade(smaller, ta, b, tb, 0.5, pool, end.data());
    PaintFade(a, ta, smaller, tb, 0.5, pool, alone.data());
    for (size_t i = 0; i < alone.size(); ++i) ASSERT_EQ(alone[i], tb[smaller.slots[i]]) << i;
    for (size_t i = 0; i < end.size(); ++i) ASSERT_EQ(end[i], tb[b.slots[i]]) << i;
  }
}

// The picture is the one-cell frame of its size, point for point, on the pool's threads.
TEST(SlotFrames, PaintedAsTheFrameOfItsSize) {
  PatternTable patterns;
  PaletteTable palettes;
  patterns.InxFns = 40;
  palettes.InxSpectrs = 0;
  patterns.M[36] = 2.5f;
  patterns.Mz[36] = 3.3f;
  patterns.Up[36] = 1;
  palettes.Pal[0] = Palette();
  Scheduler scheduler(2);
  WorkerPool pool(2, &scheduler);
  SlotPictureRequest q;
  q.library = &kLibraryTess0707;
  q.patterns = &patterns;
  q.palettes = &palettes;
  q.InxFn = 36;
  q.width = 160;
  q.height = 90;
  SlotPicture p;
  ASSERT_TRUE(PaintSlotPicture(q, pool, p));
  ASSERT_EQ(p.slots.size(), 160u * 90u);
  EXPECT_EQ(p.palette, palettes.Pal[0]);

  FrameRequest f;
  f.library = q.library;
  f.patterns = &patterns;
  f.palettes = &palettes;
  f.InxFn = 36;
  f.width = 160;
  f.height = 90;
  std::vector<uint8_t> rgb;
  RenderFrame(f, rgb);
  int kinds = 0;
  std::array<bool, 17> seen{};
  for (size_t i = 0; i < p.slots.size(); ++i) {
    const Colour c = p.palette[p.slots[i]];
    ASSERT_EQ(rgb[3 * i], Red(c)) << i;
    ASSERT_EQ(rgb[3 * i + 1], Green(c)) << i;
    ASSERT_EQ(rgb[3 * i + 2], Blue(c)) << i;
    if (!seen[p.slots[i]]) ++kinds;
    seen[p.slots[i]] = true;
  }
  EXPECT_GT(kinds, 4);  // a pattern, not one colour

  q.width = 0;
  EXPECT_FALSE(PaintSlotPicture(q, pool, p));
  q.width = 160;
  std::atomic<bool> cancel{true};
  q.cancel = &cancel;
  EXPECT_FALSE(PaintSlotPicture(q, pool, p));
}

}  // namespace
}  // namespace tess::show
