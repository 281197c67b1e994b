// The band painter against the sweep written out point by point: any band height, any
// thread count, bands painted again in any order, and the failures at band edges that make
// a point take the value of the point before it in sweep order.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "formulas/arith.h"
#include "render/colour.h"
#include "render/frame.h"
#include "render/geometry.h"

namespace tess {
namespace {

// Fails on the leftmost columns, on a band of columns, on the top rows, on a band of rows
// and on scattered points, so that failures meet the tops of bands and of columns; adds T2,
// which the sweep carries in from before the painting; reaches slot 16 and beyond.
bool Patchy(FormulaState& s, double& z) {
  VARS;
  if (X < -1.0 || (X > 0.1 && X < 0.2)) return false;
  if (Y < -0.6 || (Y > 0.3 && Y < 0.36)) return false;
  if (std::fmod(std::fabs(X * 37 + Y * 11), 1.0) < 0.05) return false;
  SETZ(8 + 8.4 * arith::Sin(3 * X) * arith::Cos(5 * Y) + T2);
  return true;
}

std::atomic<int> gCallsToCancel{-1};
std::atomic<bool> gCancel{false};
// Patchy, but sets the cancel flag at a given call.
bool Cancelling(FormulaState& s, double& z) {
  if (gCallsToCancel.fetch_sub(1) == 0) gCancel = true;
  return Patchy(s, z);
}

FormulaLibrary Library(Formula f) {
  FormulaLibrary lib{"test", {}};
  for (auto& each : lib.formula) each = f;
  return lib;
}

struct Scene {
  FormulaLibrary lib = Library(&Patchy);
  PatternTable patterns;
  PaletteTable palettes;
  Scene() {
    patterns.M.fill(1.5f);
    patterns.Mz.fill(1);
  }
  FrameRequest Request(int w, int h, int threads, float T2 = 0) {
    FrameRequest r;
    r.library = &lib;
    r.patterns = &patterns;
    r.palettes = &palettes;
    r.width = w;
    r.height = h;
    r.threads = threads;
    r.T2 = T2;
    return r;
  }
};

// The sweep as the window paints one cell, point after point, keeping each point's slot.
// Half sizes follow the window's rule, in 32 bits so that pictures beyond its size work.
std::vector<uint8_t> ReferenceSweep(const FrameRequest& r) {
  const int XmaxS = static_cast<int>(RoundHalfEven(r.width * 15.0 / 2));
  const int YmaxS = static_cast<int>(RoundHalfEven(r.height * 15.0 / 2));
  float Aspect = 0, XScale = 0, YScale = 0, XX = 0, YY = 0;
  arith::Store(Aspect, static_cast<double>(YmaxS) / XmaxS);
  const float M = r.patterns->M[r.InxFn];
  if (M != 0) {
    arith::Store(XScale, 2.0 * XmaxS / M);
    arith::Store(YScale, 2.0 * YmaxS / M);
  }
  PatternFunction pf(*r.library, *r.patterns);
  pf.Aspect = Aspect;
  pf.state.w.T2 = r.T2;
  std::vector<uint8_t> slots(static_cast<size_t>(r.width) * r.height, 0xEE);
  double ZZ = 0;
  for (int ii = -XmaxS; ii <= XmaxS; ii += 15) {
    ComputeArgument(ii, XScale, XX);
    for (int jj = -YmaxS; jj <= YmaxS; jj += 15) {
      ComputeArgument(jj, YScale, YY);
      double z;
      if (pf.Z(XX, YY, r.InxFn, z)) ZZ = z;
      const int x = (ii + XmaxS) / 15, y = (jj + YmaxS) / 15;
      if (x < r.width && y < r.height) {
        slots[static_cast<size_t>(y) * r.width + x] =
            static_cast<uint8_t>(PointSlot(ZZ, r.InxRange));
      }
    }
  }
  return slots;
}

std::vector<uint8_t> PaintAll(SlotPainter& painter, bool backwards = false) {
  std::vector<uint8_t> slots(static_cast<size_t>(painter.width()) * painter.height(), 0xEE);
  for (int k = 0; k < painter.bandCount(); ++k) {
    const int band = backwards ? painter.bandCount() - 1 - k : k;
    EXPECT_TRUE(painter.PaintBand(
        band, &slots[static_cast<size_t>(painter.FirstRow(band)) * painter.width()]));
  }
  return slots;
}

TEST(SlotPainter, EveryBandIsThoseRowsOfTheWholeSweep) {
  Scene scene;
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{160, 100}, Size{161, 99}, Size{7, 300}, Size{1, 1}, Size{64, 129}}) {
    const std::vector<uint8_t> expected = ReferenceSweep(scene.Request(s.w, s.h, 1));
    ASSERT_EQ(std::count(expected.begin(), expected.end(), 0xEE), 0);
    for (const int rows : {1, 3, 64, 65, 0}) {
      for (const int threads : {1, 4}) {
        SlotPainter painter(scene.Request(s.w, s.h, threads), rows);
        EXPECT_EQ(PaintAll(painter), expected)
            << s.w << " x " << s.h << ", " << rows << " rows a band, " << threads << " threads";
        // Once painted in order, the bands come out the same in any order.
        EXPECT_EQ(PaintAll(painter, true), expected)
            << s.w << " x " << s.h << " again upwards, " << rows << " rows a band";
      }
    }
  }
}

