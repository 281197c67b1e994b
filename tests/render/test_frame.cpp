// The off-screen frame painter against a plain, one-thread column sweep written out here
// step by step: same pixels for any number of threads, failed points carrying the value
// of the point before them, the geometry of the sweep.
#include <gtest/gtest.h>

#include <cmath>

#include "formulas/arith.h"
#include "render/colour.h"
#include "render/frame.h"
#include "render/geometry.h"

namespace tess {
namespace {

// Fails on a band of columns and on some scattered points, so that failures fall at the
// start of columns and of the painter's chunks.
bool Patchy(FormulaState& s, double& z) {
  VARS;
  if (X > 0.1 && X < 0.2) return false;
  if (std::fmod(std::fabs(X * 37 + Y * 11), 1.0) < 0.05) return false;
  SETZ(8 + 7 * arith::Sin(3 * X) * arith::Cos(5 * Y));
  return true;
}

FormulaLibrary PatchyLibrary() {
  FormulaLibrary lib{"patchy", {}};
  for (auto& f : lib.formula) f = &Patchy;
  return lib;
}

struct Scene {
  FormulaLibrary lib = PatchyLibrary();
  PatternTable patterns;
  PaletteTable palettes;
  Scene() {
    patterns.M[0] = 1.5f;
    patterns.Mz[0] = 1;
    for (int k = 0; k < kStoredColours; ++k) palettes.Pal[0][k] = RGB(16 * k, 255 - 16 * k, 7 * k);
  }
  FrameRequest Request(int w, int h, int threads) {
    FrameRequest r;
    r.library = &lib;
    r.patterns = &patterns;
    r.palettes = &palettes;
    r.width = w;
    r.height = h;
    r.threads = threads;
    return r;
  }
};

// The sweep as the window paints one cell, point after point.
std::vector<uint8_t> ReferenceSweep(const FrameRequest& r) {
  std::vector<uint8_t> rgb(static_cast<size_t>(r.width) * r.height * 3);
  for (size_t p = 0; p < rgb.size(); p += 3) rgb[p + 1] = 128;
  SurfaceGeometry g;
  ComputeSizes(r.width * 15.0, r.height * 15.0, g);
  float XScale = 0, YScale = 0, XX = 0, YY = 0;
  ComputeScales(g, r.patterns->M[r.InxFn], XScale, YScale);
  PatternFunction pf(*r.library, *r.patterns);
  pf.Aspect = g.Aspect;
  double ZZ = 0;
  for (int ii = -g.XmaxS; ii <= CellRightEdge(g, 1, 1); ii += 15) {
    ComputeArgument(ii, XScale, XX);
    for (int jj = -g.YmaxS; jj <= g.YmaxS; jj += 15) {
      ComputeArgument(jj, YScale, YY);
      double z;
      if (pf.Z(XX, YY, r.InxFn, z)) ZZ = z;
      const int x = (ii + g.XmaxS) / 15, y = (jj + g.YmaxS) / 15;
      if (x >= r.width || y >= r.height) continue;
      const Colour c = PointColour(*r.palettes, r.InxSpectr, ZZ, r.InxRange);
      uint8_t* px = &rgb[(static_cast<size_t>(y) * r.width + x) * 3];
      px[0] = static_cast<uint8_t>(Red(c));
      px[1] = static_cast<uint8_t>(Green(c));
      px[2] = static_cast<uint8_t>(Blue(c));
    }
  }
  return rgb;
}

TEST(RenderFrame, MatchesThePointByPointSweepForAnyThreadCount) {
  Scene scene;
  for (auto [w, h] : {std::pair{160, 100}, std::pair{161, 99}, std::pair{1, 1}, std::pair{7, 300}}) {
    const std::vector<uint8_t> expected = ReferenceSweep(scene.Request(w, h, 1));
    for (int threads : {1, 3, 8}) {
      std::vector<uint8_t> rgb;
      RenderFrame(scene.Request(w, h, threads), rgb);
      EXPECT_EQ(rgb, expected) << w << "x" << h << " on " << threads << " threads";
    }
  }
}

TEST(RenderFrame, ZeroScaleLeavesEveryArgumentAtZero) {
  Scene scene;
  scene.patterns.M[0] = 0;
  std::vector<uint8_t> rgb;
  RenderFrame(scene.Request(40, 30, 4), rgb);
  EXPECT_EQ(rgb, ReferenceSweep(scene.Request(40, 30, 1)));
  for (size_t p = 3; p < rgb.size(); ++p) ASSERT_EQ(rgb[p], rgb[p % 3]) << "pixel byte " << p;
}

TEST(SurfaceGeometry, HalfSizesRoundHalfToEvenAndTheSweepCoversEveryPixel) {
  struct Case {
    int pixels;
    int16_t half;
    int count;
  };
  // 1281 pixels are 19215 twips: half 9607.5 goes to 9608; 1279 give 9592.5, so 9592.
  for (const Case& c : {Case{1280, 9600, 1281}, Case{1281, 9608, 1282}, Case{1279, 9592, 1279},
                        Case{1, 8, 2}}) {
    SurfaceGeometry g;
    ComputeSizes(c.pixels * 15.0, 150, g);
    EXPECT_EQ(g.XmaxS, c.half) << c.pixels;
    EXPECT_EQ(SweepCount(g.XmaxS), c.count) << c.pixels;
    EXPECT_GE(SweepCount(g.XmaxS), c.pixels);
  }
}

TEST(SurfaceGeometry, FailedStepsKeepThePreviousValues) {
  SurfaceGeometry g;
  ComputeSizes(19200, 12000, g);
  ComputeSizes(1e9, 1e9, g);  // beyond 16 bits
  EXPECT_EQ(g.XmaxS, 9600);
  EXPECT_EQ(g.YmaxS, 6000);
  float XScale = 5, YScale = 6;
  ComputeScales(g, 0, XScale, YScale);
  EXPECT_EQ(XScale, 5);
  EXPECT_EQ(YScale, 6);
  ComputeScales(g, 2, XScale, YScale);
  EXPECT_EQ(XScale, 9600);
  EXPECT_EQ(YScale, 6000);
}

}  // namespace
}  // namespace tess
