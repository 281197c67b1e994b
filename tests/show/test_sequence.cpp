#include "show/sequence.h"

#include <gtest/gtest.h>

#include <set>

namespace tess::show {
namespace {

struct Tables {
  PatternTable patterns;
  PaletteTable palettes;
  Tables(int lastPattern, int lastPalette) {
    patterns.InxFns = static_cast<int16_t>(lastPattern);
    palettes.InxSpectrs = static_cast<int16_t>(lastPalette);
    for (int i = 0; i <= lastPattern; ++i) {
      patterns.StrNameFn[i] = "Узор " + std::to_string(i);
      patterns.Spectr[i] = static_cast<int16_t>((i * 2) % (lastPalette + 1));
    }
    for (int i = 0; i <= lastPalette; ++i) palettes.StrNameSps[i] = "Палитра " + std::to_string(i);
  }
};

std::vector<ShowPicture> Shown(ShowSequence& q, int n) {
  std::vector<ShowPicture> out{q.Current()[0]};
  while (static_cast<int>(out.size()) < n) out.push_back(q.Forward()[0]);
  return out;
}

// The orders of a one-cell Non-Stop slide: patterns step past the end to 1 (pattern 0 only
// where the show starts), each in its own palette; palettes step on while the pattern stays.
TEST(ShowSequence, InOrder) {
  const Tables t(4, 3);
  struct Case {
    const char* name;
    ShowStart start;
    std::vector<ShowPicture> expected;
  } cases[] = {
      {"patterns", {ShowOrder::Patterns, 2, 1},
       {{2, 0}, {3, 2}, {4, 0}, {1, 2}, {2, 0}, {3, 2}}},
      {"patterns from 0", {ShowOrder::Patterns, 0, 3}, {{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}, {1, 2}}},
      {"palettes", {ShowOrder::Palettes, 2, 1}, {{2, 1}, {2, 2}, {2, 3}, {2, 1}, {2, 2}, {2, 3}}},
      {"palettes after an edit", {ShowOrder::Palettes, 2, 1, 0, 0, true},
       {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 1}, {2, 2}}},
      {"palettes after an edit from 0", {ShowOrder::Palettes, 2, 0, 0, 0, true},
       {{2, 3}, {2, 1}, {2, 2}, {2, 3}, {2, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    ShowSequence q(t.patterns, t.palettes, c.start, 1);
    EXPECT_EQ(Shown(q, 6), c.expected) << c.name;
  }
}

// A pattern slide gives each new pattern its own palette, whatever jump the palette made;
// only a pattern shown again right after itself keeps a random palette, which then becomes
// its own. Patterns and palettes stay in their tables.
TEST(ShowSequence, AtRandom) {
  const Tables t(100, 20);
  ShowStart start{ShowOrder::Patterns, 7, 5, 1, 1};
  ShowSequence q(t.patterns, t.palettes, start, 42);
  std::array<int16_t, kTableSlots> own = t.patterns.Spectr;
  std::set<int> seen;
  ShowPicture before{-1, -1};
  int repeats = 0;
  for (int k = 0; k < 3000; ++k) {
    const ShowPicture p = k == 0 ? q.Current()[0] : q.Forward()[0];
    ASSERT_GE(p.InxFn, k == 0 ? 0 : 1);
    ASSERT_LE(p.InxFn, 100);
    ASSERT_GE(p.InxSpectr, 0);
    ASSERT_LE(p.InxSpectr, 20);
    if (k == 0 || p.InxFn == before.InxFn) {
      own[p.InxFn] = p.InxSpectr;
      repeats += k > 0;
    } else {
      ASSERT_EQ(p.InxSpectr, own[p.InxFn]) << "picture " << k;
    }
    seen.insert(p.InxFn);
    before = p;
  }
  EXPECT_GT(repeats, 0);
  EXPECT_GT(seen.size(), 95u);
  EXPECT_EQ(q.patterns().Spectr[7], own[7]);  // the copy holds what the slides gave
  EXPECT_EQ(t.patterns.Spectr[7], 14);        // the tables stay as they were

  ShowSequence palettes(t.patterns, t.palettes, {ShowOrder::Palettes, 7, 5, 0, 1}, 42);
  std::set<int> shades;
  for (int k = 0; k < 500; ++k) {
    const ShowPicture p = palettes.Forward()[0];
    ASSERT_EQ(p.InxFn, 7);
    ASSERT_LE(p.InxSpectr, 20);
    shades.insert(p.InxSpectr);
  }
  EXPECT_GT(shades.size(), 15u);
}

TEST(ShowSequence, TheSameSeedPlaysTheSameShow) {
  const Tables t(100, 20);
  const ShowStart start{ShowOrder::Patterns, 0, 0, 1, 1};
  ShowSequence a(t.patterns, t.palettes, start, 7), b(t.patterns, t.palettes, start, 7),
      c(t.patterns, t.palettes, start, 8);
  const auto pa = Shown(a, 50);
  EXPECT_EQ(pa, Shown(b, 50));
  EXPECT_NE(pa, Shown(c, 50));
}

// Back goes over the last 50 pictures, the current one among them; forward again shows the
// same pictures, and only past them comes a new choice.
TEST(ShowSequence, History) {
  const Tables t(100, 20);
  ShowSequence q(t.patterns, t.palettes, {ShowOrder::Patterns, 0, 0, 1, 1}, 3);
  std::vector<ShowPicture> shown = Shown(q, 80);
  int back = 0;
  while (q.Back()) {
    ++back;
    ASSERT_EQ(q.Current()[0], shown[shown.size() - 1 - back]);
  }
  EXPECT_EQ(back, kShowHistory - 1);
  EXPECT_EQ(q.Previous(), nullptr);
  for (int k = back - 1; k >= 0; --k) {
    ASSERT_EQ(q.Upcoming()[0], shown[shown.size() - 1 - k]);
    ASSERT_EQ(q.Forward()[0], shown[shown.size() - 1 - k]);
  }
  const ShowPicture next = q.Upcoming()[0];
  EXPECT_EQ(q.Upcoming()[0], next);  // asking again does not choose again
  EXPECT_EQ(q.Forward()[0], next);
  ASSERT_NE(q.Previous(), nullptr);
  EXPECT_EQ((*q.Previous())[0], shown.back());
  EXPECT_EQ(q.remembered(), kShowHistory);
}

// A picture of its own on each monitor: the monitors take the next pictures in turn.
TEST(ShowSequence, OnePicturePerMonitor) {
  const Tables t(4, 3);
  ShowSequence q(t.patterns, t.palettes, {ShowOrder::Patterns, 2, 1}, 1, 3);
  EXPECT_EQ(q.Current(), (ShowStep{{2, 0}, {3, 2}, {4, 0}}));
  EXPECT_EQ(q.Forward(), (ShowStep{{1, 2}, {2, 0}, {3, 2}}));
  q.SetPicturesPerStep(1);
  EXPECT_EQ(q.Forward(), (ShowStep{{4, 0}}));
  EXPECT_EQ(q.PatternName({4, 0}), "Узор 4");
  EXPECT_EQ(q.PaletteName({4, 3}), "Палитра 3");
}

// A table of one pattern ends a slide; the show goes on showing it.
TEST(ShowSequence, OnePatternOnePalette) {
  const Tables t(0, 0);
  for (ShowOrder order : {ShowOrder::Patterns, ShowOrder::Palettes}) {
    ShowSequence q(t.patterns, t.palettes, {order, 0, 0, 1, 1, true}, 5);
    for (const ShowPicture& p : Shown(q, 10)) EXPECT_EQ(p, (ShowPicture{0, 0}));
  }
}

}  // namespace
}  // namespace tess::show
