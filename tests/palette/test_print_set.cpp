// Files for print shops and looms: the colour cap (exactly k colours, the darkest and the
// lightest kept, the table), the separations covering the picture once, the TIFF and BMP as
// libtiff's tiffinfo and ImageMagick's identify read them, the report's shares, and a set
// that fails or is cancelled leaving nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <set>

#include "formulas/arith.h"
#include "palette/print_set.h"
#include "render/oklab.h"
#include "tests/image/decoded_png.h"
#include "tests/image/temp_dir.h"
#include "tests/support/problem_text.h"

namespace tess {
namespace {

using testing::TempDir;

// Values from 0 to 16.4 in bands: slots 0 to 16 all show.
bool Waves(FormulaState& s, double& z) {
  VARS;
  // The sine stays between -1 and 1, so z runs from 8.2 - 8.2 = 0 to 8.2 + 8.2 = 16.4. The top has
  // to pass 16, or slot 16, the one beyond the sixteen stored colours, would never be painted.
  SETZ(8.2 + 8.2 * arith::Sin(2 * X + Y));
  return true;
}

// Red grows by 12 a step, so no two of the formula's colours are equal and a merge to k has
// sixteen different colours to start from. Slot 4, for example, is (78, 32, 176): 4 * 53 = 212,
// which wraps to 12, plus 20.
std::array<Colour, kStoredColours> Ramp() {
  std::array<Colour, kStoredColours> p{};
  for (int k = 0; k < kStoredColours; ++k) {
    p[k] = RGB(30 + 12 * k, (k * 53) % 200 + 20, 220 - 11 * k);
  }
  // Slots 5 and 11 lie in the middle of the palette on purpose: a merge that kept the first and
  // last slots instead of the darkest and lightest would fail.
  p[5] = RGB(2, 2, 4);        // the darkest
  p[11] = RGB(250, 252, 251);  // the lightest
  return p;
}

// Owns the library, patterns and palettes that a request points to, so a Scene has to outlive each
// request it hands out and the writing done with it.
struct Scene {
  FormulaLibrary lib{"test", {}};
  PatternTable patterns;
  PaletteTable palettes;
  Scene() {
    // With the same formula in every place, the pattern index in the request cannot change the
    // picture.
    for (auto& each : lib.formula) each = &Waves;
    patterns.M.fill(1.5f);
    patterns.Mz.fill(1);
    patterns.StrNameFn[3] = "Волны";
    const auto ramp = Ramp();
    // Row 2 is the row that InxSpectr = 2 picks in Request; the tests read the same row back to
    // work out the merge they expect.
    std::copy(ramp.begin(), ramp.end(), palettes.Pal[2].begin());
    palettes.InxSpectrs = 2;
  }
  // Sets only the frame, the folder and the stem. Picture format, separations, colours and
  // resolution keep their defaults until a test changes them.
  PrintSetRequest Request(const std::string& folder, int w, int h) {
    PrintSetRequest q;
    q.frame.library = &lib;
    q.frame.patterns = &patterns;
    q.frame.palettes = &palettes;
    q.frame.InxFn = 3;
    q.frame.InxSpectr = 2;
    q.frame.width = w;
    q.frame.height = h;
    q.frame.threads = 3;
    q.folder = folder;
    q.stem = "Волны";
    return q;
  }
};

// Paints the frame's slots before any merge, one byte a pixel and no padding between rows, so
// pixel (x, y) is at y * width + x. The tests send these through a merge to get the picture a file
// should hold.
std::vector<uint8_t> Slots(const FrameRequest& f) {
  SlotPainter painter(f);
  std::vector<uint8_t> slots(static_cast<size_t>(f.width) * f.height);
  for (int b = 0; b < painter.bandCount(); ++b) {
    // Each band writes straight into its own rows: a band whose first row is 20 in a frame 97 wide
    // starts at byte 1940.
    painter.PaintBand(b, &slots[static_cast<size_t>(painter.FirstRow(b)) * f.width]);
  }
  return slots;
}

// Runs a shell command and returns what it printed, errors included. The exit status is dropped: a
// tool that is not installed shows up as the shell's message in the text, which the failed
// expectation then prints.
std::string Output(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
  if (!pipe) return out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  return out;
}

// Single quotes keep the spaces and dashes of the file names in one shell word. The path must hold
// no single quote itself.
std::string Quote(const std::string& path) {
  return "'" + path + "'";
}

// Counts the direct entries of a folder, and a subfolder counts as one; the failure test relies on
// that for the folder it puts in the report's way.
size_t Files(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(ColourCap, AutomaticMergeGivesExactlyKColoursKeepingTheDarkestAndLightest) {
  const auto ramp = Ramp();
  for (int k = kMinColourCap; k <= kMaxColourCap; ++k) {
    const ColourMerge m = MergeColours(ramp, k);
    ASSERT_EQ(m.colours.size(), static_cast<size_t>(k)) << k;
    EXPECT_NE(std::find(m.colours.begin(), m.colours.end(), ramp[5]), m.colours.end()) << k;
    EXPECT_NE(std::find(m.colours.begin(), m.colours.end(), ramp[11]), m.colours.end()) << k;
    // Being in the list is not enough: the darkest and lightest slots must also lead to their own
    // colours, not to a neighbour's.
    EXPECT_EQ(m.colours[m.slotTo[5]], ramp[5]) << k;
    EXPECT_EQ(m.colours[m.slotTo[11]], ramp[11]) << k;
    std::set<int> used;
    for (int s = 0; s < kStoredColours; ++s) {
      // Stops the test before the index is used on the merged colours below.
      ASSERT_LT(m.slotTo[s], k);
      used.insert(m.slotTo[s]);
      // Every merged colour is one of its slots' own.
      EXPECT_NE(std::find(ramp.begin(), ramp.end(), m.colours[m.slotTo[s]]), ramp.end());
    }
    // Together with the range check this means that each merged colour has at least one slot, so
    // none of the k is idle.
    EXPECT_EQ(used.size(), static_cast<size_t>(k)) << k;
    EXPECT_EQ(m.colours[m.slotTo[16]], ramp[5]) << "black goes to the darkest";
    // The same palette, the same merge.
    const ColourMerge again = MergeColours(ramp, k);
    EXPECT_EQ(again.colours, m.colours);
    EXPECT_EQ(again.slotTo, m.slotTo);
  }
  // Sixteen different colours at k = 16 stay as they are.
  const ColourMerge all = MergeColours(ramp, 16);
  for (int s = 0; s < kStoredColours; ++s) EXPECT_EQ(all.colours[all.slotTo[s]], ramp[s]);

  // The nearest two go first, even beside the lightest: the lightest keeps its colour.
  std::array<Colour, kStoredColours> near{};
  // Greys 13 apart, from 40 to 235. Slots 3 and 9 then become near-whites two levels or less apart
  // in each channel, far closer than any other pair, so the single merge from 16 to 15 has to join
  // them.
  for (int s = 0; s < kStoredColours; ++s) near[s] = RGB(40 + 13 * s, 40 + 13 * s, 40 + 13 * s);
  near[3] = RGB(253, 254, 253);
  near[9] = RGB(255, 255, 255);
  const ColourMerge fifteen = MergeColours(near, 15);
  EXPECT_EQ(fifteen.slotTo[3], fifteen.slotTo[9]);
  EXPECT_EQ(fifteen.colours[fifteen.slotTo[3]], RGB(255, 255, 255));
  EXPECT_EQ(fifteen.slotTo[3], 3);  // in the place of its first slot

  // Fewer different colours than k: as many as there are.
  std::array<Colour, kStoredColours> few{};
  // Black, red and white in turn: three different colours, so a cap of 8 cannot be filled and the
  // list ends at 3.
  for (int s = 0; s < kStoredColours; ++s) few[s] = s % 3 == 0 ? RGB(0, 0, 0) : s % 3 == 1 ? RGB(255, 0, 0) : RGB(255, 255, 255);
  EXPECT_EQ(MergeColours(few, 8).colours.size(), 3u);
}

TEST(ColourCap, TableGivesEachSlotItsYarn) {
  const auto ramp = Ramp();
  std::array<int, kStoredColours> yarns{};
  // Slots 0, 1, 2, 3, 4 go to yarns 0, 1, 2, 0, 1 and so on. The expected yarn colours are those
  // of slots 0, 1 and 2, the first slot of each yarn.
  for (int s = 0; s < kStoredColours; ++s) yarns[s] = s % 3;
  const ColourMergeResult r = MergeByTable(ramp, 3, yarns);
  ASSERT_TRUE(r.ok()) << testing::TextOf(r.problem);
  EXPECT_EQ(r.merge.colours, (std::vector<Colour>{ramp[0], ramp[1], ramp[2]}));
  for (int s = 0; s < kStoredColours; ++s) EXPECT_EQ(r.merge.slotTo[s], s % 3);

  // Yarns are indexed from 0 but named from 1 in messages: index 3 is one past the last of three
  // yarns and is reported as yarn 4.
  yarns[7] = 3;
  EXPECT_NE(testing::TextOf(MergeByTable(ramp, 3, yarns).problem).find("пряжа 4"),
            std::string::npos);
  // Only indexes 0 and 1 are used now, which leaves the third yarn without a slot; that is refused
  // too.
  for (int s = 0; s < kStoredColours; ++s) yarns[s] = s % 2;
  EXPECT_NE(testing::TextOf(MergeByTable(ramp, 3, yarns).problem).find("Пряже 3"),
            std::string::npos);
  // Seventeen yarns cannot each have a slot when there are only sixteen slots.
  EXPECT_FALSE(MergeByTable(ramp, 17, yarns).ok());
}

TEST(ColourReport, SharesAddUpToExactlyAHundred) {
  const std::vector<std::vector<int64_t>> cases = {
      {1, 1, 1}, {1, 2, 3, 4, 5, 6, 7}, {0, 5, 0}, {999999, 1}, {7, 7, 7, 7, 7, 7}};
  for (const auto& points : cases) {
    const std::vector<double> s = SharesOf(points);
    long total = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      // Shares are counted in whole hundredths of a per cent, so the sum is exact. For {1, 1, 1}
      // plain rounding gives 3 * 3333 = 9999; one share has to be 33.34 to reach 10000, and it is
      // still within 0.01 of the true third.
      total += std::lround(s[i] * 100);
      EXPECT_NEAR(s[i], 100.0 * static_cast<double>(points[i]) /
                            std::accumulate(points.begin(), points.end(), 0.0),
                  0.01);
    }
    EXPECT_EQ(total, 10000);
  }
  // With no points at all there is nothing to divide by, and the shares are zeros rather than a
  // hundred.
  EXPECT_EQ(SharesOf({0, 0}), (std::vector<double>{0, 0}));
}

TEST(PrintSet, TiffSeparationsAndReportCoverThePictureOnce) {
  TempDir dir;
  Scene scene;
  const ColourLibraryResult lib =
      ParseColourCsv("Уголь,#050505\nСнег,#FAFAFA\n\"Синий, нить\",#3050C0\n", "Пряжа");
  ASSERT_TRUE(lib.ok());
  // Both sides are odd on purpose: 97 pixels of four bits fill 48 bytes and half of another, so
  // wrong handling of a row's end would show.
  PrintSetRequest q = scene.Request(dir / "", 97, 61);
  q.picture = PrintPicture::Tiff;
  q.separations = SeparationFormat::Png;
  q.dpi = 150;
  q.colours = 5;
  q.library = &lib.library;
  const PrintSetResult r = WritePrintSet(q);
  ASSERT_TRUE(r.ok()) << testing::TextOf(r.problem);
  ASSERT_EQ(r.colours.size(), 5u);
  ASSERT_EQ(r.files.size(), 1 + 5 + 1u);  // every colour shows

  // The painted slots through the merge are the picture.
  std::array<Colour, kStoredColours> slots{};
  std::copy_n(scene.palettes.Pal[2].begin(), kStoredColours, slots.begin());
  const ColourMerge merge = MergeColours(slots, 5);
  std::vector<uint8_t> expected = Slots(q.frame);
  // From here on each byte is an index into the merged colours, the same number that the TIFF
  // stores for the pixel.
  for (uint8_t& p : expected) p = merge.slotTo[p];

  // The TIFF as libtiff reads it.
  TIFF* tif = TIFFOpen(r.files[0].c_str(), "r");
  ASSERT_NE(tif, nullptr);
  uint16_t bits = 0, photometric = 0, compression = 0;
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  EXPECT_EQ(bits, 4);
  EXPECT_EQ(photometric, PHOTOMETRIC_PALETTE);
  EXPECT_EQ(compression, COMPRESSION_LZW);
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
  std::vector<uint8_t> read;
  for (uint32_t y = 0; y < 61; ++y) {
    ASSERT_EQ(TIFFReadScanline(tif, row.data(), y, 0), 1);
    // Two pixels share a byte, the left one in the high half. Pixel 96 is the high half of byte
    // 48, whose low half is padding and is not read.
    for (int x = 0; x < 97; ++x) read.push_back(x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4);
  }
  TIFFClose(tif);
  EXPECT_EQ(read, expected);

  // Each pixel is ink in exactly one separation, the one of its colour.
  std::vector<int> cover(expected.size(), 0);
  for (size_t c = 0; c < r.colours.size(); ++c) {
    // The files come in a fixed order: the picture, the separations in the order of the colours,
    // the report last.
    const std::string& path = r.files[1 + c];
    const std::string number = (c + 1 < 10 ? "0" : "") + std::to_string(c + 1);
    EXPECT_NE(path.find(std::string("Волны — цвет ") + number + " " + HexOf(r.colours[c].rgb)),
              std::string::npos)
        << path;
    const testing::DecodedPng png = testing::DecodePng(path);
    ASSERT_TRUE(png.ok) << path;
    EXPECT_EQ(png.bitDepth, 1);
    EXPECT_EQ(png.dpi, 150);
    ASSERT_EQ(png.rgb.size(), expected.size() * 3);
    for (size_t i = 0; i < expected.size(); ++i) {
      // Ink is black and paper white in a one-bit picture, so the red byte alone tells them apart.
      if (png.rgb[3 * i] == 0) {
        ++cover[i];
        EXPECT_EQ(expected[i], c) << "pixel " << i;
      }
    }
  }
  // Counting the ones catches both a pixel that no separation inks and a pixel inked twice.
  EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), static_cast<long>(cover.size()));
  // The darkest colour is named after the library's charcoal.
  EXPECT_NE(r.files[1 + merge.slotTo[5]].find("Уголь"), std::string::npos);

