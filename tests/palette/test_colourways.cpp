// Colourways: balanced ones keep every slot's OKLab lightness and so the steps between slots,
// whatever the hue and however far it has to lose chroma to stay in sRGB; the same input gives
// the same colours; a library colourway takes library colours near each slot's lightness; the
// companion file comes back as written and a damaged line costs only itself.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "palette/colourways.h"
#include "render/oklab.h"
#include "tests/image/temp_dir.h"

namespace tess {
namespace {

using testing::TempDir;

// Dark to light with strong colours, a grey and the extremes, so that turning hues pushes
// several slots out of sRGB.
Sixteen Design() {
  return {RGB(0, 0, 0),      RGB(40, 10, 80),    RGB(120, 0, 20),    RGB(0, 90, 200),
          RGB(200, 30, 30),  RGB(128, 128, 128), RGB(0, 180, 60),    RGB(250, 120, 0),
          RGB(90, 200, 250), RGB(255, 0, 255),   RGB(180, 220, 40),  RGB(255, 220, 0),
          RGB(0, 255, 255),  RGB(240, 200, 210), RGB(250, 250, 230), RGB(255, 255, 255)};
}

// Rounding each channel to 8 bits moves OKLab L by less than this.
constexpr double kLightnessTolerance = 0.004;

void ExpectLightnessKept(const Sixteen& from, const Sixteen& to, const std::string& what) {
  for (int k = 0; k < kStoredColours; ++k) {
    EXPECT_NEAR(ToLab(to[k]).L, ToLab(from[k]).L, kLightnessTolerance) << what << " slot " << k;
    if (k > 0) {
      EXPECT_NEAR(ToLab(to[k]).L - ToLab(to[k - 1]).L, ToLab(from[k]).L - ToLab(from[k - 1]).L,
                  2 * kLightnessTolerance)
          << what << " step " << k;
    }
  }
}

TEST(Colourways, BalancedColourwaysKeepEverySlotsLightnessAndTheSteps) {
  const Sixteen design = Design();
  Sixteen photograph{};
  for (int k = 0; k < kStoredColours; ++k) photograph[k] = RGB(255 - 15 * k, 40 + 10 * k, 90);
  Sixteen greys{};
  for (int k = 0; k < kStoredColours; ++k) greys[k] = RGB(17 * k, 17 * k, 17 * k);

  struct Case {
    const char* what;
    Sixteen from, to;
  } cases[] = {
      {"hue 30 weak", design, TowardsHue(design, 30, 0.2)},
      {"hue 140 half", design, TowardsHue(design, 140, 0.5)},
      {"hue 265 full", design, TowardsHue(design, 265, 1)},
      {"hue 330 none", design, TowardsHue(design, 330, 0)},
      {"greys tinted", greys, TowardsHue(greys, 200, 1)},
      {"photograph half", design, TowardsColours(design, photograph, 0.5)},
      {"photograph full", design, TowardsColours(design, photograph, 1)},
  };
  for (const Case& c : cases) ExpectLightnessKept(c.from, c.to, c.what);

  // The hue did move: at full strength every coloured slot that kept chroma is at the target.
  const Sixteen full = TowardsHue(design, 265, 1);
  for (int k = 0; k < kStoredColours; ++k) {
    const Lab lab = ToLab(full[k]);
    if (std::hypot(lab.a, lab.b) < 0.03) continue;
    double h = std::atan2(lab.b, lab.a) * 180 / 3.14159265358979;
    if (h < 0) h += 360;
    EXPECT_NEAR(h, 265, 4) << "slot " << k;
  }
  const Lab tinted = ToLab(TowardsHue(greys, 200, 1)[8]);
  EXPECT_GT(std::hypot(tinted.a, tinted.b), 0.05);
  // At strength 0 towards the main hue itself nothing but rounding changes.
  ExpectLightnessKept(design, TowardsHue(design, MainHue(design), 0), "identity");
  EXPECT_EQ(TowardsColours(design, photograph, 0), design);
}

TEST(Colourways, TheSameInputGivesTheSameColours) {
  const Sixteen design = Design();
  EXPECT_EQ(TowardsHue(design, 77, 0.6), TowardsHue(design, 77, 0.6));
  const std::vector<double> hues = HueSteps(design, 4, 0);
  ASSERT_EQ(hues.size(), 4u);
  EXPECT_NEAR(hues[0], MainHue(design), 1e-9);
  EXPECT_NEAR(std::fmod(hues[1] - hues[0] + 360, 360), 90, 1e-9);
  EXPECT_EQ(HueSteps(design, 20, 0).size(), 8u);
  EXPECT_EQ(HueSteps(design, 1, 0).size(), 2u);
}

TEST(Colourways, IntoALibraryTakesItsColoursNearestAtTheSameLightness) {
  ColourLibrary library{"Пряжа", {}};
  // A dark red, a middle blue, a light green and a near twin of the blue at another lightness.
  for (const auto& [name, rgb] :
       {std::pair{"Тёмно-красный", RGB(100, 10, 10)}, std::pair{"Синий", RGB(40, 80, 200)},
        std::pair{"Светло-зелёный", RGB(190, 240, 190)},
        std::pair{"Синий светлее", RGB(90, 130, 250)}}) {
    library.colours.push_back({name, rgb, CieLabOf(rgb)});
  }
  Sixteen slots{};
  slots.fill(RGB(60, 100, 220));  // nearest by ΔE is "Синий", and so by lightness
  slots[1] = RGB(20, 20, 20);     // dark: only the dark red is near its lightness
  slots[2] = RGB(230, 230, 230);  // light grey: the light green, though it is green
  const LibraryColourway w = IntoLibrary(slots, library);
  EXPECT_EQ(w.matches[0].index, 1);
  EXPECT_EQ(w.matches[1].index, 0);
  EXPECT_EQ(w.matches[2].index, 2);
  for (int k = 0; k < kStoredColours; ++k) {
    ASSERT_GE(w.matches[k].index, 0);
    EXPECT_EQ(w.colours[k], library.colours[w.matches[k].index].rgb);
    EXPECT_NEAR(w.matches[k].deltaE,
                DeltaE2000(CieLabOf(slots[k]), library.colours[w.matches[k].index].lab), 1e-9);
  }
  const LibraryColourway none = IntoLibrary(slots, ColourLibrary{});
  EXPECT_EQ(none.colours, slots);
  EXPECT_EQ(none.matches[0].index, -1);
}

TEST(Colourways, CompanionFileRoundTripAndDamagedLines) {
  ColourwaySet set{"Весна | лето", {}};
  for (int i = 0; i < 3; ++i) {
    Colourway w{i == 0 ? "Исходная" : "Колорит | " + std::to_string(i), {}};
    for (int k = 0; k < kStoredColours; ++k) w.colours[k] = RGB(10 * k + i, 255 - k, 7 * i);
    set.ways.push_back(w);
  }
  const ColourwaysRead back = ParseColourways(FormatColourways(set));
  EXPECT_EQ(back.set, set);
  EXPECT_TRUE(back.problems.empty());

  std::string sixteen;
  for (int k = 0; k < kStoredColours; ++k) sixteen += (k ? ",#0A0B0C" : "#0a0b0c");
  const ColourwaysRead damaged = ParseColourways(
      "format=1\r\n"
      "name=Набор\n"
      "way=Первая|" +
      sixteen +
      "\n"
      "way=Без цветов\n"  // 4: no bar
      "way=Пятнадцать|" +
      sixteen.substr(8) +
      "\n"  // 5: a colour short
      "way=Лишний|" +
      sixteen +
      ",#000000\n"  // 6: one too many
      "way=Плохой цвет|#GG0000" +
      sixteen.substr(7) +
      "\n"              // 7
      "colour=red\n"    // 8: unknown key
      "просто текст\n"  // 9
      "format=x\n"      // 10
      "\n# comment\n"
      "way=Вторая|" +
      sixteen + "\n");
  EXPECT_EQ(damaged.set.name, "Набор");
  ASSERT_EQ(damaged.set.ways.size(), 2u);
  EXPECT_EQ(damaged.set.ways[1].name, "Вторая");
  EXPECT_EQ(damaged.set.ways[0].colours[0], RGB(10, 11, 12));
  std::vector<int> lines;
  for (const auto& p : damaged.problems) lines.push_back(p.line);
  EXPECT_EQ(lines, (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));

  // Past the eighth colourway lines are passed over and told.
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "way=" + std::to_string(i) + "|" + sixteen + "\n";
  const ColourwaysRead many = ParseColourways(nine);
  EXPECT_EQ(many.set.ways.size(), 8u);
  ASSERT_EQ(many.problems.size(), 1u);
  EXPECT_EQ(many.problems[0].line, 9);

  TempDir dir;
  EXPECT_EQ(ColourwaysPath(dir / "TESS.INI"), dir / "TESS.colourways");
  EXPECT_EQ(ColourwaysPath(dir / "settings"), dir / "settings.colourways");
  const std::string path = ColourwaysPath(dir / "TESS.INI");
  EXPECT_TRUE(ReadColourways(path).missing);
  ASSERT_EQ(WriteColourways(path, set), 0);
  EXPECT_EQ(ReadColourways(path).set, set);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  std::filesystem::create_directory(dir / "folder.colourways");
  EXPECT_TRUE(ReadColourways(dir / "folder.colourways").unreadable);
  EXPECT_NE(WriteColourways(dir / "folder.colourways", set), 0);
}

}  // namespace
}  // namespace tess