TEST(SlotPainter, PicturesBeyondTheWindowsSizeFollowTheSameRules) {
  Scene scene;
  for (const int width : {kMaxFramePixels, 4401}) {
    SlotPainter painter(scene.Request(width, 3, 3), 2);
    EXPECT_EQ(PaintAll(painter), ReferenceSweep(scene.Request(width, 3, 1))) << width;
  }
}

TEST(SlotPainter, StartsFromTheGivenT2) {
  Scene scene;
  SlotPainter zero(scene.Request(50, 40, 2, 0)), carried(scene.Request(50, 40, 2, 1.25f));
  const std::vector<uint8_t> a = PaintAll(zero), b = PaintAll(carried);
  EXPECT_EQ(a, ReferenceSweep(scene.Request(50, 40, 1, 0)));
  EXPECT_EQ(b, ReferenceSweep(scene.Request(50, 40, 1, 1.25f)));
  EXPECT_NE(a, b);
}

TEST(SlotPainter, AUserPatternPaintsItsOwnFormula) {
  Scene scene;
  FormulaLibrary plain = Library(&DefaultFormula);
  scene.lib = plain;
  const FormulaRef own{[](const void*, FormulaState& s, double& z) { return Patchy(s, z); },
                       nullptr};
  FrameRequest r = scene.Request(40, 30, 2);
  r.InxFn = 120;
  r.userFormula = own;
  SlotPainter user(r);
  scene.lib = Library(&Patchy);
  r.userFormula = {};
  r.InxFn = 7;
  EXPECT_EQ(PaintAll(user), ReferenceSweep(r));
}

TEST(SlotPainter, StopsWhenCancelled) {
  Scene scene;
  scene.lib = Library(&Cancelling);
  for (const int at : {0, 1500}) {
    SCOPED_TRACE(at);
    gCallsToCancel = at;
    gCancel = false;
    FrameRequest r = scene.Request(100, 80, 3);
    r.cancel = &gCancel;
    SlotPainter painter(r, 20);
    std::vector<uint8_t> slots(100 * 80);
    bool all = true;
    for (int band = 0; band < painter.bandCount() && all; ++band) {
      all = painter.PaintBand(band, &slots[painter.FirstRow(band) * 100]);
    }
    EXPECT_FALSE(all);
    // A painter stopped once paints no more.
    EXPECT_FALSE(painter.PaintBand(0, slots.data()));
  }
}

}  // namespace
}  // namespace tess