  // The report: a line a colour, shares adding up to 100.
  const std::string report = testing::ReadFileBytes(r.files.back());
  EXPECT_EQ(r.files.back(), dir / "Волны — цвета.csv");
  EXPECT_EQ(report, FormatColourReport(r.colours, &lib.library));
  // Five colours and the heading make six line ends.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 6);
  EXPECT_NE(report.find(",Уголь,#050505,"), std::string::npos) << report;
  double sum = 0;
  int64_t points = 0;
  for (const PrintColour& c : r.colours) {
    sum += c.share;
    points += c.points;
    // The address difference is the colour's index, which is also the pixel value it has in the
    // expected picture.
    EXPECT_EQ(c.points, std::count(expected.begin(), expected.end(), &c - r.colours.data()));
  }
  EXPECT_NEAR(sum, 100, 1e-9);
  EXPECT_EQ(points, 97 * 61);
}

TEST(PrintSet, TiffAndBmpAsIndependentReadersSeeThem) {
  TempDir dir;
  Scene scene;
  PrintSetRequest q = scene.Request(dir / "", 120, 80);
  q.colours = 6;
  q.dpi = 200;
  q.separations = SeparationFormat::Tiff;
  const PrintSetResult tiff = WritePrintSet(q);
  ASSERT_TRUE(tiff.ok()) << testing::TextOf(tiff.problem);
  const std::string info = Output("tiffinfo " + Quote(tiff.files[0]));
  EXPECT_NE(info.find("Image Width: 120 Image Length: 80"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 200, 200 pixels/inch"), std::string::npos) << info;
  EXPECT_NE(info.find("Bits/Sample: 4"), std::string::npos) << info;
  EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
  EXPECT_NE(info.find("Photometric Interpretation: palette color"), std::string::npos) << info;
  const std::string seen = Output("identify -verbose " + Quote(tiff.files[0]));
  EXPECT_NE(seen.find("Colors: 6\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Resolution: 200x200"), std::string::npos) << seen;
  const std::string separation = Output("tiffinfo " + Quote(tiff.files[1]));
  EXPECT_NE(separation.find("Bits/Sample: 1"), std::string::npos) << separation;
  EXPECT_NE(separation.find("CCITT Group 4"), std::string::npos) << separation;
  // In this scheme a set bit is black, so the ink of a separation is stored as ones.
  EXPECT_NE(separation.find("min-is-white"), std::string::npos) << separation;

  // A loom's BMP: knots and knots a centimetre, exactly k colours in its table.
  q.picture = PrintPicture::Bmp;
  q.separations = SeparationFormat::None;
  q.knotsPerCm = 12;
  q.frame.width = 101;  // rows padded to four bytes
  // The frame and the folder stay the same for both caps, and the stem carries k so that one set
  // does not overwrite the other.
  for (int k : {2, 9}) {
    q.colours = k;
    q.stem = "Ковёр " + std::to_string(k);
    const PrintSetResult bmp = WritePrintSet(q);
    ASSERT_TRUE(bmp.ok()) << testing::TextOf(bmp.problem);
    // With separations off, only the picture and the report are left.
    ASSERT_EQ(bmp.files.size(), 2u);
    const std::string b = Output("identify -verbose " + Quote(bmp.files[0]));
    EXPECT_NE(b.find("Geometry: 101x80+0+0"), std::string::npos) << b;
    EXPECT_NE(b.find("Colormap entries: " + std::to_string(k) + "\n"), std::string::npos) << b;
    EXPECT_NE(b.find("Colors: " + std::to_string(k) + "\n"), std::string::npos) << b;
    // 1200 pixels a metre, which ImageMagick tells a centimetre.
    EXPECT_NE(b.find("Resolution: 12x12"), std::string::npos) << b;
    EXPECT_NE(b.find("Units: PixelsPerCentimeter"), std::string::npos) << b;
    // Its pixels, as ImageMagick reads them (rows bottom up, padded), are the merged picture.
    const std::string png = dir / ("bmp-" + std::to_string(k) + ".png");
    // The prefix asks for full colour, not a palette, so the colours are compared by value and the
    // order of the table does not matter.
    Output("convert " + Quote(bmp.files[0]) + " " + Quote("png24:" + png));
    const testing::DecodedPng decoded = testing::DecodePng(png);
    ASSERT_TRUE(decoded.ok);
    std::array<Colour, kStoredColours> slots{};
    std::copy_n(scene.palettes.Pal[2].begin(), kStoredColours, slots.begin());
    const ColourMerge merge = MergeColours(slots, k);
    std::vector<uint8_t> expected;
    for (const uint8_t slot : Slots(q.frame)) {
      const Colour c = merge.colours[merge.slotTo[slot]];
      expected.insert(expected.end(), {static_cast<uint8_t>(Red(c)), static_cast<uint8_t>(Green(c)),
                                       static_cast<uint8_t>(Blue(c))});
    }
    EXPECT_EQ(decoded.rgb, expected);
    const std::string bytes = testing::ReadFileBytes(bmp.files[0]);
    ASSERT_GT(bytes.size(), 54u);
    // 54 bytes of headers, four bytes a table entry, and 80 rows of 101 bytes padded to 104. For k
    // = 9 that is 54 + 36 + 8320 = 8410.
    EXPECT_EQ(bytes.size(), 54u + 4 * k + 104 * 80);
    // Eight bits even for two colours; the cap shows only in the table's length.
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 8);  // bits a pixel
    EXPECT_EQ(static_cast<uint8_t>(bytes[46]), k);  // colours used
  }
}

TEST(PrintSet, AFailedOrCancelledSetLeavesNothing) {
  TempDir dir;
  Scene scene;
  PrintSetRequest q = scene.Request(dir / "", 64, 40);
  q.separations = SeparationFormat::Png;
  q.colours = 4;
  // A folder where the report goes: the picture and the separations were complete, and go;
  // a picture of the same name from before stays as it was.
  ASSERT_EQ(::mkdir((dir / "Волны — цвета.csv").c_str(), 0755), 0);
  testing::WriteFileBytes(dir / "Волны.tif", "before");
  const PrintSetResult failed = WritePrintSet(q);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.problem->kind, Problem::Kind::WriteFailed);
  EXPECT_NE(failed.problem->text.find("Не удалось записать файл " + dir / "Волны — цвета.csv"),
            std::string::npos)
      << failed.problem->text;
  // The two entries are the blocking folder and the older picture, both there before the call.
  EXPECT_EQ(Files(dir / ""), 2u);
  EXPECT_EQ(testing::ReadFileBytes(dir / "Волны.tif"), "before");
  ::unlink((dir / "Волны.tif").c_str());

  std::atomic<bool> stop{true};
  ::rmdir((dir / "Волны — цвета.csv").c_str());
  // The flag is up before the writing starts. With the older picture and the folder removed first,
  // an empty folder afterwards proves that nothing was written and left.
  q.frame.cancel = &stop;
  const PrintSetResult cancelled = WritePrintSet(q);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.problem->kind, Problem::Kind::Cancelled);
  EXPECT_EQ(Files(dir / ""), 0u);

  // The cancel flag has to go first, or the request could end as cancelled and the size limit
  // would go untested. One pixel over the limit in width is enough to be refused.
  q.frame.cancel = nullptr;
  q.frame.width = kMaxPicturePixels + 1;
  EXPECT_EQ(WritePrintSet(q).problem->kind, Problem::Kind::Invalid);
}

}  // namespace
}  // namespace tess
