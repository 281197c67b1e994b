// The colour slot of a value in the three range modes, the levels of the slots, and the
// colour a painter gives a point.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "render/colour.h"

namespace tess {
namespace {

TEST(InxColor, FullTableOfTheThreeModes) {
  // n: mode 0, mode 1, mode 2
  const int table[17][3] = {{0, 0, 0},    {1, 0, 0},    {2, 4, 8},    {3, 6, 5},   {4, 8, 4},
                            {5, 9, 4},    {6, 10, 3},   {7, 11, 3},   {8, 12, 3},  {9, 13, 3},
                            {10, 13, 3},  {11, 14, 2},  {12, 14, 2},  {13, 15, 2}, {14, 15, 2},
                            {15, 16, 2},  {16, 16, 2}};
  for (int n = 0; n <= 16; ++n) {
    for (int16_t mode = 0; mode < 3; ++mode) {
      EXPECT_EQ(InxColor(n, mode), table[n][mode]) << "n = " << n << ", mode " << mode;
    }
  }
}

TEST(InxColor, RoundsHalfToEvenBeforeMapping) {
  struct Case {
    double ZZ;
    int16_t mode;
    int slot;
  };
  for (const Case& c : {Case{15.5, 0, 16}, Case{14.4, 0, 14}, Case{2.5, 0, 2}, Case{3.5, 0, 4},
                        Case{1.49, 1, 0}, Case{1.5, 1, 4}, Case{1.49, 2, 0}, Case{10.5, 2, 3},
                        Case{10.51, 2, 2}, Case{15.9, 2, 2}}) {
    EXPECT_EQ(InxColor(c.ZZ, c.mode), c.slot) << c.ZZ << " in mode " << c.mode;
  }
}

TEST(InxColor, FailuresAndUnknownModesGiveSlotZero) {
  EXPECT_EQ(InxColor(std::numeric_limits<double>::quiet_NaN(), 0), 0);
  EXPECT_EQ(InxColor(1e300, 1), 0);
  EXPECT_EQ(InxColor(5, 3), 0);
  EXPECT_EQ(InxColor(5, -1), 0);
  EXPECT_EQ(InxColor(40, 0), 0);  // never a slot beyond the palette
}

TEST(LevelColor, LevelsOfTheThreeModes) {
  EXPECT_EQ(LevelColor(7, 0), 7);
  EXPECT_EQ(LevelColor(0, 1), 0);
  EXPECT_NEAR(LevelColor(1, 1), 4.1, 1e-6);
  EXPECT_NEAR(LevelColor(2, 1), 7.081, 5e-4);
  EXPECT_NEAR(LevelColor(16, 1), 16.022, 5e-4);
  EXPECT_NEAR(LevelColor(0, 2), -0.023, 5e-4);
  EXPECT_NEAR(LevelColor(1, 2), 0.127, 5e-4);
  EXPECT_NEAR(LevelColor(10, 2), 4.302, 5e-4);
  EXPECT_NEAR(LevelColor(16, 2), 15.909, 5e-4);
  EXPECT_EQ(LevelColor(3, 5), 0);
}

TEST(PointColour, ValuesOfSixteenOrMorePaintSlotZeroAndSlot16IsBlack) {
  PaletteTable palettes;
  for (int k = 0; k < kStoredColours; ++k) palettes.Pal[3][k] = RGB(10 + k, 20, 30);
  EXPECT_EQ(PointColour(palettes, 3, 16, 0), RGB(10, 20, 30));
  EXPECT_EQ(PointColour(palettes, 3, 1e9, 0), RGB(10, 20, 30));
  EXPECT_EQ(PointColour(palettes, 3, 15.7, 0), 0u);  // slot 16
  EXPECT_EQ(PointColour(palettes, 3, 14.6, 1), 0u);  // mode 1 reaches slot 16 from 14.5
  EXPECT_EQ(PointColour(palettes, 3, 5.2, 0), RGB(15, 20, 30));
}

// The painters' short ways to a colour give the slot rule's colour, in every mode, at and
// around every boundary and halfway value, and for values no formula gives.
TEST(PointColour, IsTheColourOfThePointsSlotInEveryMode) {
  PaletteTable palettes;
  for (int k = 0; k < kPaletteSlots; ++k) palettes.Pal[7][k] = RGB(k, 1, 2);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {-kInf, -1e300, -3, -0.51, -0.5, -0.49, -0.0, 1e-300, 15.999999};
  for (const double v : {16.000001, 1e9, 1e300, kInf, std::numeric_limits<double>::quiet_NaN()}) {
    values.push_back(v);
  }
  for (int i = 0; i <= 17 * 8; ++i) values.push_back(i / 8.0);
  for (const int16_t mode : {0, 1, 2, 3, -1}) {
    for (const double v : values) {
      EXPECT_EQ(PointColour(palettes, 7, v, mode), palettes.Pal[7][PointSlot(v, mode)])
          << v << " in mode " << mode;
    }
  }
}

}  // namespace
}  // namespace tess
