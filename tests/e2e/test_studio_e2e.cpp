// The designer's way from a pattern to the files a print shop takes, in the real program on
// Qt's offscreen platform: a half-drop true repeat of 32 × 32 cm chosen in "Файлы для
// печати…", four balanced colourways towards hues in "Колориты…", matched to a small colour
// library and exported with their print sets and the PDF sheet. The dialogs are answered as a
// user would; the files are read back by libtiff and poppler's tools.
//
// At 30 dpi rather than 150, to stay quick: the tile is planned, painted and written by the
// same code at every resolution.
#include <gtest/gtest.h>
#include <tiffio.h>

// Before Qt, whose "slots" would stand for nothing in it.
// clang-format off
#include "palette/print_set.h"
// clang-format on

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "image/recipe.h"
#include "platform/qt/colourways_dialog.h"
#include "platform/qt/print_files_dialog.h"
#include "render/frame.h"
#include "repeat/tile.h"
#include "tests/e2e/program.h"
#include "tests/image/decoded_png.h"
#include "ui/main_window.h"
#include "ui/snapshot.h"
#include "ui/workshop.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using e2e::WhenDialogOpens;

constexpr int kDpi = 30;
constexpr int kHalfDrop = static_cast<int>(platform::RepeatKind::HalfDrop) + 1;  // after "нет"

QAction* WorkshopAction(QMainWindow& window, const QString& text) {
  for (QAction* top : window.menuBar()->actions()) {
    if (!top->menu() || top->text().remove(QLatin1Char('&')) != QString::fromUtf8("Мастерская")) {
      continue;
    }
    for (QAction* a : top->menu()->actions()) {
      if (a->text().remove(QLatin1Char('&')).startsWith(text)) return a;
    }
  }
  return nullptr;
}

std::string OutputOf(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

std::string Quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

// An indexed or one-bit TIFF read back by libtiff: its pixels as indices (ink as 1).
struct Tiff {
  bool ok = false;
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, compression = 0, photometric = 0, unit = 0;
  float xres = 0, yres = 0;
  std::vector<uint8_t> pixels;
};

Tiff ReadTiff(const fs::path& path) {
  Tiff t;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return t;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t.bits);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &t.compression);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &t.xres);
  TIFFGetField(tif, TIFFTAG_YRESOLUTION, &t.yres);
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &t.unit);
  std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tif)));
  t.pixels.resize(static_cast<size_t>(t.width) * t.height);
  for (uint32_t y = 0; y < t.height; ++y) {
    if (TIFFReadScanline(tif, line.data(), y) < 0) {
      TIFFClose(tif);
      return t;
    }
    for (uint32_t x = 0; x < t.width; ++x) {
      const uint32_t bit = x * t.bits;
      const uint8_t byte = line[bit / 8];
      const int shift = 8 - t.bits - static_cast<int>(bit % 8);
      t.pixels[static_cast<size_t>(y) * t.width + x] =
          static_cast<uint8_t>((byte >> shift) & ((1 << t.bits) - 1));
    }
  }
  TIFFClose(tif);
  t.ok = true;
  return t;
}

