// The TESS0705 library: every reference value of its formula table, the formulas it takes
// unchanged from TESS0707, and the places where its formulas behave unlike the neighbours'.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "formulas/pattern.h"
#include "tests/formulas/reference_rows.h"

namespace tess::testing {


// The formulas TESS0705 shares with TESS0707 carry the reference values of the TESS0707
// table.
extern const std::vector<ReferenceRow> kTess0705SharedRows;
const std::vector<ReferenceRow> kTess0705SharedRows = {
    {0, "15.29", "4.28"},
    {1, "3.358", "9.245"},
    {3, "1", "3"},
    {4, "0.349", "0.1455"},
    {10, "0.4726", "14.38"},
    {11, "0.009186", "1.505"},
    {12, "0.01317", "0.04726"},
    {14, "0.3264", "0.6336"},
    {18, "1.335", "0.3508"},
    {19, "0.1845", "0.1748"},
    {22, "0.783", "0.7823"},
    {24, "0.5863", "0.7576"},
    {31, "1", "0"},
    {32, "0.1292", "0.814"},
    {33, "0.1262", "0.8905"},
    {34, "13", "14"},
    {35, "9.437", "14.08"},
    {36, "9.088", "18.35"},
    {37, "11.32", "13.73"},
    {38, "1.134", "0.9419"},
    {39, "9.088", "18.35"},
    {40, "1.368", "0.7436"},
    {41, "0.1232", "1.062"},
    {44, "0.9524", "0.4512"},
    {46, "0.1978", "0.5525"},
    {48, "1", "0"},
    {50, "2", "1"},
    {53, "0", "2"},
    {54, "0.06238", "0.03005"},
    {56, "3.947", "6.136"},
    {64, "1", "0"},
    {68, "3.167", "2.894"},
    {70, "2", "2"},
    {72, "0", "0"},
    {73, "0.0005883", "0.01895"},
    {77, "0", "2"},
    {78, "0.2901", "0.9119"},
    {79, "1", "0"},
    {80, "1.823", "0.9512"},
    {81, "4", "4"},
    {82, "3.232", "2.122"},
    {86, "0.0273", "0.1481"},
    {90, "0.1569", "0.4835"},
    {91, "2.805", "0.5496"},
    {97, "0.5399", "0.9771"},
    {98, "0.3789", "0.08539"},
    {99, "0.01465", "0.08631"},
};

namespace {

TEST(Tess0705Library, ReproducesEveryReferenceValue) {
  ExpectReferenceValues(kLibraryTess0705, kTess0705OwnRows);
  ExpectReferenceValues(kLibraryTess0705, kTess0705SharedRows);
}

// A shared formula is the TESS0707 function itself, not a copy that could drift; every
// other entry is a function of its own.
TEST(Tess0705Library, SharesExactlyTheListedFormulasWithTess0707) {
  const std::initializer_list<int> shared = {0,  1,  3,  4,  10, 11, 12, 14, 18, 19, 22, 24,
                                             31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 44,
                                             46, 48, 50, 53, 54, 56, 64, 68, 70, 72, 73, 77,
                                             78, 79, 80, 81, 82, 86, 90, 91, 97, 98, 99};
  std::vector<bool> isShared(kFormulaCount, false);
  for (int n : shared) isShared[n] = true;
  for (int n = 0; n < kFormulaCount; ++n) {
    ASSERT_NE(kLibraryTess0705.formula[n], nullptr) << "formula " << n;
    if (isShared[n]) {
      EXPECT_EQ(kLibraryTess0705.formula[n], kLibraryTess0707.formula[n]) << "formula " << n;
    } else {
      EXPECT_NE(kLibraryTess0705.formula[n], kLibraryTess0707.formula[n]) << "formula " << n;
    }
  }
}

TEST(Tess0705Library, Formula0IsSixteenAtTheOrigin) {
  EXPECT_DOUBLE_EQ(Evaluate(kLibraryTess0705, 0, 0, 0), 16);
}

// Formula 43 never sets T2 and adds sin(T2) in each of its three terms, so the value left
// by the formula evaluated before it shifts the raw value by 3 sin(T2).
TEST(Tess0705Library, Formula43AddsSinOfTheT2LeftByAnEarlierFormulaThreeTimes) {
  PatternTable table;
  for (int n : {6, 43}) {
    table.M[n] = 1;
    table.Mz[n] = 1;
  }
  table.Up[43] = 100;  // keeps |raw + Up| = raw + Up, so the raw value shows with its sign
  PatternFunction pf(kLibraryTess0705, table);
  double result = 0;

  ASSERT_EQ(pf.state.w.T2, 0.0f);
  ASSERT_TRUE(pf.Z(0.7f, -0.3f, 43, result));
  const double rawWithoutT2 = result - 100;

  ASSERT_TRUE(pf.Z(1.9f, 1.3f, 6, result));  // formula 6 leaves T2 = sin(Y + sin(X))^2
  const float t2 = pf.state.w.T2;
  ASSERT_GT(t2, 0.1f);

  ASSERT_TRUE(pf.Z(0.7f, -0.3f, 43, result));
  EXPECT_NEAR(result - 100, rawWithoutT2 + 3 * std::sin(static_cast<double>(t2)), 1e-12);
  EXPECT_EQ(pf.state.w.T2, t2);  // so a painting of pattern 43 alone stays the same picture

  const double again = result;
  ASSERT_TRUE(pf.Z(0.7f, -0.3f, 43, result));
  EXPECT_EQ(result, again);
}

// Formula 49 adds its fourth term after the last (Z mod 16), unlike TESS0707's whole values.
TEST(Tess0705Library, Formula49IsNotAWholeNumber) {
  for (const auto& p :
       std::vector<std::pair<float, float>>{{0.7f, -0.3f}, {0.2f, 0.9f}, {-1.4f, 0.6f}}) {
    const double v = Evaluate(kLibraryTess0705, 49, p.first, p.second);
    EXPECT_NE(v, std::nearbyint(v)) << "at (" << p.first << ", " << p.second << ")";
    const double w = Evaluate(kLibraryTess0707, 49, p.first, p.second);
    EXPECT_EQ(w, std::nearbyint(w)) << "TESS0707 at (" << p.first << ", " << p.second << ")";
  }
}

// Formulas 29, 59 and 60 leave the pattern blank outside a region tested after their last
// rotation. The points lie on either side of a border; a blank point gives exactly |Up| = 0.
TEST(Tess0705Library, BlankRegionsOf29And59And60) {
  struct Case {
    int n;
    float XX, YY;
    bool blank;
  };
  const Case cases[] = {
      // X^2 + Y^2 + 45 Y^2 / (1 + X^2 + Y^2) > 95 weighs Y more: blank at (0, 9.3), not at
      // (9.3, 0).
      {29, 9.3f, 0, false},
      {29, 0, 9.3f, true},
      {29, 10, 0, true},
      // X^2 + 2 Y^2 > 720 after four turns by -45 degrees, the last after the last term: the
      // region is tested on the half-turned plane, where (25, 0) lies inside and (0.5, 19.3)
      // outside. Three turns only would put it the other way round.
      {59, 25, 0, false},
      {59, 0.5f, 19.3f, true},
      // X^2 + Y^2 > 600.
      {60, 24, 0, false},
      {60, 0, 25, true},
  };
  for (const Case& c : cases) {
    const double v = Evaluate(kLibraryTess0705, c.n, c.XX, c.YY);
    if (c.blank) {
      EXPECT_EQ(v, 0) << "formula " << c.n << " at (" << c.XX << ", " << c.YY << ")";
    } else {
      EXPECT_NE(v, 0) << "formula " << c.n << " at (" << c.XX << ", " << c.YY << ")";
    }
  }
}

}  // namespace
}  // namespace tess::testing
