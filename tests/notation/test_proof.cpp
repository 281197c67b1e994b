// Every built-in formula of the three editions, written in the notation, computes what the
// built-in computes: the same raw value to the last bit, the same failures, the same
// working variables afterwards, the same pictures, and the printed reference values.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formulas/pattern.h"
#include "notation/notation.h"
#include "render/frame.h"
#include "tests/formulas/reference.h"

namespace tess {
namespace {

using notation::Program;
using testing::ReferenceRow;

constexpr int kEditions = 3;
constexpr int kOther = kFormulaCount;  // where the programs below keep the default formula

// The programs of every edition, and libraries whose formulas run them: a library holds
// bare functions, so each slot gets a function of its own that runs its program.
const Program* gPrograms[kEditions][kFormulaCount + 1];

template <int E, int N>
bool RunSlot(FormulaState& s, double& z) {
  return gPrograms[E][N]->Run(s, z);
}

template <int E, int... N>
FormulaLibrary SlotLibrary(const char* name, std::integer_sequence<int, N...>) {
  return {name, {&RunSlot<E, N>...}};
}

struct Edition {
  const char* name;
  const FormulaLibrary* builtIn;
  FormulaLibrary notation;                               // every formula run from its text
  std::vector<std::shared_ptr<const Program>> programs;  // 0 to 100, then the default
  std::vector<std::string> errors;
};

template <int E>
Edition MakeEdition(const char* name, const FormulaLibrary& builtIn) {
  Edition e{name,
            &builtIn,
            SlotLibrary<E>(name, std::make_integer_sequence<int, kFormulaCount>{}),
            {},
            {}};
  e.programs.resize(kFormulaCount + 1);
  const auto texts = notation::BuiltInFormulaTexts(name);
  for (const auto& [n, text] : texts) {
    const int slot = n == notation::kDefaultFormulaNumber ? kOther : n;
    notation::CompileResult r = notation::Compile(text);
    if (!r.program) {
      e.errors.push_back("formula " + std::to_string(n) + ": " + r.error.Text());
      continue;
    }
    if (slot >= 0 && slot <= kOther) e.programs[slot] = r.program;
  }
  for (int slot = 0; slot <= kOther; ++slot) {
    if (!e.programs[slot]) {
      e.errors.push_back("no formula " + std::to_string(slot));
      static const auto kNothing = notation::Compile("").program;
      gPrograms[E][slot] = kNothing.get();
    } else {
      gPrograms[E][slot] = e.programs[slot].get();
    }
  }
  return e;
}

const Edition& GetEdition(int index) {
  static const Edition editions[kEditions] = {
      MakeEdition<0>("TESS0707", kLibraryTess0707),
      MakeEdition<1>("TESS0705", kLibraryTess0705),
      MakeEdition<2>("Tessora", kLibraryTessora),
  };
  return editions[index];
}

Formula BuiltInFormula(const Edition& e, int slot) {
  return slot == kOther ? &DefaultFormula : e.builtIn->formula[slot];
}

std::string Name(int slot) {
  return slot == kOther ? "other" : std::to_string(slot);
}

class EditionTest : public ::testing::TestWithParam<int> {
 protected:
  const Edition& edition() const { return GetEdition(GetParam()); }
};

std::string EditionName(const ::testing::TestParamInfo<int>& info) {
  return GetEdition(info.param).name;
}

TEST_P(EditionTest, ListsEveryFormulaOnceAndEachCompiles) {
  const auto texts = notation::BuiltInFormulaTexts(edition().name);
  ASSERT_EQ(texts.size(), static_cast<size_t>(kFormulaCount + 1));
  for (int n = 0; n < kFormulaCount; ++n) EXPECT_EQ(texts[n].first, n);
  EXPECT_EQ(texts.back().first, notation::kDefaultFormulaNumber);
  for (const std::string& error : edition().errors) ADD_FAILURE() << error;
}

// Points of pictures of a few sizes at a few scales, both axes included (where formulas
// take special branches), and points so far out that stores overflow and formulas fail.
struct Point {
  float X, Y;
};

std::vector<Point> Points() {
  std::vector<Point> points;
  auto grid = [&](int w, int h, float reach) {
    for (int c = 0; c < w; ++c) {
      for (int j = 0; j < h; ++j) {
        points.push_back({reach * static_cast<float>(2 * c + 1 - w) / static_cast<float>(w),
                          reach * static_cast<float>(2 * j + 1 - h) / static_cast<float>(w)});
      }
    }
  };
  grid(41, 25, 1);
  grid(41, 25, 6);
  grid(41, 25, 50);
  grid(13, 7, 400);
  grid(13, 7, 1e4f);
  for (const Point p : std::initializer_list<Point>{{0, 0},
                                                    {1e-40f, 0},
                                                    {0, -1e-40f},
                                                    {1e19f, 2},
                                                    {-3e38f, 3e38f},
                                                    {2, 1e30f},
                                                    {710, 0},
                                                    {0, 1e5f},
                                                    {4e4f, -4e4f}}) {
    points.push_back(p);
  }
  return points;
}

uint64_t Bits(double v) {
  return std::bit_cast<uint64_t>(v);
}
uint32_t Bits(float v) {
  return std::bit_cast<uint32_t>(v);
}

std::string Show(bool ok, double z, const WorkVars& w) {
  std::ostringstream s;
  s.precision(17);
  s << (ok ? "ok" : "failed") << ", Z = " << z << ", X = " << w.X << ", Y = " << w.Y
    << ", T0 = " << w.T0 << ", T1 = " << w.T1 << ", T2 = " << w.T2 << ", T3 = " << w.T3;
  return s.str();
}

bool Same(const WorkVars& a, const WorkVars& b) {
  return Bits(a.X) == Bits(b.X) && Bits(a.Y) == Bits(b.Y) && Bits(a.T0) == Bits(b.T0) &&
         Bits(a.T1) == Bits(b.T1) && Bits(a.T2) == Bits(b.T2) && Bits(a.T3) == Bits(b.T3);
}

// Both run point after point on working variables of their own, formula after formula, so
// that T2 goes from one call to the next, and from one formula to the next, as in a slide
// show.
TEST_P(EditionTest, RawValuesFailuresAndVariablesAgreeToTheBit) {
  const Edition& e = edition();
  const std::vector<Point> points = Points();
  FormulaState builtIn, written;
  int failures = 0;
  for (int slot = 0; slot <= kOther; ++slot) {
    ASSERT_NE(e.programs[slot], nullptr) << "formula " << Name(slot);
    const Formula f = BuiltInFormula(e, slot);
    for (const Point& p : points) {
      builtIn.w.X = written.w.X = p.X;
      builtIn.w.Y = written.w.Y = p.Y;
      double zb = 0, zw = 0;
      const bool okb = f(builtIn, zb);
      const bool okw = e.programs[slot]->Run(written, zw);
      failures += !okb;
      if (okb != okw || Bits(zb) != Bits(zw) || !Same(builtIn.w, written.w)) {
        ADD_FAILURE() << e.name << " formula " << Name(slot) << " at X = " << p.X << ", Y = " << p.Y
                      << "\n  built in: " << Show(okb, zb, builtIn.w)
                      << "\n  written:  " << Show(okw, zw, written.w);
        written = builtIn;  // go on from the same state
        break;
      }
    }
  }
  EXPECT_GT(failures, 0) << "the points should make some formulas fail";
}

// The whole painter on two threads, a small frame at two pattern settings.
TEST_P(EditionTest, PaintsThePicturesOfTheBuiltInFormulas) {
  const Edition& e = edition();
  PaletteTable palettes;
  for (int k = 0; k < kStoredColours; ++k) {
    palettes.Pal[0][k] = RGB(15 * k, 255 - 13 * k, (37 * k) % 256);
  }
  struct Scene {
    int width, height;
    float M, Mz;
    int16_t Up;
  };
  for (const Scene& scene : {Scene{29, 17, 3, 4, 0}, Scene{41, 26, 11, 2.5f, -3}}) {
    PatternTable patterns;
    patterns.M.fill(scene.M);
    patterns.Mz.fill(scene.Mz);
    patterns.Up.fill(scene.Up);
    for (int slot = 0; slot <= kOther; ++slot) {
      FrameRequest r;
      r.patterns = &patterns;
      r.palettes = &palettes;
      // The default formula runs as pattern numbers above the library run it, once by
      // default and once given its text as the pattern's own formula.
      r.InxFn = static_cast<int16_t>(slot == kOther ? 120 : slot);
      r.width = scene.width;
      r.height = scene.height;
      r.threads = 2;
      std::vector<uint8_t> builtIn, written;
      r.library = e.builtIn;
      RenderFrame(r, builtIn);
      if (slot == kOther) {
        r.userFormula = e.programs[kOther]->Ref();
      } else {
        r.library = &e.notation;
      }
      RenderFrame(r, written);
      EXPECT_TRUE(builtIn == written)
          << e.name << " formula " << Name(slot) << " at " << scene.width << " x " << scene.height
          << ", M = " << scene.M;
    }
  }
}

// The reference columns of the formula tables (TESS0705 and Tessora print only the rows
// of the formulas they write differently; the others are those of the edition before).
const std::vector<ReferenceRow> kTess0707Rows = {
    {0, "15.29", "4.28"},
    {1, "3.358", "9.245"},
    {2, "0", "0"},
    {3, "1", "3"},
    {4, "0.349", "0.1455"},
    {5, "5", "3"},
    {6, "0", "1"},
    {7, "8", "4"},
    {8, "0", "1"},
    {9, "2", "0"},
    {10, "0.4726", "14.38"},
    {11, "0.009186", "1.505"},
    {12, "0.01317", "0.04726"},
    {13, "0.29", "0.9285"},
    {14, "0.3264", "0.6336"},
    {15, "0", "1.706"},
    {16, "7", "2"},
    {17, "0", "1"},
    {18, "1.335", "0.3508"},
    {19, "0.1845", "0.1748"},
    {20, "1", "1"},
    {21, "2", "6"},
    {22, "0.783", "0.7823"},
    {23, "0.8576", "7.277"},
    {24, "0.5863", "0.7576"},
    {25, "1", "1"},
    {26, "1", "0"},
    {27, "0", "1"},
    {28, "1", "1"},
    {29, "1.123", "3.28"},
    {30, "1", "0"},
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
    {42, "2", "1"},
    {43, "0.8741", "0.8076"},
    {44, "0.9524", "0.4512"},
    {45, "1.272", "0.04704"},
    {46, "0.1978", "0.5525"},
    {47, "1", "1"},
    {48, "1", "0"},
    {49, "2", "0"},
    {50, "2", "1"},
    {51, "1", "5"},
    {52, "3", "2"},
    {53, "0", "2"},
    {54, "0.06238", "0.03005"},
    {55, "1", "1"},
    {56, "3.947", "6.136"},
    {57, "6", "2"},
    {58, "0.9942", "1.265"},
    {59, "1", "2"},
    {60, "0.4208", "0.3093"},
    {61, "5", "2"},
    {62, "0.9961", "0.2794"},
    {63, "2", "0"},
    {64, "1", "0"},
    {65, "1", "1"},
    {66, "4", "3"},
    {67, "0.7884", "0.1553"},
    {68, "3.167", "2.894"},
    {69, "0", "0"},
    {70, "2", "2"},
    {71, "0.1544", "0.1782"},
    {72, "0", "0"},
    {73, "0.0005883", "0.01895"},
    {74, "6", "3"},
    {75, "6", "2"},
    {76, "4", "3"},
    {77, "0", "2"},
    {78, "0.2901", "0.9119"},
    {79, "1", "0"},
    {80, "1.823", "0.9512"},
    {81, "4", "4"},
    {82, "3.232", "2.122"},
    {83, "3", "2"},
    {84, "2", "0"},
    {85, "1", "2"},
    {86, "0.0273", "0.1481"},
    {87, "2.579", "2.264"},
    {88, "0", "0"},
    {89, "0", "0"},
    {90, "0.1569", "0.4835"},
    {91, "2.805", "0.5496"},
    {92, "1", "1"},
    {93, "0", "3"},
    {94, "0.5586", "0.06998"},
    {95, "0", "0"},
    {96, "3", "11"},
    {97, "0.5399", "0.9771"},
    {98, "0.3789", "0.08539"},
    {99, "0.01465", "0.08631"},
    {100, "6", "2"},
    {150, "0.06238", "0.03005"},
};
const std::vector<ReferenceRow> kTess0705OwnRows = {
    {2, "0.08199", "1.067"},
    {5, "5", "3"},
    {6, "0.7998", "1.517"},
    {7, "0.4302", "0.08289"},
    {8, "0.1859", "0.7254"},
    {9, "0.4447", "0.9986"},
    {13, "0.7998", "1.999"},
    {15, "0.4201", "0.2197"},
    {16, "0.06469", "1.37"},
    {17, "1.114", "1.088"},
    {20, "5.947", "10.77"},
    {21, "0.4228", "0.07634"},
    {23, "1.302", "2.252"},
    {25, "0.5484", "0.571"},
    {26, "3.18", "2.168"},
    {27, "18.8", "0.7939"},
    {28, "0.9991", "0.9941"},
    {29, "4.598", "3.847"},
    {30, "1.589", "2.055"},
    {42, "0.8118", "0.751"},
    {43, "0.8091", "2.401"},
    {45, "1.468", "0.3952"},
    {47, "2", "1"},
    {49, "2.133", "0.2142"},
    {51, "0.234", "1.636"},
    {52, "1", "2"},
    {55, "0.5383", "0.8132"},
    {57, "10.29", "7.455"},
    {58, "0.6176", "0.919"},
    {59, "0", "2"},
    {60, "0.4404", "0.189"},
    {61, "0.8644", "0.03744"},
    {62, "0.05049", "0.4261"},
    {63, "1.734", "0.1328"},
    {65, "3", "1"},
    {66, "7", "0"},
    {67, "2.096", "3.528"},
    {69, "0.2652", "0.1058"},
    {71, "0", "1"},
    {74, "0.638", "0.1704"},
    {75, "1.746", "1.001"},
    {76, "0.7268", "0.1172"},
    {83, "2.122", "0.6466"},
    {84, "1.585", "0.3129"},
    {85, "0.9285", "0.1536"},
    {87, "0.7659", "0.2614"},
    {88, "1", "3"},
    {89, "5", "1"},
    {92, "3.454", "0.6939"},
    {93, "2.114", "3.915"},
    {94, "7.158", "2.075"},
    {95, "6.799", "0.5852"},
    {96, "0.4139", "0.6433"},
    {100, "6", "3"},
};
const std::vector<ReferenceRow> kTessoraOwnRows = {
    {0, "4.433", "14.45"},    {5, "0.07259", "0.04796"},
    {20, "9.237", "1.648"},   {29, "4.897", "2.859"},
    {50, "0", "1"},           {59, "0.7246", "0.978"},
    {60, "0.0228", "0.2285"},
};

std::vector<ReferenceRow> RowsOf(int edition) {
  std::map<int, ReferenceRow> rows;
  const std::vector<ReferenceRow>* own[] = {&kTess0707Rows, &kTess0705OwnRows, &kTessoraOwnRows};
  for (int k = 0; k <= edition; ++k) {
    for (const ReferenceRow& r : *own[k]) rows.insert_or_assign(r.n, r);
  }
  std::vector<ReferenceRow> list;
  for (const auto& [n, r] : rows) list.push_back(r);
  return list;
}

TEST_P(EditionTest, GivesThePrintedReferenceValues) {
  const Edition& e = edition();
  std::vector<ReferenceRow> numbered;
  for (const ReferenceRow& r : RowsOf(GetParam())) {
    if (r.n < kFormulaCount) {
      numbered.push_back(r);
      continue;
    }
    // The default formula, as a pattern number above the library runs it.
    PatternTable table;
    table.M[r.n] = 1;
    table.Mz[r.n] = 1;
    PatternFunction pf(*e.builtIn, table);
    pf.SetUserFormula(static_cast<int16_t>(r.n), e.programs[kOther]->Ref());
    double z1 = -1, z2 = -1;
    ASSERT_TRUE(pf.Z(0.7f, -0.3f, static_cast<int16_t>(r.n), z1));
    pf.state = FormulaState{};
    ASSERT_TRUE(pf.Z(1.9f, 1.3f, static_cast<int16_t>(r.n), z2));
    EXPECT_TRUE(testing::MatchesPrinted(z1, r.at1)) << "the default formula at (0.7, -0.3)";
    EXPECT_TRUE(testing::MatchesPrinted(z2, r.at2)) << "the default formula at (1.9, 1.3)";
  }
  EXPECT_EQ(numbered.size(), static_cast<size_t>(kFormulaCount));
  testing::ExpectReferenceValues(e.notation, numbered);
}

INSTANTIATE_TEST_SUITE_P(Editions, EditionTest, ::testing::Range(0, kEditions), EditionName);

}  // namespace
}  // namespace tess
