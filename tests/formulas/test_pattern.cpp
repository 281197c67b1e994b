// The frame of the pattern function: preamble, scales, result, Rotate, the arithmetic
// rules, failures and the state that crosses from one call to the next.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formulas/arith.h"
#include "formulas/pattern.h"
#include "formulas/tess0707.h"

namespace tess {
namespace {

struct Fixture {
  PatternTable table;
  PatternFunction pf{kLibraryTess0707, table};
  Fixture() {
    for (int i = 0; i < kTableSlots; ++i) {
      table.M[i] = 1;
      table.Mz[i] = 1;
      table.Up[i] = 0;
    }
  }
  double Z(float XX, float YY, int n) {
    double z = -1;
    EXPECT_TRUE(pf.Z(XX, YY, static_cast<int16_t>(n), z)) << "pattern " << n;
    return z;
  }
};

TEST(PatternFunction, ScaleAndShiftOfFormulaZero) {
  Fixture f;
  EXPECT_EQ(f.Z(0, 0, 0), 16);
  f.table.Up[0] = -20;
  EXPECT_EQ(f.Z(0, 0, 0), 4);
  f.table.Mz[0] = 2;
  f.table.Up[0] = 3;
  EXPECT_EQ(f.Z(0, 0, 0), 35);
}

TEST(PatternFunction, ScaleEntersYTogetherWithAspect) {
  Fixture f;
  f.table.M[0] = 2;
  f.pf.Aspect = 0.75f;
  EXPECT_NEAR(f.Z(0, 1, 0), 16 * std::cos(1.5), 1e-12);
  EXPECT_EQ(f.pf.state.w.Y, 1.5f);
}

TEST(PatternFunction, ResultIsNeverNegative) {
  // Formula 5 gives a raw -5 at (1.1, -0.4): -12.77 rounds to -13, and -13 mod 8 = -5.
  Fixture f;
  EXPECT_EQ(f.Z(1.1f, -0.4f, 5), 5);
  f.table.Up[5] = 5;
  EXPECT_EQ(f.Z(1.1f, -0.4f, 5), 0);
}

TEST(PatternFunction, NumbersAboveTheLibraryUseTheDefaultFormula) {
  Fixture f;
  const double z54 = f.Z(1, 2, 54);
  EXPECT_NEAR(z54, 0.0909, 5e-5);
  for (int n : {101, 125, 150}) EXPECT_EQ(f.Z(1, 2, n), z54) << n;
}

TEST(PatternFunction, NumbersOutsideTheTableFail) {
  Fixture f;
  double z = 7;
  for (int n : {-1, 151, 32767, -32768}) {
    EXPECT_FALSE(f.pf.Z(0.5f, 0.5f, static_cast<int16_t>(n), z)) << n;
    EXPECT_EQ(z, 7);
  }
}

TEST(Rotate, QuarterTurnWithThePrintedPi) {
  WorkVars w;
  w.X = 1;
  w.Y = 0;
  ASSERT_TRUE(Rotate(w, 0, 0, 90));
  const double T = static_cast<float>(90.0 / 180 * 3.14159);
  EXPECT_EQ(T, 1.5707950592041016);
  EXPECT_NEAR(w.X, 0.0000012676, 1e-10);
  EXPECT_EQ(w.Y, 1.0f);
  EXPECT_EQ(w.T0, w.X);
}

TEST(Rotate, LeavesThePointRelativeToTheCentre) {
  WorkVars w;
  w.X = 300;
  w.Y = 400;
  ASSERT_TRUE(Rotate(w, 300, 400, 37));
  EXPECT_EQ(w.X, 0);
  EXPECT_EQ(w.Y, 0);
}

TEST(Arithmetic, ModRoundsHalfToEvenThenTruncates) {
  struct Case {
    double a;
    int n;
    double expected;
  };
  for (const Case& c : {Case{-17.3, 16, -1}, Case{2.5, 16, 2}, Case{3.5, 16, 4}, Case{15.6, 16, 0},
                        Case{-12.77, 8, -5}, Case{-0.5, 2, 0}, Case{127.5, 128, 0},
                        Case{2147483647.0, 2, 1}, Case{-2147483648.0, 128, 0}}) {
    EXPECT_EQ(arith::Mod(c.a, c.n), c.expected) << c.a << " mod " << c.n;
  }
  for (double bad : {2147483647.5 + 1, -2147483649.0, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(arith::Mod(bad, 16))) << bad;
  }
}

TEST(Arithmetic, StoresAreThirtyTwoBitAndFailBeyondTheRange) {
  float v = 5;
  EXPECT_TRUE(arith::Store(v, 0.1));
  EXPECT_EQ(v, 0.1f);
  EXPECT_TRUE(arith::Store(v, 3.4028234e38));
  EXPECT_EQ(v, std::numeric_limits<float>::max());
  for (double bad : {1e39, -1e300, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
    v = 5;
    EXPECT_FALSE(arith::Store(v, bad)) << bad;
    EXPECT_EQ(v, 5);
  }
}

TEST(Arithmetic, ComparisonsReduceTheComputedSideTo32Bits) {
  // 3.2 as a 32-bit float is 3.2000000477; a computed 3.20000001 reduces to 3.2f.
  EXPECT_FALSE(arith::Lt(3.20000001, 3.2));
  EXPECT_TRUE(3.2 < 3.20000001);
  EXPECT_TRUE(arith::Gt(1e300, 95));  // beyond the float range compares as infinity
}

TEST(PatternFunction, AFailureEndsTheEvaluationWithTheVariablesAsFarAsTheyGot) {
  // Formula 3 starts with Rotate(0, 0, 45): at X = Y = 3e38 the new T0 is stored, but the
  // new Y, about 4.2e38, is beyond the float range; X and Y keep their preamble values.
  Fixture f;
  f.table.M[3] = 3e38f;
  double z = 9;
  EXPECT_FALSE(f.pf.Z(1, 1, 3, z));
  EXPECT_EQ(z, 9);
  EXPECT_NE(f.pf.state.w.T0, 0);
  EXPECT_EQ(f.pf.state.w.X, 3e38f);
  EXPECT_EQ(f.pf.state.w.Y, 3e38f);
  // A preamble beyond the float range fails before any formula runs.
  f.table.M[0] = 3e38f;
  EXPECT_FALSE(f.pf.Z(10, 0, 0, z));
}

TEST(PatternFunction, FailuresOfTheFormulaOperations) {
  struct Case {
    const char* what;
    Formula formula;
    float X, Y;
  };
  auto sqrtOfNegative = [](FormulaState& s, double& z) {
    VARS;
    SETZ(arith::Sqrt(X - 2));
    return true;
  };
  auto divideByZero = [](FormulaState& s, double& z) {
    VARS;
    SETZ(arith::Div(1, X - Y));
    return true;
  };
  auto expOverflow = [](FormulaState& s, double& z) {
    VARS;
    SETZ(arith::Exp(X * 1000));
    return true;
  };
  auto fractionalPowerOfNegative = [](FormulaState& s, double& z) {
    VARS;
    SETZ(arith::Pow(X - 2, 1.0 / 3));
    return true;
  };
  for (const Case& c : {Case{"sqrt", +sqrtOfNegative, 1, 0}, Case{"div", +divideByZero, 1, 1},
                        Case{"exp", +expOverflow, 0.71f, 0},
                        Case{"pow", +fractionalPowerOfNegative, 1, 0}}) {
    FormulaState s;
    s.w.X = c.X;
    s.w.Y = c.Y;
    double z = 0;
    EXPECT_FALSE(c.formula(s, z)) << c.what;
  }
}

TEST(PatternFunction, GuardedDivisionsTakeTheirSpecialBranches) {
  Fixture f;
  EXPECT_EQ(f.Z(0, 0.5f, 12), 0);  // X = 0: the first branch gives (sin(0) * ...)^2 = 0
  EXPECT_EQ(f.Z(0.5f, 0, 12), 0);
  EXPECT_NEAR(f.Z(0, 0, 38), 1.5707951, 1e-7);
}

TEST(PatternFunction, RegionCutsGiveTheShift) {
  Fixture f;
  for (int n : {15, 25, 29, 59, 60}) f.table.Up[n] = 3;
  EXPECT_EQ(f.Z(0.5f, 0.5f, 15), 3);  // X^2 + Y^2 < 3.2
  EXPECT_EQ(f.Z(4, 0, 25), 3);        // X^2 + Y^2 > 15
  EXPECT_EQ(f.Z(10, 0, 29), 3);
  EXPECT_EQ(f.Z(30, 0, 59), 3);
  EXPECT_EQ(f.Z(25, 0, 60), 3);
}

TEST(PatternFunction, Formula58IsDampedAwayFromTheCentre) {
  Fixture f;
  // The damping factor exp(-(X^2 + Y^2) / 100) takes a far point close to 0.
  EXPECT_LT(f.Z(40, 40, 58), 1e-6);
}

TEST(PatternFunction, Formula43ReadsTheT2LeftByEarlierFormulas) {
  Fixture f;
  EXPECT_NEAR(f.Z(0.5f, 0.5f, 43), 0.5231, 5e-5);
  f.pf.state.w.T2 = 1.5707963f;
  EXPECT_NEAR(f.Z(0.5f, 0.5f, 43), 2.4769, 5e-5);
  EXPECT_EQ(f.pf.state.w.T2, 1.5707963f);  // formula 43 leaves T2 alone
  // Formula 1 sets T2; pattern 43 then depends on it.
  f.Z(0.7f, -0.3f, 1);
  const float t2 = f.pf.state.w.T2;
  EXPECT_NE(t2, 1.5707963f);
  const double after1 = f.Z(0.5f, 0.5f, 43);
  // The raw value there is -0.5231 + 3 sin(T2): each of the three terms adds sin(T2).
  EXPECT_NEAR(after1, std::fabs(-0.5231 + 3 * std::sin(static_cast<double>(t2))), 1e-4);
}

TEST(PatternFunction, Formula21LetsEventsRunBeforeItsLastStep) {
  Fixture f;
  int calls = 0;
  f.pf.state.yield = {[](void* c) { ++*static_cast<int*>(c); }, &calls};
  const double z = f.Z(0.7f, -0.3f, 21);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(z, 2);
  f.Z(0.7f, -0.3f, 20);
  EXPECT_EQ(calls, 1);
}

TEST(PatternFunction, ScalesAreReadOnEveryCall) {
  Fixture f;
  const double before = f.Z(0.3f, 0.2f, 32);
  f.table.M[32] = 2;
  EXPECT_NE(f.Z(0.3f, 0.2f, 32), before);
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

TEST(Arithmetic, RoundHalfEvenAgreesWithTheLibrary) {
  for (double v : {0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 0.49999999999999994, 4503599627370495.5,
                   4503599627370497.0, -7.3, 1e300, -0.0, 2147483647.5, 1e-300}) {
    EXPECT_EQ(arith::RoundHalfEven(v), std::nearbyint(v)) << v;
    EXPECT_EQ(std::signbit(arith::RoundHalfEven(v)), std::signbit(std::nearbyint(v))) << v;
  }
  EXPECT_TRUE(std::isnan(arith::RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace tess
