// The TESS0705 library: every reference value of its formula table, the formulas it takes
// unchanged from TESS0707, and the places where its formulas behave unlike the neighbours'.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "formulas/pattern.h"
#include "tests/formulas/reference_rows.h"

namespace tess::testing {

namespace {

TEST(Tess0705Library, ReproducesEveryReferenceValue) {
  ExpectReferenceValues(kLibraryTess0705, kTess0705OwnRows);
  ExpectReferenceValues(kLibraryTess0705, kTess0705SharedRows);
}

// A shared formula is the TESS0707 function itself, not a copy that could drift; every
// other entry is a function of its own.
TEST(Tess0705Library, SharesExactlyTheListedFormulasWithTess0707) {
  std::vector<bool> isShared(kFormulaCount, false);
  for (int n : kTess0705SharedFormulas) isShared[n] = true;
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
