// Pattern numbers 101 to 150 run a compiled formula when given one, and the default formula
// otherwise; one program serves pattern functions on several threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "formulas/pattern.h"
#include "notation/notation.h"

namespace tess {
namespace {

// A compile error is reported with EXPECT because ASSERT can't be used in a function that returns
// a value. The null program is then still handed back to the caller.
std::shared_ptr<const notation::Program> Compiled(const char* text) {
  notation::CompileResult r = notation::Compile(text);
  EXPECT_TRUE(r.program) << r.error.Text();
  return r.program;
}

// With M and Mz at 1 and Up left as the table sets it, a formula's positive value comes out of Z
// unscaled, so tests can compare it with plain numbers.
struct Scene {
  PatternTable table;
  Scene() {
    table.M.fill(1);
    table.Mz.fill(1);
  }
};

// The default point (1, 2) has different X and Y, so a formula that mixed them up would give
// another value. The -1 start shows through if Z fails without writing a result.
double ZOf(PatternFunction& pf, int n, float XX = 1, float YY = 2) {
  double z = -1;
  EXPECT_TRUE(pf.Z(XX, YY, static_cast<int16_t>(n), z)) << "pattern " << n;
  return z;
}

TEST(UserFormulas, ReplaceTheDefaultFormulaOnlyInTheirOwnSlot) {
  Scene scene;
  PatternFunction pf(kLibraryTess0707, scene.table);
  const auto program = Compiled("Z = X + 100 * Y");
  // Pattern 54 supplies the value expected of the default formula. Slot 121, which is never given
  // a program, and slot 120 once cleared must both match it.
  const double byDefault = ZOf(pf, 54);
  EXPECT_FALSE(pf.UserFormula(120));
  ASSERT_TRUE(pf.SetUserFormula(120, program->Ref()));
  EXPECT_TRUE(pf.UserFormula(120));
  // 1 + 100 * 2 = 201.
  EXPECT_EQ(ZOf(pf, 120), 201);
  EXPECT_EQ(ZOf(pf, 121), byDefault);
  EXPECT_EQ(ZOf(pf, 54), byDefault);

  const PatternFunction copy = pf;  // as a painter on another thread would take it
  EXPECT_TRUE(copy.UserFormula(120));

  pf.ClearUserFormula(120);
  EXPECT_EQ(ZOf(pf, 120), byDefault);
}

TEST(UserFormulas, TheLibraryAndNumbersOutsideTheTableKeepTheirFormulas) {
  Scene scene;
  PatternFunction pf(kLibraryTess0707, scene.table);
  const auto program = Compiled("Z = 7");
  const double builtIn = ZOf(pf, 100);
  // 100 is the last library number and 151 the first past the table, so these sit just outside the
  // accepted range, whose two ends, 101 and 150, are set below.
  for (int n : {-1, 0, 100, 151}) {
    EXPECT_FALSE(pf.SetUserFormula(static_cast<int16_t>(n), program->Ref())) << n;
  }
  EXPECT_EQ(ZOf(pf, 100), builtIn);
  EXPECT_TRUE(pf.SetUserFormula(101, program->Ref()));
  EXPECT_TRUE(pf.SetUserFormula(150, program->Ref()));
  EXPECT_EQ(ZOf(pf, 101), 7);
  EXPECT_EQ(ZOf(pf, 150), 7);
}

TEST(UserFormulas, AFailureOfTheProgramIsAFailedPoint) {
  Scene scene;
  scene.table.Up[130] = 3;
  PatternFunction pf(kLibraryTess0707, scene.table);
  const auto program = Compiled("Z = 1 / X");
  pf.SetUserFormula(130, program->Ref());
  double z = -1;
  // Division by zero makes the program fail, and Z must then return false and leave the caller's
  // value alone.
  EXPECT_FALSE(pf.Z(0, 1, 130, z));
  EXPECT_EQ(z, -1);
  EXPECT_TRUE(pf.Z(0.5f, 1, 130, z));
  EXPECT_EQ(z, 5);  // |1 * 2 + 3|
}

TEST(UserFormulas, OneProgramServesSeveralThreads) {
  const auto program = Compiled(
      "Rotate(0, 0, 30); Z = 0; repeat 5 times [T1 = sin(X) * cos(Y); Z = Z + T1; "
      "Rotate(0, 0, 72)]");
  Scene scene;
  scene.table.M[140] = 7;
  // Each sweep builds its own PatternFunction, so its working variables are private. The threads
  // share only the program and the scene's table, which is filled before they start.
  auto sweep = [&](std::vector<double>& out) {
    PatternFunction pf(kLibraryTess0707, scene.table);
    pf.SetUserFormula(140, program->Ref());
    for (int i = 0; i < 200; ++i) {
      double z = 0;
      pf.Z(static_cast<float>(i % 20) / 10, static_cast<float>(i / 20) / 10, 140, z);
      out.push_back(z);
    }
  };
  std::vector<double> alone;
  sweep(alone);
  // The vector gets its full size before any thread starts, since each thread holds a reference to
  // its element.
  std::vector<std::vector<double>> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back(sweep, std::ref(r));
  for (auto& t : threads) t.join();
  // Results are compared exactly, with no tolerance, against the sweep that ran alone.
  for (const auto& r : results) EXPECT_EQ(r, alone);
}

TEST(FormulaLists, ReadNumberedLinesAndSkipEverythingElse) {
  const auto list = notation::ParseFormulaList(
      "# a comment\r\n\r\n0\tZ = 1\r\nno tab here\n7\tZ = X; Z = Z + 1\nx7\tZ = 2\nother\tZ = Y");
  // Of the seven lines three count: the comment, the blank line, the line without a tab and the
  // label "x7" are dropped without an error. The label "other" becomes the default formula's
  // number.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (std::pair<int, std::string>{0, "Z = 1"}));
  EXPECT_EQ(list[1], (std::pair<int, std::string>{7, "Z = X; Z = Z + 1"}));
  EXPECT_EQ(list[2], (std::pair<int, std::string>{notation::kDefaultFormulaNumber, "Z = Y"}));
  EXPECT_TRUE(notation::BuiltInFormulaTexts("TESS0808").empty());
}

}  // namespace
}  // namespace tess
