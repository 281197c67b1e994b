/*
 * Exercises mutation, breeding, the random generator and the grid of variants on tables built in
 * memory. Context makes the tables and Parent a variant that agrees with them; the tests hand both
 * to Mutate, Breed or VariantGrid and compare the results by value. Randomness comes from explicit
 * seeds, so a failing case can be repeated from its seed. The grid tests are sequences: Start
 * comes first, and later steps are compared with cells, parents and seeds noted before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "notation/notation.h"
#include "variants/grid.h"
#include "variants/variant.h"

namespace tess {
namespace {

// Six palettes of the table, each a ramp of its own, and patterns 0 to 10 with built-in
// formulas.
MutationContext Context() {
  MutationContext c;
  for (int p = 0; p < 6; ++p) {
    c.palettes.StrNameSps[p] = "Палитра " + std::to_string(p);
    for (int k = 0; k < kStoredColours; ++k) {
      // The remainder keeps the channels within 0 to 255: entry 10 of palette 5 has red (200 +
      // 150) % 256 = 94, green 200 - 150 + 70 = 120 and blue 160. Green starts at 50 or more, so
      // no operand is negative.
      c.palettes.Pal[p][k] = RGB((40 * p + 15 * k) % 256, (200 - 30 * p + 7 * k) % 256, (16 * k) % 256);
    }
  }
  // InxSpectrs is the last valid index and not a count, so six palettes give 5; IsTablePalette
  // compares with <= for that reason.
  c.palettes.InxSpectrs = 5;
  for (int16_t n = 0; n <= 10; ++n) {
    c.patterns.StrNameFn[n] = "Узор " + std::to_string(n);
    // The list of built-ins holds the same numbers as the table, so a change of formula from
    // pattern 4 has ten others to go to.
    c.builtIns.push_back(n);
  }
  c.patterns.InxFns = 10;
  c.formulaTexts = {"Z = X * Y", "Rotate(0, 0, 45); Z = sin(X / 3) + cos(Y / 5)"};
  return c;
}

// Gives the same scales, shift, range, T2 and palette in both forms, so that only the formula
// differs: number 101 with a text and its compiled program, or built-in 4 with neither.
Variant Parent(const MutationContext& c, bool composed = false) {
  Variant v;
  v.pattern = composed ? int16_t{101} : int16_t{4};
  v.name = "Родитель";
  if (composed) {
    v.text = "Rotate(0, 0, 30); Z = 4 * sin(X) * cos(Y * 2.5); repeat 3 times [Z = (Z mod 8)]";
    v.program = notation::Compile(v.text).program;
  }
  v.M = 3;
  v.Mz = 4;
  v.Up = 2;
  v.range = 1;
  v.T2 = 0.5f;
  // Colours, index and name must all come from the same row, otherwise the parent itself would
  // fail IsTablePalette.
  std::copy_n(c.palettes.Pal[2].begin(), kStoredColours, v.colours.begin());
  v.palette = 2;
  v.paletteName = c.palettes.StrNameSps[2];
  return v;
}

// The index is tested first, so the -1 of a blended palette never reaches Pal.
bool IsTablePalette(const MutationContext& c, const Variant& v) {
  return v.palette >= 0 && v.palette <= c.palettes.InxSpectrs &&
         std::equal(v.colours.begin(), v.colours.end(), c.palettes.Pal[v.palette].begin()) &&
         v.paletteName == c.palettes.StrNameSps[v.palette];
}

// Only the values of the kind changed: each check box locks the values of the others.
void ExpectOnly(unsigned kind, const Variant& p, const Variant& v) {
  const bool formula = kind & (kVaryNumbers | kVaryFormula);
  if (!formula) {
    EXPECT_EQ(v.pattern, p.pattern);
    EXPECT_EQ(v.text, p.text);
    EXPECT_EQ(v.name, p.name);
  }
  // The comparisons are with the whole mask, so kind must be a single kind. With two kinds joined
  // every one of these would demand an unchanged value, even for the values that may vary.
  if (kind != kVaryM) { EXPECT_EQ(v.M, p.M); }
  if (kind != kVaryMz) { EXPECT_EQ(v.Mz, p.Mz); }
  if (kind != kVaryUp) { EXPECT_EQ(v.Up, p.Up); }
  if (kind != kVaryRange) { EXPECT_EQ(v.range, p.range); }
  if (kind != kVaryT2) { EXPECT_EQ(v.T2, p.T2); }
  if (kind != kVaryPalette) {
    EXPECT_EQ(v.colours, p.colours);
    EXPECT_EQ(v.palette, p.palette);
  }
}

TEST(Mutation, EachKindChangesOnlyItsValuesAndKeepsThemInRange) {
  const MutationContext c = Context();
  for (const bool composed : {false, true}) {
    const Variant p = Parent(c, composed);
    for (const unsigned kind : {kVaryM, kVaryMz, kVaryUp, kVaryRange, kVaryT2, kVaryPalette,
                                kVaryNumbers, kVaryFormula}) {
      // A built-in parent has no text and so no numbers to vary; Mutate would return the parent
      // and the first assertion below would fail.
      if (kind == kVaryNumbers && !composed) continue;
      // Strength 0 is part of the contract: even there a mutation has to differ from its parent,
      // by a small step.
      for (const double strength : {0.0, 0.1, 0.5, 1.0}) {
        SCOPED_TRACE("kind " + std::to_string(kind) + " strength " + std::to_string(strength) +
                     (composed ? " composed" : ""));
        int blends = 0;
        for (uint64_t s = 0; s < 60; ++s) {
          VariantRng rng(s);
          const Variant v = Mutate(p, c, kind, strength, rng);
          ASSERT_FALSE(v.SameAs(p));  // a mutation always changes something
          ExpectOnly(kind, p, v);
          EXPECT_GE(v.M, kMinVariantScale);
          EXPECT_LE(v.M, kMaxVariantScale);
          EXPECT_GE(v.Mz, kMinVariantScale);
          EXPECT_LE(v.Mz, kMaxVariantScale);
          // Relative to the range: a scale by at most the factor the strength allows.
          const double leap = std::log(8.0) * strength + 0.01;
          // The logarithm treats growing and shrinking alike. At strength 0.5 the bound is about
          // 1.05, a factor of 2.86, so M = 3 stays between about 1.05 and 8.57.
          EXPECT_LE(std::fabs(std::log(v.M / p.M)), leap);
          EXPECT_LE(std::fabs(std::log(v.Mz / p.Mz)), leap);
          // The added 1 leaves room for a step at strength 0. At 0.1 the product 1.5 is cut to 1,
          // so an Up of 2 may reach 0 to 4.
          EXPECT_LE(std::abs(v.Up - p.Up), 1 + static_cast<int>(15 * strength));
          EXPECT_LE(std::fabs(v.T2 - p.T2), 8 * strength + 0.011);
          EXPECT_TRUE(std::isfinite(v.T2));
          EXPECT_GE(v.range, 0);
          EXPECT_LE(v.range, 2);
          if (kind == kVaryPalette) {
            // A negative index marks a blend, which must match no row of the table and must carry
            // the parent's name at the start of its own. Searching backwards from position 0 tests
            // just that prefix.
            if (v.palette < 0) {
              ++blends;
              EXPECT_EQ(FindPalette(c.palettes, v.colours), -1);
              EXPECT_EQ(v.paletteName.rfind(p.paletteName + " + ", 0), 0u) << v.paletteName;
            } else {
              EXPECT_TRUE(IsTablePalette(c, v));
            }
          }
          if (v.composed()) {
            // Program and text have to agree on being usable: the variant carries a compiled
            // program, and its text compiles again by itself.
            ASSERT_TRUE(v.program) << v.text;
            EXPECT_TRUE(notation::Compile(v.text).program);
          }
          if (kind == kVaryNumbers) {
            // The same formula with other numbers: the text outside them is the parent's.
            auto skeleton = [](const std::string& t) {
              // Digits and points become '#', and each run shrinks to one, so 2.5 and 10.25 both
              // leave "#" and a number may change its length. Digits in names are replaced too, on
              // both sides alike.
              std::string out;
              for (const char ch : t) out += (ch >= '0' && ch <= '9') || ch == '.' ? '#' : ch;
              std::string squeezed;
              for (const char ch : out)
                if (ch != '#' || squeezed.empty() || squeezed.back() != '#') squeezed += ch;
              return squeezed;
            };
            EXPECT_EQ(skeleton(v.text), skeleton(p.text)) << v.text;
          }
          if (kind == kVaryFormula) {
            // A composed parent keeps its number 101 and gets another text, while a built-in one
            // moves to another number of the table and takes that pattern's name.
            if (composed) {
              EXPECT_NE(v.text, p.text);
              EXPECT_EQ(v.pattern, p.pattern);
            } else {
              EXPECT_NE(v.pattern, p.pattern);
              EXPECT_LE(v.pattern, 10);
              EXPECT_EQ(v.name, c.patterns.StrNameFn[v.pattern]);
            }
          }
        }
        // Whether a single seed blends is chance, so the count is taken over all 60 seeds;
        // strength 0 need not blend.
        if (kind == kVaryPalette && strength > 0) { EXPECT_GT(blends, 0); }
      }
    }
  }
}

TEST(Mutation, ScalesAtTheirLimitsStayThereAndNothingToChangeGivesTheParent) {
  MutationContext c = Context();
  Variant p = Parent(c);
  for (const float edge : {kMinVariantScale, kMaxVariantScale}) {
    // Both scales start on the limit itself, where a full-strength step outwards has to be held
    // back.
    p.M = p.Mz = edge;
    for (uint64_t s = 0; s < 100; ++s) {
      VariantRng rng(s);
      const Variant v = Mutate(p, c, kVaryM | kVaryMz, 1.0, rng);
      EXPECT_GE(v.M, kMinVariantScale);
      EXPECT_LE(v.Mz, kMaxVariantScale);
      EXPECT_GT(v.M, 0);
    }
  }
  // A palette with no other in the table, a built-in with no numbers in its text, a foreign
  // formula where there is none: no kind can change.
  c.palettes.InxSpectrs = 0;
  // With the parent's own pattern as the only built-in, there is no other formula to switch to.
  c.builtIns = {p.pattern};
  VariantRng rng(7);
  EXPECT_TRUE(Mutate(p, c, kVaryPalette | kVaryNumbers | kVaryFormula, 1.0, rng).SameAs(p));
  // An empty mask asks for no kind of change, so the parent comes back here too.
  EXPECT_TRUE(Mutate(p, c, 0, 1.0, rng).SameAs(p));
}

TEST(Mutation, NumbersOfAFormulaTextAreFoundOutsideNames) {
  // The digits of T0 and X2 belong to names and are skipped, and the dots between 1 and 5 are not
  // read as a decimal point.
  const std::string text = "Z = T0 * 2.5 + X2; for I = 0, 1, ..., 5 [Z = Z + 12]";
  std::vector<std::string> found;
  for (const NumberInText& n : NumbersIn(text)) found.push_back(text.substr(n.at, n.length));
  EXPECT_EQ(found, (std::vector<std::string>{"2.5", "0", "1", "5", "12"}));
}

TEST(Breeding, TakesEachValueFromAParent) {
  const MutationContext c = Context();
  Variant a = Parent(c, true), b = Parent(c);
  // Each value of b is set apart from a's, for example M 7 against 3, so a child's value shows
  // which parent it came from.
  b.M = 7;
  b.Mz = 0.5f;
  b.Up = -3;
  b.range = 2;
  b.T2 = 4;
  std::copy_n(c.palettes.Pal[4].begin(), kStoredColours, b.colours.begin());
  b.palette = 4;
  b.paletteName = c.palettes.StrNameSps[4];
  std::set<std::string> seen;
  const auto blend = BlendPalettes(a.colours, b.colours, 0.5);
  for (uint64_t s = 0; s < 200; ++s) {
    VariantRng rng(s);
    const Variant v = Breed(a, b, rng);
    // Checks that the value is one of the two parents' and notes the source, such as "Ma" or "Mb",
    // for the count at the end.
    const auto from = [&](const char* what, auto va, auto vb, auto vv) {
      EXPECT_TRUE(vv == va || vv == vb) << what;
      seen.insert(std::string(what) + (vv == va ? "a" : "b"));
    };
    from("formula", a.pattern, b.pattern, v.pattern);
    // Text goes with the pattern number: a child with the number of one parent and the text of the
    // other would be a broken formula.
    EXPECT_EQ(v.text, v.pattern == a.pattern ? a.text : b.text);
    EXPECT_EQ(v.composed(), v.program != nullptr);
    from("M", a.M, b.M, v.M);
    from("Mz", a.Mz, b.Mz, v.Mz);
    from("Up", a.Up, b.Up, v.Up);
    from("range", a.range, b.range, v.range);
    from("T2", a.T2, b.T2, v.T2);
    // A blend equals neither parent, so it is recognised by its exact colours and must have no
    // table index.
    if (v.colours == blend) {
      seen.insert("blend");
      EXPECT_EQ(v.palette, -1);
    } else {
      from("palette", a.palette, b.palette, v.palette);
      EXPECT_EQ(v.colours, v.palette == a.palette ? a.colours : b.colours);
    }
  }
  // Every value came from each parent now and then, and the palette was blended.
  EXPECT_EQ(seen.size(), 15u);
}

TEST(Generator, IsTheSameEverywhere) {
  // SplitMix64's first number from 0: a change of the generator would change every grid.
  VariantRng rng(0);
  EXPECT_EQ(rng.Next(), 0xE220A8397B1DCDAFull);
  VariantRng r(42);
  // Both draws are half-open: 1 is excluded from Uniform, and Below(3) gives 0, 1 or 2.
  for (int k = 0; k < 1000; ++k) {
    const double u = r.Uniform();
    ASSERT_TRUE(u >= 0 && u < 1);
    const int b = r.Below(3);
    ASSERT_TRUE(b >= 0 && b < 3);
  }
}

// The counts are compared first, so that b is not read past its cells; seed and history play no
// part.
bool SameGrid(const VariantGrid& a, const VariantGrid& b) {
  if (a.cellCount() != b.cellCount()) return false;
  for (int k = 0; k < a.cellCount(); ++k)
    if (!a.cell(k).SameAs(b.cell(k))) return false;
  return true;
}

TEST(Grid, TheSameSeedAndParentGiveTheSameGrid) {
  const MutationContext c = Context();
  VariantGrid a(c), b(c);
  a.Start(Parent(c), 1234);
  b.Start(Parent(c), 1234);
  EXPECT_TRUE(SameGrid(a, b));
  EXPECT_TRUE(a.cell(a.centre()).SameAs(Parent(c)));
  for (int k = 0; k < a.cellCount(); ++k) {
    if (k != a.centre()) { EXPECT_FALSE(a.cell(k).SameAs(Parent(c))) << k; }
  }
  // Going to another seed and back must restore the grid, so cells depend on the seed and not on
  // how many were drawn before.
  b.SetSeed(1235);
  EXPECT_FALSE(SameGrid(a, b));
  b.SetSeed(1234);
  EXPECT_TRUE(SameGrid(a, b));
  // The choices that follow are drawn from the seed too.
  a.Choose(2);
  b.Choose(2);
  EXPECT_EQ(a.seed(), b.seed());
  EXPECT_TRUE(SameGrid(a, b));
  a.Breed(0, 8);
  b.Breed(0, 8);
  EXPECT_TRUE(SameGrid(a, b));
  // Every size has its centre.
  for (int n : {2, 3, 4, 5}) {
    a.SetSize(n);
    EXPECT_EQ(a.cellCount(), n * n);
    EXPECT_TRUE(a.cell(a.centre()).SameAs(a.parent()));
  }
  // A size above the largest is brought down to 5 and not refused.
  a.SetSize(9);
  EXPECT_EQ(a.size(), 5);
}

TEST(Grid, LockedCellsStayThroughNewGrids) {
  const MutationContext c = Context();
  VariantGrid g(c);
  g.Start(Parent(c), 99);
  g.SetLocked(0, true);
  g.SetLocked(g.centre(), true);  // the parent's cell takes no lock
  EXPECT_FALSE(g.locked(g.centre()));
  // Copies, because the next Choose makes the cells anew.
  const Variant kept = g.cell(0);
  const Variant other = g.cell(1);
  g.Choose(8);
  EXPECT_TRUE(g.cell(0).SameAs(kept));
  EXPECT_FALSE(g.fresh()[0]);
  EXPECT_TRUE(g.fresh()[1]);
  EXPECT_FALSE(g.cell(1).SameAs(other));
  g.SetStrength(1);
  g.SetWhat(kVaryPalette);
  g.SetSeed(5);
  EXPECT_TRUE(g.cell(0).SameAs(kept));
  // A lock leaves the other cells as the seed makes them.
  VariantGrid free(c);
  // This grid reaches the same parent, kinds, strength and seed by another order of calls and
  // without a lock. The comparison leaves out cell 0, the locked one.
  free.Start(g.parent(), 5);
  free.SetWhat(kVaryPalette);
  free.SetStrength(1);
  free.SetSeed(5);
  for (int k = 1; k < g.cellCount(); ++k) EXPECT_TRUE(g.cell(k).SameAs(free.cell(k))) << k;
  // To another size the locked cells go along, in order.
  g.SetSize(5);
  EXPECT_TRUE(g.cell(0).SameAs(kept));
  EXPECT_TRUE(g.locked(0));
  g.SetSize(2);
  EXPECT_TRUE(g.locked(1));  // 0 is the centre of 2 x 2
  EXPECT_TRUE(g.cell(1).SameAs(kept));
  // Unlocking lets the next new grid replace the cell.
  g.SetLocked(1, false);
  g.SetSeed(6);
  EXPECT_FALSE(g.cell(1).SameAs(kept));
}

TEST(Grid, BackAndForwardGoThroughTheParentsChosen) {
  const MutationContext c = Context();
  VariantGrid g(c);
  g.Start(Parent(c), 7);
  EXPECT_FALSE(g.canGoBack());
  // Entry 0 is the start, and each choice adds one: four parents in the end, with index 3 the
  // current one, so the way back begins at 2.
  std::vector<Variant> parents{g.parent()};
  std::vector<uint32_t> seeds{g.seed()};
  for (int k : {0, 5, 3}) {
    const Variant chosen = g.cell(k);
    g.Choose(k);
    EXPECT_TRUE(g.parent().SameAs(chosen));
    EXPECT_TRUE(g.cell(g.centre()).SameAs(chosen));
    parents.push_back(g.parent());
    seeds.push_back(g.seed());
  }
  // Built from nothing but the parent and seed noted after the first choice, to show that these
  // two restore a grid.
  VariantGrid again(c);
  again.Start(parents[1], seeds[1]);
  for (int step = 2; step >= 0; --step) {
    ASSERT_TRUE(g.Back());
    EXPECT_TRUE(g.parent().SameAs(parents[static_cast<size_t>(step)]));
    EXPECT_EQ(g.seed(), seeds[static_cast<size_t>(step)]);
    if (step == 1) {
      EXPECT_TRUE(SameGrid(g, again));  // the very grid it was
    }
  }
  EXPECT_FALSE(g.Back());
  ASSERT_TRUE(g.Forward());
  EXPECT_TRUE(g.parent().SameAs(parents[1]));
  // Places count from 1: after going back to the start, one step forward stands on the second.
  EXPECT_EQ(g.historyPlace(), 2);
  // A choice from the middle drops the parents after it.
  g.Choose(1);
  // Choosing from place 2 keeps two parents and appends one, hence a length of 3.
  EXPECT_FALSE(g.canGoForward());
  EXPECT_EQ(g.historyLength(), 3);

  // At least a hundred steps back.
  for (int k = 0; k < 300; ++k) g.Choose(k % g.cellCount());
  int back = 0;
  while (g.Back()) ++back;
  // The current parent takes up one place of the full history, so there is one step fewer than
  // places.
  EXPECT_EQ(back, VariantGrid::kHistoryLength - 1);
  EXPECT_GE(back, 100);
}

}  // namespace
}  // namespace tess