std::vector<std::vector<std::string>> Csv(const fs::path& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        fields.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// Checks one print set: the picture an LZW TIFF of at most `colours` palette entries at
// kDpi, the separations covering each pixel once and agreeing with it, the report's shares
// adding up to 100; returns the picture and the library names the report gives.
Tiff CheckPrintSet(const fs::path& folder, const std::string& stem, int colours,
                   std::set<std::string>& libraryNames) {
  const fs::path picture = folder / (stem + ".tif");
  Tiff t = ReadTiff(picture);
  EXPECT_TRUE(t.ok) << picture;
  if (!t.ok) return t;
  EXPECT_EQ(t.compression, COMPRESSION_LZW) << picture;
  EXPECT_EQ(t.photometric, PHOTOMETRIC_PALETTE) << picture;
  EXPECT_LE(t.bits, 8);
  EXPECT_FLOAT_EQ(t.xres, kDpi);
  EXPECT_FLOAT_EQ(t.yres, kDpi);
  EXPECT_EQ(t.unit, RESUNIT_INCH);
  // The independent reader says the same.
  const std::string info = OutputOf("tiffinfo " + Quoted(picture) + " 2>&1");
  EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 30, 30 pixels/inch"), std::string::npos) << info;
  EXPECT_NE(info.find("Color Map"), std::string::npos) << info;

  const auto report = Csv(folder / (stem + " — цвета.csv"));
  EXPECT_GE(report.size(), 2u);
  EXPECT_LE(report.size(), static_cast<size_t>(colours));
  double shares = 0;
  int64_t points = 0;
  std::map<int, int64_t> counted;
  for (const auto& row : report) {
    EXPECT_GE(row.size(), 11u);
    if (row.size() < 11) return t;
    shares += std::stod(row[row.size() - 1]);
    points += std::stoll(row[row.size() - 2]);
    EXPECT_FALSE(row[6].empty()) << "a colour without its library match";
    libraryNames.insert(row[6]);
  }
  EXPECT_NEAR(shares, 100.0, 1e-9);
  EXPECT_EQ(points, static_cast<int64_t>(t.width) * t.height);
  for (const uint8_t p : t.pixels) {
    EXPECT_LT(p, report.size());
    ++counted[p];
  }

  // The separations: one-bit TIFFs of the same size, each pixel inked in exactly one, that
  // of its colour.
  std::vector<int> cover(t.pixels.size(), 0);
  int separations = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    const std::string head = stem + " — цвет ";
    if (name.rfind(head, 0) != 0 || e.path().extension() != ".tif") continue;
    const int colour = std::stoi(name.substr(head.size(), 2)) - 1;
    const Tiff s = ReadTiff(e.path());
    EXPECT_TRUE(s.ok) << name;
    EXPECT_EQ(s.width, t.width);
    EXPECT_EQ(s.height, t.height);
    if (!s.ok || s.pixels.size() != t.pixels.size()) return t;
    EXPECT_EQ(s.bits, 1);
    EXPECT_FLOAT_EQ(s.xres, kDpi);
    ++separations;
    const uint8_t ink = s.photometric == PHOTOMETRIC_MINISWHITE ? 1 : 0;
    for (size_t i = 0; i < s.pixels.size(); ++i) {
      if (s.pixels[i] != ink) continue;
      ++cover[i];
      EXPECT_EQ(t.pixels[i], colour) << name << " at " << i;
    }
  }
  EXPECT_EQ(separations, static_cast<int>(counted.size()));
  EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), static_cast<ptrdiff_t>(cover.size()));
  return t;
}

// The tile laid 2 x 2, each column of tiles half a tile lower than the one before, against
// the pattern's plane painted directly over the same part at the same step (its middle at
// the tiles' common corner): a true tile differs from it only where a value lies on a
// colour level, and every edge meets the edge beside it as the plane has it.
void ExpectSeamlessHalfDrop(const Tiff& t, const Snapshot& scene, const TilePlan& plan,
                            const ColourMerge& merge) {
  const int w = static_cast<int>(t.width), h = static_cast<int>(t.height);
  ASSERT_EQ(w, plan.width);
  ASSERT_EQ(h, plan.height);
  ASSERT_EQ(w % 2, 0);
  ASSERT_EQ(h % 2, 0);
  TilePlan wide = plan;
  wide.width *= 2;
  wide.height *= 2;
  wide.M = static_cast<float>(std::sqrt(PlaneStep(plan.M, plan.width) * 2 * plan.width));
  PatternTable table;
  std::vector<uint8_t> plane;
  ASSERT_TRUE(PaintSlots(TileFrame(scene.Frame(w, h, nullptr), wide, table), plane));
  int64_t differ = 0, seamDiffer = 0, seamPixels = 0;
  for (int y = 0; y < 2 * h; ++y) {
    for (int x = 0; x < 2 * w; ++x) {
      int tx, ty;
      InTile(TileType::HalfDrop, w, h, x - w / 2 + 2 * w, y - h / 2 + 2 * h, tx, ty);
      const uint8_t laid = t.pixels[static_cast<size_t>(ty) * w + tx];
      const uint8_t painted =
          merge.slotTo[std::min<int>(plane[static_cast<size_t>(y) * 2 * w + x], 16)];
      const bool seam = tx == 0 || tx == w - 1 || ty == 0 || ty == h - 1;
      differ += laid != painted;
      seamPixels += seam;
      seamDiffer += seam && laid != painted;
    }
  }
  EXPECT_LE(differ, 4 * int64_t{w} * h / 10000) << "of " << 4 * w * h;
  EXPECT_LE(seamDiffer, std::max<int64_t>(1, seamPixels / 10000)) << "of " << seamPixels;
  // Something to compare: the tile has several colours.
  EXPECT_LT(std::count(t.pixels.begin(), t.pixels.end(), t.pixels[0]),
            static_cast<long>(t.pixels.size()) * 9 / 10);
}

