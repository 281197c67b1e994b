// Colour libraries and their measures: CIEDE2000 against the published test pairs, sRGB to
// CIELAB (D65) and back, libraries read from CSV (damaged lines told by number) and from
// palette files with their colours' names, and the nearest library colour.
#include <gtest/gtest.h>

#include <cmath>

#include "palette/colour_library.h"
#include "palette/exchange.h"
#include "tests/image/temp_dir.h"
#include "tests/support/problem_text.h"

namespace tess {
namespace {

using testing::TempDir;

// The 34 pairs of Sharma, Wu and Dalal, "The CIEDE2000 color-difference formula:
// implementation notes, supplementary test data, and mathematical observations" (Color
// Research and Application 30, 2005), table 1: L, a, b of each colour and ΔE00, given to four
// decimals.
struct Pair {
  CieLab x, y;
  double dE;
};
// Pairs 7 and 8 are one pair in both orders with a neutral grey, which has no hue angle. Pairs 9
// to 15 hold nearly opposite hues, where the mean hue can flip to the other side: b moving from
// 0.0010 to 0.0011 between pairs 10 and 11 lifts the result from 7.1792 to 7.2195. Changing a
// digit here would lose that edge.
const Pair kSharmaPairs[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(ColourScience, DeltaE2000MatchesThePublishedTestPairsBothWays) {
  // The same four decimals as published.
  const auto rounded = [](double v) { return std::lround(v * 1e4); };
  // Each pair is also measured with its colours exchanged, because the difference must not depend
  // on the order. Messages count from 1, as the published table does.
  for (size_t i = 0; i < std::size(kSharmaPairs); ++i) {
    const Pair& p = kSharmaPairs[i];
    EXPECT_EQ(rounded(DeltaE2000(p.x, p.y)), rounded(p.dE)) << "pair " << i + 1;
    EXPECT_EQ(rounded(DeltaE2000(p.y, p.x)), rounded(p.dE)) << "pair " << i + 1 << " swapped";
  }
}

TEST(ColourScience, SrgbToLabD65AndBack) {
  // Reference values of the sRGB primaries and white under D65 (IEC 61966-2-1 matrix).
  struct Case {
    Colour rgb;
    CieLab lab;
  };
  // Expected values carry two decimals, so they are compared with small tolerances, tighter for L
  // than for a and b.
  const Case cases[] = {{RGB(255, 255, 255), {100, 0, 0}},
                        {RGB(0, 0, 0), {0, 0, 0}},
                        {RGB(255, 0, 0), {53.24, 80.09, 67.20}},
                        {RGB(0, 255, 0), {87.73, -86.18, 83.18}},
                        {RGB(0, 0, 255), {32.30, 79.19, -107.86}}};
  for (const Case& c : cases) {
    const CieLab lab = CieLabOf(c.rgb);
    EXPECT_NEAR(lab.L, c.lab.L, 0.02) << HexOf(c.rgb);
    EXPECT_NEAR(lab.a, c.lab.a, 0.05) << HexOf(c.rgb);
    EXPECT_NEAR(lab.b, c.lab.b, 0.05) << HexOf(c.rgb);
  }
  // Steps of 5 give 52 colours with the channels moving differently; v = 40 gives (40, 215, 24),
  // as 280 wraps to 24. The trip through CIELAB has to return exactly the same 8-bit colour, so
  // CieLabOf can't round its result coarsely.
  for (unsigned v = 0; v < 256; v += 5) {
    const Colour c = RGB(v, 255 - v, (v * 7) % 256);
    EXPECT_EQ(HexOf(SrgbOf(CieLabOf(c))), HexOf(c));
  }
  // Out of the sRGB gamut: clipped at both ends.
  const Colour violet = SrgbOf({50, 127, -127});
  EXPECT_EQ(Green(violet), 0u);
  EXPECT_EQ(Blue(violet), 255u);
}

TEST(ColourLibrary, CsvOfHexAndLabWithHeaderQuotesAndSemicolons) {
  // The text mixes what real exports contain: a byte order mark, both kinds of line end, a header,
  // a blank line, a comma inside quotes, doubled quotes, hex without #, spaces around numbers and
  // empty cells at the end.
  const ColourLibraryResult r = ParseColourCsv(
      "\xEF\xBB\xBFname,colour\r\n"
      "Алый,#FF2400\r\n"
      "\"Синий, тёмный\",00008b\n"
      "\n"
      "\"Say \"\"ivory\"\"\",92.8,-0.5,10.2\n"
      ",#102030\n"
      "Серый,  50 , 0 , 0  ,,\n",
      "Пряжа");
  ASSERT_TRUE(r.ok()) << testing::TextOf(r.problem);
  // The header and the blank line are passed over without being reported as damage, so seven lines
  // give five colours and no complaints.
  EXPECT_TRUE(r.skipped.empty());
  EXPECT_EQ(r.library.name, "Пряжа");
  ASSERT_EQ(r.library.colours.size(), 5u);
  EXPECT_EQ(r.library.colours[0].name, "Алый");
  EXPECT_EQ(HexOf(r.library.colours[0].rgb), "#FF2400");
  EXPECT_EQ(r.library.colours[1].name, "Синий, тёмный");
  EXPECT_EQ(HexOf(r.library.colours[1].rgb), "#00008B");
  // A doubled quote inside a quoted cell stands for one quote character.
  EXPECT_EQ(r.library.colours[2].name, "Say \"ivory\"");
  EXPECT_DOUBLE_EQ(r.library.colours[2].lab.L, 92.8);  // kept as measured
  EXPECT_DOUBLE_EQ(r.library.colours[2].lab.b, 10.2);
  EXPECT_EQ(r.library.colours[3].name, "#102030");  // no name: its hex
  // Padding spaces and the trailing empty cells don't count, so the line reads as L, a, b = 50, 0,
  // 0, and its rgb is derived from that.
  EXPECT_EQ(HexOf(r.library.colours[4].rgb), HexOf(SrgbOf({50, 0, 0})));

  // A spreadsheet's Russian export: semicolons and decimal commas, no header.
  const ColourLibraryResult ru = ParseColourCsv("Бирюза;65,5;-40,25;-10\nБелый;FFFFFF\n", "x");
  ASSERT_TRUE(ru.ok()) << testing::TextOf(ru.problem);
  ASSERT_EQ(ru.library.colours.size(), 2u);
  EXPECT_DOUBLE_EQ(ru.library.colours[0].lab.a, -40.25);
  EXPECT_EQ(ru.library.colours[1].rgb, RGB(255, 255, 255));
}

TEST(ColourLibrary, DamagedCsvLinesAreSkippedAndToldByNumber) {
  const ColourLibraryResult r = ParseColourCsv(
      "name,hex\n"         // 1: header
      "Хороший,#00FF00\n"  // 2
      "Плохой hex,#12345G\n"
      "Короткий,#FFF\n"
      "Лишние,#000000,#FFFFFF\n"
      "\"Не закрыта,#000000\n"
      "Тёмный,-5,0,0\n"
      "Цветной,50,200,0\n"
      "Слово,50,a,0\n"
      "Один\n"
      "Последний,0000ff\n",
      "x");
  ASSERT_TRUE(r.ok()) << testing::TextOf(r.problem);
  ASSERT_EQ(r.library.colours.size(), 2u);
  EXPECT_EQ(r.library.colours[1].name, "Последний");
  const std::vector<std::string> lines = {"строка 3: ", "строка 4: ", "строка 5: ", "строка 6: ",
                                          "строка 7: ", "строка 8: ", "строка 9: ", "строка 10: "};
  ASSERT_EQ(r.skipped.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(r.skipped[i].rfind(lines[i], 0), 0u) << r.skipped[i];
  }
  EXPECT_NE(r.skipped[0].find("«#12345G»"), std::string::npos) << r.skipped[0];
  EXPECT_NE(r.skipped[4].find("светлота"), std::string::npos) << r.skipped[4];
  EXPECT_NE(r.skipped[6].find("«a» — не число"), std::string::npos) << r.skipped[6];

  // Nothing left: refused, telling the first damaged line. A first line that is a damaged
  // colour is no header.
  const ColourLibraryResult none = ParseColourCsv("Один,#GGGGGG\nДва,1,2\n", "x");
  ASSERT_FALSE(none.ok());
  EXPECT_NE(testing::TextOf(none.problem).find("строка 1"), std::string::npos)
      << testing::TextOf(none.problem);
  // Empty text is refused like a file with no usable lines, not returned as an empty library.
  EXPECT_FALSE(ParseColourCsv("", "x").ok());
}

TEST(ColourLibrary, PaletteFilesKeepTheirColoursNames) {
  TempDir dir;
  NamedPalette p{"Карта", {RGB(200, 10, 10), RGB(10, 200, 10)}};
  // The second name is left empty. The ASE check below expects names built from palette and slot,
  // so these names are not what comes back from the file.
  p.colourNames = {"Красный 18-1664", ""};
  NamedPalette q{"Вторая", {RGB(1, 2, 3)}};
  // A false result means the palette was written without a problem.
  ASSERT_FALSE(WritePaletteFile(dir / "a.ase", PaletteFormat::Ase, "x", {p, q}));
  // The colour lines vary on purpose: a tab or spaces before the name, padded numbers, and a last
  // colour with no name, which is expected to fall back to its hex.
  std::string gpl = "GIMP Palette\nName: Пряжа\n#\n255 0 0\tКрасная\n  0   0 255  Синяя нить\n"
                    "0 0 0\n";
  testing::WriteFileBytes(dir / "b.gpl", gpl);
  testing::WriteFileBytes(dir / "c.txt", "Алый,#FF2400\n");

  const ColourLibraryResult ase = ReadColourLibrary(dir / "a.ase");
  ASSERT_TRUE(ase.ok()) << testing::TextOf(ase.problem);
  // The library is named after the file without its extension, not after the "x" passed to the
  // writer.
  EXPECT_EQ(ase.library.name, "a");
  // Two colours from the first palette and one from the second make 3, and slot numbers start
  // again at 0 in each palette, hence "Вторая 0" at index 2.
  ASSERT_EQ(ase.library.colours.size(), 3u);  // every group together
  // The writer names colours after their palette and slot.
  EXPECT_EQ(ase.library.colours[0].name, "Карта 0");
  EXPECT_EQ(ase.library.colours[2].name, "Вторая 0");

  const ColourLibraryResult g = ReadColourLibrary(dir / "b.gpl");
  ASSERT_TRUE(g.ok()) << testing::TextOf(g.problem);
  ASSERT_EQ(g.library.colours.size(), 3u);
  EXPECT_EQ(g.library.colours[0].name, "Красная");
  EXPECT_EQ(g.library.colours[1].name, "Синяя нить");
  EXPECT_EQ(g.library.colours[2].name, "#000000");

  // A .txt file is read as CSV, here a single line with no header.
  const ColourLibraryResult csv = ReadColourLibrary(dir / "c.txt");
  ASSERT_TRUE(csv.ok()) << testing::TextOf(csv.problem);
  EXPECT_EQ(csv.library.colours.at(0).name, "Алый");

  const ColourLibraryResult missing = ReadColourLibrary(dir / "nothing.csv");
  ASSERT_FALSE(missing.ok());
  // A file that isn't there has its own kind of problem, apart from damaged content, and the text
  // names the file.
  EXPECT_EQ(missing.problem->kind, Problem::Kind::Missing);
  EXPECT_NE(missing.problem->text.find("nothing.csv"), std::string::npos);
}

TEST(ColourLibrary, NearestColourByDeltaE2000) {
  // Red is listed twice, at indices 1 and 2, to test ties.
  const ColourLibraryResult r =
      ParseColourCsv("Чёрный,#000000\nКрасный,#FF0000\nКрасный ещё,#FF0000\nСиний,#0000FF\n", "x");
  ASSERT_TRUE(r.ok());
  const std::vector<LibraryMatch> m =
      MatchPalette(r.library, {RGB(250, 10, 0), RGB(0, 0, 0), RGB(20, 20, 200)});
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].index, 1);  // of equal ones the first
  EXPECT_GT(m[0].deltaE, 0);
  // The reported distance must be the CIEDE2000 value between the two colours in CIELAB, not some
  // other measure used for the search.
  EXPECT_NEAR(m[0].deltaE, DeltaE2000(CieLabOf(RGB(250, 10, 0)), CieLabOf(RGB(255, 0, 0))), 1e-12);
  // Black is in the library itself, so its distance is zero but for floating-point error.
  EXPECT_EQ(m[1].index, 0);
  EXPECT_NEAR(m[1].deltaE, 0, 1e-9);
  EXPECT_EQ(m[2].index, 3);
  // An empty library has no nearest colour, which is told by index -1, so callers must check the
  // index before using it.
  EXPECT_EQ(NearestColour(ColourLibrary{}, {50, 0, 0}).index, -1);
}

}  // namespace
}  // namespace tess
