// Repeats: the periods found from a pattern's slots, true tiles laid 3 x 3 against the plane
// painted directly over the same area, and the folded repeats against their reflections.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "formulas/arith.h"
#include "repeat/lattice.h"
#include "repeat/tile.h"

namespace tess {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Periods 2π across and 3π down, nothing in between. The phases keep the pixels of a tile
// of whole periods off the angles whose values lie exactly on a colour level.
bool Rectangular(FormulaState& s, double& z) {
  VARS;
  SETZ(8.1 + 4.3 * arith::Sin(X + 0.4) + 3.1 * arith::Cos(2 * Y / 3 + 0.9));
  return true;
}
// Periods 2π both ways, and (π, π) as well: centred.
bool Centred(FormulaState& s, double& z) {
  VARS;
  SETZ(8.2 + 6.3 * arith::Sin(X + 0.4) * arith::Sin(Y + 0.9));
  return true;
}
// Changes only across: every vertical shift is a period.
bool Stripes(FormulaState& s, double& z) {
  VARS;
  SETZ(8.1 + 7.2 * arith::Sin(X / 2 + 0.3));
  return true;
}
// Rings about the origin: no period at all.
bool Rings(FormulaState& s, double& z) {
  VARS;
  SETZ(8 + 7 * arith::Sin(std::sqrt(X * X + Y * Y)));
  return true;
}
// A square lattice turned by 0.3 radians: periodic, but no period lies on an axis.
bool Turned(FormulaState& s, double& z) {
  VARS;
  const double c = std::cos(0.3), n = std::sin(0.3);
  SETZ(8 + 4 * arith::Sin(X * c + Y * n) + 3 * arith::Sin(Y * c - X * n));
  return true;
}

struct Scene {
  FormulaLibrary lib{"test", {}};
  PatternTable patterns;
  PaletteTable palettes;
  explicit Scene(Formula f, float M = 5) {
    for (auto& each : lib.formula) each = f;
    patterns.M.fill(M);
    patterns.Mz.fill(1);
  }
  FrameRequest Frame() const {
    FrameRequest r;
    r.library = &lib;
    r.patterns = &patterns;
    r.palettes = &palettes;
    r.InxFn = 3;
    r.threads = 2;
    return r;
  }
};

Lattice Find(const Scene& scene, double range = 25) {
  LatticeSearch search;
  search.range = range;
  search.grid = 256;
  return FindLattice(scene.Frame(), search);
}

TEST(FindLattice, FindsKnownPeriodsToTheArithmeticsPrecision) {
  struct Case {
    const char* name;
    Formula f;
    LatticeKind kind;
    double a, b;
    bool freeY;
  } cases[] = {
      {"rectangular", &Rectangular, LatticeKind::Rectangular, 2 * kPi, 3 * kPi, false},
      {"centred", &Centred, LatticeKind::Centred, 2 * kPi, 2 * kPi, false},
      {"stripes", &Stripes, LatticeKind::Rectangular, 4 * kPi, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Lattice L = Find(Scene(c.f));
    EXPECT_EQ(L.kind, c.kind);
    EXPECT_NEAR(L.a, c.a, c.a * 1e-7);
    EXPECT_EQ(L.freeY, c.freeY);
    if (!c.freeY) {
      EXPECT_NEAR(L.b, c.b, c.b * 1e-7);
    }
    EXPECT_LE(L.mismatch, 5e-4);
    EXPECT_TRUE(L.Holds(c.a, c.freeY ? 1.234 : c.b));
  }
  // The centred lattice's reduced basis: half the rectangle's diagonal and a side.
  const Lattice L = Find(Scene(&Centred));
  EXPECT_NEAR(L.u[0], kPi, 1e-6);
  EXPECT_NEAR(L.u[1], kPi, 1e-6);
  EXPECT_TRUE(L.Holds(kPi, kPi));
  EXPECT_FALSE(L.Holds(kPi, 0));
}

TEST(FindLattice, SaysPlainlyWhenThereIsNoPeriodAlongTheAxes) {
  for (const Formula f : {&Rings, &Turned}) {
    const Lattice L = Find(Scene(f));
    EXPECT_EQ(L.kind, LatticeKind::None);
    EXPECT_NE(L.text.find("истинного раппорта нет"), std::string::npos) << L.text;
    const TilePlan plan = PlanTile(L, 5, {TileType::Straight, 3, 3, 100});
    EXPECT_FALSE(plan.ok);
  }
  // A period longer than the range is not looked for.
  EXPECT_EQ(Find(Scene(&Rectangular), 8).kind, LatticeKind::None);
}

// Tile pixel of layout pixel (x, y) of 3 x 3 tiles, the middle one where the tile was painted.
void Layout(TileType type, int w, int h, int x, int y, int& tx, int& ty) {
  const int column = x / w, row = y / h;
  tx = x % w, ty = y % h;
  if (type == TileType::HalfDrop) ty = ((y - (column - 1) * h / 2) % h + h) % h;
  if (type == TileType::HalfBrick) tx = ((x - (row - 1) * w / 2) % w + w) % w;
}

TEST(TrueTile, LaidThreeByThreeIsThePlanePaintedDirectly) {
  struct Case {
    const char* name;
    Formula f;
    TileType type;
    double cm;
  } cases[] = {
      {"straight", &Rectangular, TileType::Straight, 3},
      {"half-drop on a rectangular lattice", &Rectangular, TileType::HalfDrop, 3},
      {"half-drop", &Centred, TileType::HalfDrop, 3},
      {"half-brick", &Centred, TileType::HalfBrick, 2.5},
      {"smallest", &Centred, TileType::Smallest, 2},
      {"along a free axis", &Stripes, TileType::Straight, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(c.f);
    const Lattice L = Find(scene);
    const TilePlan plan = PlanTile(L, scene.patterns.M[3], {c.type, c.cm, c.cm, 100});
    ASSERT_TRUE(plan.ok) << plan.text;
    EXPECT_NE(plan.type, TileType::Smallest);
    if (plan.type == TileType::HalfDrop) {
      EXPECT_EQ(plan.height % 2, 0);
    }
    if (plan.type == TileType::HalfBrick) {
      EXPECT_EQ(plan.width % 2, 0);
    }
    EXPECT_NEAR(plan.widthCm, plan.width * 2.54 / 100, 1e-9);
    PatternTable tileTable, planeTable;
    const FrameRequest tileFrame = TileFrame(scene.Frame(), plan, tileTable);
    std::vector<uint8_t> tile, plane;
    ASSERT_TRUE(PaintSlots(tileFrame, tile));
    // The plane three times the size each way, at the same step: its middle is the tile's.
    TilePlan wide = plan;
    wide.width *= 3;
    wide.height *= 3;
    wide.M = static_cast<float>(std::sqrt(PlaneStep(plan.M, plan.width) * 3 * plan.width));
    ASSERT_TRUE(PaintSlots(TileFrame(scene.Frame(), wide, planeTable), plane));
    const int w = plan.width, h = plan.height, W = 3 * w;
    int64_t differ = 0, seamDiffer = 0, seamPixels = 0;
    for (int y = 0; y < 3 * h; ++y) {
      for (int x = 0; x < W; ++x) {
        int tx, ty;
        Layout(plan.type, w, h, x, y, tx, ty);
        const bool same =
            tile[static_cast<size_t>(ty) * w + tx] == plane[static_cast<size_t>(y) * W + x];
        differ += !same;
        // The pixels either side of a seam: each must meet its neighbour as the plane has it.
        const bool seam = tx == 0 || tx == w - 1 || ty == 0 || ty == h - 1;
        seamPixels += seam;
        seamDiffer += seam && !same;
      }
    }
    EXPECT_LE(differ, 9 * int64_t{w} * h / 10000) << plan.text;
    EXPECT_LE(seamDiffer, std::max<int64_t>(1, seamPixels / 10000)) << plan.text;
    // Something to compare: the pattern shows several colours.
    EXPECT_GT(std::count(tile.begin(), tile.end(), tile[0]), 0);
    EXPECT_LT(std::count(tile.begin(), tile.end(), tile[0]),
              static_cast<long>(tile.size()) * 9 / 10);
  }
}

TEST(TrueTile, TakesWholeUnitsNearestTheSizeAskedFor) {
  // The picture asked for spans M * M = 25 units of the plane across: 3.98 periods of 2π.
  Scene scene(&Centred);
  const Lattice L = Find(scene);
  const TilePlan straight = PlanTile(L, 5, {TileType::Straight, 3, 3, 100});
  ASSERT_TRUE(straight.ok);
  EXPECT_EQ(straight.halvesAcross, 8);
  EXPECT_EQ(straight.halvesDown, 8);
  EXPECT_EQ(straight.width, straight.height);
  EXPECT_EQ(straight.width % 2, 0);
  EXPECT_NEAR(straight.W, 8 * kPi, 1e-5);
  EXPECT_NEAR(straight.deviation, std::fabs(straight.width / 118.0 - 1), 1e-3);
  // 3π across: a centred lattice's half-drop takes an odd number of half periods.
  const float M = static_cast<float>(std::sqrt(3 * kPi));
  const TilePlan drop = PlanTile(L, M, {TileType::HalfDrop, 3, 2, 100});
  ASSERT_TRUE(drop.ok);
  EXPECT_EQ(drop.halvesAcross, 3) << drop.text;
  EXPECT_EQ(drop.halvesDown, 2) << drop.text;
  EXPECT_LT(drop.deviation, 0.02);
  EXPECT_NE(drop.text.find("со сдвигом по вертикали"), std::string::npos);
  // A picture narrower than one period: one unit, and the deviation said.
  const TilePlan small = PlanTile(L, 2, {TileType::Straight, 3, 3, 100});
  ASSERT_TRUE(small.ok);
  EXPECT_EQ(small.halvesAcross, 2);
  EXPECT_NEAR(small.deviation, 2 * kPi / 4 - 1, 0.02);
}

// The painted picture for the folds: any picture folds without a seam.
std::vector<uint8_t> Source(const FoldSize& f) {
  Scene scene(&Rings, 3);
  FrameRequest r = scene.Frame();
  r.width = f.sourceWidth;
  r.height = f.sourceHeight;
  std::vector<uint8_t> slots;
  PaintSlots(r, slots);
  return slots;
}

TEST(FoldedTile, IsItsReflectionsAndMeetsItselfAtEveryEdge) {
  for (const Fold fold : {Fold::Mirror, Fold::P4m, Fold::P3m1, Fold::P6m}) {
    SCOPED_TRACE(FoldName(fold));
    const FoldSize f = FoldForTile(fold, 120, 90);
    ASSERT_GT(f.tileWidth, 0);
    const std::vector<uint8_t> source = Source(f);
    const std::vector<uint8_t> tile = FoldTile(fold, f, source.data());
    const int w = f.tileWidth, h = f.tileHeight;
    const auto at = [&](int x, int y) { return tile[static_cast<size_t>(y) * w + x]; };
    const auto src = [&](int x, int y) {
      return source[static_cast<size_t>(y) * f.sourceWidth + x];
    };
    if (fold == Fold::P3m1 || fold == Fold::P6m) {
      // A rectangle of sides 1 : √3.
      EXPECT_NEAR(static_cast<double>(h) / w, std::sqrt(3.0), 0.03);
    }
    // Laid 3 x 3, every pixel is the fold's.
    for (int y = -h; y < 2 * h; ++y) {
      for (int x = -w; x < 2 * w; ++x) {
        int sx, sy;
        FoldSource(fold, f, x, y, sx, sy);
        ASSERT_EQ(at((x + w) % w, (y + h) % h), src(sx, sy)) << x << ", " << y;
      }
    }
    // The mirror lines through the tile's middle and along its edges: each edge equals the
    // edge it meets (p3m1's horizontal edges are no mirror; they meet as the fold has it,
    // above).
    for (int y = 0; y < h; ++y) {
      EXPECT_EQ(at(0, y), at(w - 1, y));
      for (int x = 0; x < w; ++x) ASSERT_EQ(at(x, y), at(w - 1 - x, y));
    }
    if (fold != Fold::P3m1) {
      for (int x = 0; x < w; ++x) {
        EXPECT_EQ(at(x, 0), at(x, h - 1));
        for (int y = 0; y < h; ++y) ASSERT_EQ(at(x, y), at(x, h - 1 - y));
      }
    }
    if (fold == Fold::P4m) {
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) ASSERT_EQ(at(x, y), at(y, x));
      }
    }
    // The painted picture shows itself in its triangle, unchanged.
    const double r3 = std::sqrt(3.0);
    for (int y = 0; y < f.sourceHeight; ++y) {
      for (int x = 0; x < f.sourceWidth; ++x) {
        const double u = (x + 0.5) / w, v = (y + 0.5) / h * r3;
        const bool inside = fold == Fold::Mirror ? true
                            : fold == Fold::P4m  ? y <= x
                            : fold == Fold::P6m  ? v < u / r3 - 1e-9
                                                 : v > u / r3 + 1e-9 && v < (1 - u) / r3 - 1e-9;
        if (inside) {
          ASSERT_EQ(at(x, y), src(x, y)) << x << ", " << y;
        }
      }
    }
  }
  // Rotations of the hexagonal kaleidoscopes (turns of 120 degrees about a lattice point),
  // to the pixel where the turned point lies well inside a pixel of the same slot.
  for (const Fold fold : {Fold::P3m1, Fold::P6m}) {
    SCOPED_TRACE(FoldName(fold));
    const FoldSize f = FoldForTile(fold, 240, 0);
    const std::vector<uint8_t> source = Source(f);
    const std::vector<uint8_t> tile = FoldTile(fold, f, source.data());
    const int w = f.tileWidth, h = f.tileHeight;
    int64_t agree = 0, compared = 0;
    for (int y = 0; y < h; y += 3) {
      for (int x = 0; x < w; x += 3) {
        // Turned about the corner (0, 0), in the tile's measure.
        const double u = (x + 0.5) / w, v = (y + 0.5) / h * std::sqrt(3.0);
        const double c = -0.5, n = std::sqrt(3.0) / 2;
        const double tu = c * u - n * v, tv = n * u + c * v;
        const int64_t tx = static_cast<int64_t>(std::floor(tu * w));
        const int64_t ty = static_cast<int64_t>(std::floor(tv / std::sqrt(3.0) * h));
        const int64_t mx = ((tx % w) + w) % w, my = ((ty % h) + h) % h;
        ++compared;
        agree += tile[static_cast<size_t>(y) * w + x] == tile[static_cast<size_t>(my) * w + mx];
      }
    }
    // Neighbouring pixels differ now and then: the turned point falls near a pixel's edge.
    EXPECT_GT(agree, compared * 9 / 10);
  }
}

}  // namespace
}  // namespace tess