std::array<Colour, kStoredColours> Sixteen(const std::array<Colour, 16>& c) {
  std::array<Colour, kStoredColours> out{};
  std::copy_n(c.begin(), kStoredColours, out.begin());
  return out;
}

TEST(StudioEndToEnd, APatternToAHalfDropRepeatInFourColourwaysWithTheirPrintFilesAndSheet) {
  e2e::Program p("tess-e2e-studio", true, QSize(1000, 700));
  ASSERT_TRUE(p.started);
  auto& w = *p.logic;
  platform::QtWindow& window = *p.window;
  // Pattern 4 has a centred lattice at its default scales: a half-drop unit half its
  // rectangle.
  w.SelectPattern(4);
  const fs::path library = fs::path(TESS_TEST_DATA) / "colour-library-small.csv";
  const fs::path print = p.dir / "печать", ways = p.dir / "колориты";
  fs::create_directories(print);
  fs::create_directories(ways);
  const int side = PixelsOf(32, kDpi);
  const Snapshot scene = w.TakeSnapshot();
  const std::atomic<bool> never{false};
  const RepeatPlan plan =
      PlanRepeat(scene, platform::RepeatKind::HalfDrop, side, side, kDpi, never);
  ASSERT_TRUE(plan.ok) << plan.text;

  // "Файлы для печати…": the half-drop tile of 32 × 32 cm, TIFF separations, the library.
  QAction* printFiles = WorkshopAction(window, QString::fromUtf8("Файлы для печати"));
  ASSERT_NE(printFiles, nullptr);
  QString note;
  WhenDialogOpens(
      [&](QWidget* d) {
        auto* dialog = dynamic_cast<platform::qt::PrintFilesDialog*>(d);
        dialog->units()->setCurrentIndex(1);  // centimetres
        dialog->dpiBox()->setValue(kDpi);
        dialog->widthBox()->setValue(32);
        dialog->heightBox()->setValue(32);
        dialog->separationsBox()->setCurrentIndex(static_cast<int>(platform::SeparationKind::Tiff));
        dialog->repeatBox()->setCurrentIndex(kHalfDrop);
        dialog->libraryEdit()->setText(QString::fromStdString(library.string()));
        dialog->folderEdit()->setText(QString::fromStdString(print.string()));
        dialog->stemEdit()->setText(QStringLiteral("Узор"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->repeatNote()->text().isEmpty(); }, 5000));
        note = dialog->repeatNote()->text();
        dialog->okButton()->click();
      },
      [](QWidget* d) { return dynamic_cast<platform::qt::PrintFilesDialog*>(d) != nullptr; });
  printFiles->trigger();
  // The dialog says the tile found, as the picture dialog does.
  EXPECT_TRUE(note.contains(QString::fromUtf8("со сдвигом по вертикали на половину")))
      << note.toStdString();
  const fs::path report = print / "Узор — цвета.csv";
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(report); }, 20000));
  std::set<std::string> names;
  const Tiff tile = CheckPrintSet(print, "Узор", 16, names);
  ASSERT_TRUE(tile.ok);
  // Whole units as near as can be to the size asked: a half-drop tile of even sides.
  EXPECT_EQ(tile.width % 2, 0u);
  EXPECT_EQ(static_cast<int>(tile.width), plan.width);
  EXPECT_EQ(static_cast<int>(tile.height), plan.height);
  std::array<Colour, 16> current{};
  std::copy_n(scene.palettes.Pal[scene.InxSpectr].begin(), 16, current.begin());
  ExpectSeamlessHalfDrop(tile, scene, plan.tile, MergeColours(Sixteen(current), 16));

  // "Колориты…": four balanced colourways towards hues, exported with their print sets of
  // the same tile, capped at 8 colours, and the sheet matched to the library.
  QAction* colourways = WorkshopAction(window, QString::fromUtf8("Колориты"));
  ASSERT_NE(colourways, nullptr);
  std::vector<std::string> wayNames;
  std::vector<std::array<Colour, 16>> wayColours;
  WhenDialogOpens(
      [&](QWidget* d) {
        auto* dialog = dynamic_cast<platform::qt::ColourwaysDialog*>(d);
        dialog->nameEdit()->setText(QStringLiteral("Весна"));
        dialog->countBox()->setValue(4);
        dialog->moveBox()->setCurrentIndex(static_cast<int>(platform::ColourwayMove::Hue));
        dialog->generateButton()->click();
        dialog->folderEdit()->setText(QString::fromStdString(ways.string()));
        dialog->repeatBox()->setCurrentIndex(kHalfDrop);
        dialog->printSetsBox()->setChecked(true);
        dialog->coloursBox()->setValue(8);
        dialog->libraryEdit()->setText(QString::fromStdString(library.string()));
        const platform::ColourwaysChoice c = dialog->Choice();
        for (const auto& way : c.palettes) {
          wayNames.push_back(way.name);
          wayColours.push_back(way.colours);
        }
        // The size of the tile asked for, at the resolution.
        dialog->widthBox()->setValue(side);
        dialog->heightBox()->setValue(side);
        dialog->dpiBox()->setValue(kDpi);
        dialog->exportButton()->click();
      },
      [](QWidget* d) { return dynamic_cast<platform::qt::ColourwaysDialog*>(d) != nullptr; });
  colourways->trigger();
  ASSERT_EQ(wayNames.size(), 4u);
  const fs::path sheet = ways / "Весна — колориты.pdf";
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(sheet); }, 30000));
  QTest::qWait(100);

  std::set<std::string> libraryNames;
  for (int i = 0; i < 4; ++i) {
    std::string stem;
    for (const auto& e : fs::directory_iterator(ways)) {
      const std::string name = e.path().filename().string();
      const std::string head = "Весна — 0" + std::to_string(i + 1) + " ";
      if (name.rfind(head, 0) == 0 && e.path().extension() == ".png") {
        stem = e.path().stem().string();
      }
    }
    ASSERT_FALSE(stem.empty()) << "colourway " << i + 1;
    const Tiff t = CheckPrintSet(ways, stem, 8, libraryNames);
    ASSERT_TRUE(t.ok);
    // Every colourway has the tile of the print files.
    EXPECT_EQ(t.width, tile.width);
    EXPECT_EQ(t.height, tile.height);
    const ColourMerge merge = MergeColours(Sixteen(wayColours[i]), 8);
    ExpectSeamlessHalfDrop(t, scene, plan.tile, merge);
    // The colourway's picture is the same tile, pixel for pixel, with its recipe.
    const testing::DecodedPng png = testing::DecodePng((ways / (stem + ".png")).string());
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, static_cast<int>(t.width));
    ASSERT_EQ(png.height, static_cast<int>(t.height));
    long unlike = 0;
    for (size_t k = 0; k < t.pixels.size(); ++k) {
      const Colour c = RGB(png.rgb[3 * k], png.rgb[3 * k + 1], png.rgb[3 * k + 2]);
      int slot = 16;
      for (int s = 15; s >= 0; --s) {
        if (wayColours[i][s] == c) slot = s;
      }
      unlike += merge.slotTo[std::min(slot, 16)] != t.pixels[k];
    }
    EXPECT_EQ(unlike, 0);
    const RecipeResult recipe = ReadRecipeFromPng((ways / (stem + ".png")).string());
    ASSERT_TRUE(recipe.ok());
    EXPECT_EQ(recipe.recipe.repeat, Repeat::HalfDrop);
    EXPECT_EQ(recipe.recipe.tileWidth, plan.width);
  }

  // The sheet opens in a PDF reader and names every colourway and its library colours.
  const fs::path page = p.dir / "лист";
  EXPECT_EQ(std::system(("pdftoppm -r 20 -png -f 1 -l 1 " + Quoted(sheet) + " " + Quoted(page) +
                         " >/dev/null 2>&1")
                            .c_str()),
            0);
  bool rendered = false;
  for (const auto& e : fs::directory_iterator(p.dir)) {
    rendered |= e.path().filename().string().rfind("лист", 0) == 0;
  }
  EXPECT_TRUE(rendered);
  std::string text = OutputOf("pdftotext " + Quoted(sheet) + " - 2>/dev/null");
  for (const std::string& name : wayNames) EXPECT_NE(text.find(name), std::string::npos) << name;
  EXPECT_NE(text.find("ΔE"), std::string::npos);
  int found = 0;
  for (const std::string& name : libraryNames) found += text.find(name) != std::string::npos;
  EXPECT_GE(found, 1);
  // The sheet matches all 16 colours of a colourway, the reports the merged ones: a colour
  // of the report is one of the palette's, so its library colour is on the sheet.
  for (const std::string& name : libraryNames)
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace tess
