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
#include "tests/formulas/reference_rows.h"

namespace tess {
namespace {

using notation::Program;
using testing::ReferenceRow;
using testing::kTess0705OwnRows;
using testing::kTess0707Rows;
using testing::kTessoraOwnRows;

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

// The reference rows an edition's formulas must give: its own table's, and for the formulas
// it takes over, those of the edition before.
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
