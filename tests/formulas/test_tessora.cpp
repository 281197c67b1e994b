// The base edition's library: every reference value, its seven formulas of its own, and the
// rest taken from TESS0705 function for function.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "formulas/pattern.h"
#include "tests/formulas/reference_rows.h"

namespace tess::testing {

namespace {

const std::vector<int> kTessoraOwn = {0, 5, 20, 29, 50, 59, 60};

bool IsTessoraOwn(int n) {
  for (int own : kTessoraOwn) {
    if (own == n) return true;
  }
  return false;
}

// Every other formula gives the values printed for it in the TESS0705 table or, where
// TESS0705 shares it, in the TESS0707 table.
std::vector<ReferenceRow> InheritedRows() {
  std::vector<ReferenceRow> rows;
  for (const auto* table : {&kTess0705OwnRows, &kTess0705SharedRows}) {
    for (const ReferenceRow& r : *table) {
      if (!IsTessoraOwn(r.n)) rows.push_back(r);
    }
  }
  return rows;
}

TEST(TessoraLibrary, ReproducesEveryReferenceValue) {
  ExpectReferenceValues(kLibraryTessora, kTessoraOwnRows);
  ExpectReferenceValues(kLibraryTessora, InheritedRows());
}

// Apart from its seven formulas the library is TESS0705's, entry for entry, and so shares
// TESS0707's functions wherever TESS0705 does.
TEST(TessoraLibrary, TakesEveryOtherFormulaFromTess0705) {
  for (int n = 0; n < kFormulaCount; ++n) {
    ASSERT_NE(kLibraryTessora.formula[n], nullptr) << "formula " << n;
    if (IsTessoraOwn(n)) {
      EXPECT_NE(kLibraryTessora.formula[n], kLibraryTess0705.formula[n]) << "formula " << n;
      EXPECT_NE(kLibraryTessora.formula[n], kLibraryTess0707.formula[n]) << "formula " << n;
    } else {
      EXPECT_EQ(kLibraryTessora.formula[n], kLibraryTess0705.formula[n]) << "formula " << n;
    }
  }
}

TEST(TessoraLibrary, Formula0IsZeroAtTheOrigin) {
  EXPECT_EQ(Evaluate(kLibraryTessora, 0, 0, 0), 0);  // 15 sin(Y), where the others have 16
}

// Formula 43 adds sin(T2) in each of its three terms; here T2 comes from the base edition's
// own formula 20.
TEST(TessoraLibrary, Formula43AddsSinOfTheT2LeftByAnEarlierFormulaThreeTimes) {
  PatternTable table;
  for (int n : {20, 43}) {
    table.M[n] = 1;
    table.Mz[n] = 1;
  }
  table.Up[43] = 100;  // keeps |raw + Up| = raw + Up, so the raw value shows with its sign
  PatternFunction pf(kLibraryTessora, table);
  double result = 0;

  ASSERT_TRUE(pf.Z(1.9f, 1.3f, 43, result));
  const double rawWithoutT2 = result - 100;

  ASSERT_TRUE(pf.Z(-1.4f, 0.6f, 20, result));
  const float t2 = pf.state.w.T2;
  ASSERT_GT(std::fabs(t2), 0.5f);

  ASSERT_TRUE(pf.Z(1.9f, 1.3f, 43, result));
  EXPECT_NEAR(result - 100, rawWithoutT2 + 3 * std::sin(static_cast<double>(t2)), 1e-12);
  EXPECT_EQ(pf.state.w.T2, t2);
}

// The base edition's formulas 29, 59 and 60 have no blank region: far out, where TESS0705
// leaves its versions blank, they still draw.
TEST(TessoraLibrary, Formulas29And59And60DrawFarFromTheCentre) {
  struct Case {
    int n;
    float XX, YY;
  };
  const Case cases[] = {{29, 0, 9.3f}, {29, 10, 0}, {59, 0.5f, 19.3f}, {60, 0, 25}, {60, 30, 0}};
  for (const Case& c : cases) {
    EXPECT_NE(Evaluate(kLibraryTessora, c.n, c.XX, c.YY), 0)
        << "formula " << c.n << " at (" << c.XX << ", " << c.YY << ")";
  }
}

}  // namespace
}  // namespace tess::testing
