// Colourways in Qt: an exported set is one indexed PNG a colourway with that colourway's
// palette and a PDF sheet that a PDF reader renders and whose text holds every colourway's
// name, hex and library colour; the dialog paints every colourway shown, generates from the
// first and fits a small screen scaled twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "formulas/pattern.h"
#include "palette/colourways.h"
#include "platform/qt/colourways_dialog.h"
#include "platform/qt/qt_services.h"
#include "tests/image/decoded_png.h"
#include "tests/image/temp_dir.h"
#include "ui/colourways.h"

namespace tess {
namespace {

using testing::TempDir;

// The pdf tools are run through the shell and judged by their text alone, since the exit status is
// not looked at. If the pipe cannot be opened the result is empty and the searches in it fail.
std::string Output(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
  if (!pipe) return out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  return out;
}

// Keeps a path with spaces and dashes as one argument; a single quote inside it would end the word
// early.
std::string Quote(const std::string& path) {
  return "'" + path + "'";
}

// Builds a snapshot by hand around pattern 36 and palette row 0, without a database. Only what the
// export needs here is set.
Snapshot Scene() {
  Snapshot s;
  s.library = &kLibraryTess0707;
  s.InxFn = 36;
  s.patterns.InxFns = 100;
  s.patterns.StrNameFn[36] = "Волны";
  s.patterns.M[36] = 3;
  s.patterns.Mz[36] = 4;
  s.palettes.InxSpectrs = 0;
  s.palettes.StrNameSps[0] = "Исходная";
  // Runs from (0, 100, 255) to (225, 100, 30) with all sixteen different, so a palette entry
  // written in the wrong place would not pass.
  for (int k = 0; k < kStoredColours; ++k) s.palettes.Pal[0][k] = RGB(15 * k, 100, 255 - 15 * k);
  return s;
}

TEST(Colourways, ExportWritesAPictureAColourwayAndASheetAPdfReaderReads) {
  const Snapshot scene = Scene();
  Sixteen base{};
  std::copy_n(scene.palettes.Pal[0].begin(), kStoredColours, base.begin());
  // The first colourway is the base itself, unchanged, beside two that are turned from it.
  ColourwaySet set{"Весна",
                   {{"Исходная", base},
                    {"Закат", TowardsHue(base, 30, 0.7)},
                    {"Лес", TowardsHue(base, 140, 0.7)}}};
  ColourLibrary library{"Пряжа", {}};
  for (const auto& [name, rgb] :
       {std::pair{"Алый шёлк", RGB(200, 20, 30)}, std::pair{"Морская волна", RGB(20, 120, 140)},
        std::pair{"Сливочный", RGB(250, 240, 210)}}) {
    // The library is filled by hand, so the Lab value of each colour has to be worked out here
    // along with its RGB.
    library.colours.push_back({name, rgb, CieLabOf(rgb)});
  }
  TempDir dir;
  ColourwaysExport how;
  how.folder = dir / "";
  // Joining an empty name leaves a slash at the end, and the export is given the folder without
  // it.
  how.folder.pop_back();
  how.width = 160;
  how.height = 100;
  how.dpi = 150;
  // The export gets a pointer, so the library has to live until the call is over.
  how.library = &library;
  how.edition = "TESS0707";
  platform::QtServices services;
  std::atomic<bool> cancelled{false};
  // On a worker thread, as the program exports.
  ColourwaysExportResult r;
  // The join comes before anything reads r, so the result is complete and the captured references
  // cannot outlive their variables.
  std::thread([&] { r = ExportColourways(scene, set, how, services, cancelled, {}); }).join();
  ASSERT_FALSE(r.problem) << r.problem->text;
  // Three pictures, in the order of the colourways, and the sheet at the end.
  ASSERT_EQ(r.files.size(), 4u);
  EXPECT_EQ(r.files[1], dir / "Весна — 02 Закат.png");
  EXPECT_EQ(r.files[3], dir / "Весна — колориты.pdf");
  for (size_t i = 0; i < set.ways.size(); ++i) {
    const testing::DecodedPng png = testing::DecodePng(r.files[i]);
    ASSERT_EQ(png.width, 160) << r.files[i];
    // A guard for the sixteen reads below; the file may hold more entries than the stored colours.
    ASSERT_GE(png.palette.size(), 16u);
    for (int k = 0; k < kStoredColours; ++k) EXPECT_EQ(png.palette[k], set.ways[i].colours[k]);
  }
  // Nothing but the four files may be in the folder. This has to be counted now, because the page
  // rendered below goes into the same folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(how.folder),
                          std::filesystem::directory_iterator()),
            4);

  const std::string pdf = r.files[3];
  const std::string page = dir / "page";
  // One page at a low resolution is enough to prove that the sheet can be drawn.
  Output("pdftoppm -r 30 -png -f 1 -l 1 " + Quote(pdf) + " " + Quote(page));
  bool rendered = false;
  for (const auto& e : std::filesystem::directory_iterator(how.folder)) {
    // The tool adds a page number to the name it is given, so the picture is looked for by its
    // beginning and extension.
    if (e.path().filename().string().rfind("page", 0) == 0 && e.path().extension() == ".png") {
      rendered = testing::DecodePng(e.path().string()).width > 100;
    }
  }
  EXPECT_TRUE(rendered) << Output("pdfinfo " + Quote(pdf));
  const std::string text = Output("pdftotext -layout " + Quote(pdf) + " -");
  EXPECT_NE(text.find("Весна"), std::string::npos) << text;
  for (const Colourway& w : set.ways) {
    EXPECT_NE(text.find(w.name), std::string::npos) << w.name;
    for (Colour c : w.colours) EXPECT_NE(text.find(HexOf(c)), std::string::npos) << HexOf(c);
  }
  EXPECT_NE(text.find("ΔE2000"), std::string::npos);
  // Which library colours are nearest depends on the palettes, so one name out of three is enough.
  EXPECT_TRUE(text.find("Алый шёлк") != std::string::npos ||
              text.find("Морская волна") != std::string::npos ||
              text.find("Сливочный") != std::string::npos);

  // A3, eight colourways: every one on the sheet, over more than one page where needed.
  ColourwaySet eight{"Восемь", {}};
  for (int i = 0; i < kMaxColourways; ++i) {
    eight.ways.push_back({"Колорит " + std::to_string(i + 1), TowardsHue(base, 45.0 * i, 0.5)});
  }
  // This time the sheet is made without a library. The set has a different name, so its files do
  // not replace those of the first export.
  how.library = nullptr;
  how.paper = platform::SheetPaper::A3;
  const ColourwaysExportResult a3 = ExportColourways(scene, eight, how, services, cancelled, {});
  ASSERT_FALSE(a3.problem) << a3.problem->text;
  const std::string a3text = Output("pdftotext " + Quote(a3.files.back()) + " -");
  for (const Colourway& w : eight.ways) EXPECT_NE(a3text.find(w.name), std::string::npos);
  // A3 is 297 x 420 mm; at 72 points an inch that is 841.9 x 1190.6, which the tool rounds to 842
  // x 1191.
  EXPECT_NE(Output("pdfinfo " + Quote(a3.files.back())).find("842 x 1191"), std::string::npos);
}

platform::ColourwaysRequest Request() {
  platform::ColourwaysRequest r;
  r.title = "Колориты";
  r.current = "Текущий узор: «Волны».";
  for (int i = 0; i < 2; ++i) {
    platform::ColourwayPalette p{"Палитра " + std::to_string(i), {}};
    // One flat colour a palette, (0, 90, 200) and (40, 90, 200), so the two can be told apart by
    // any entry.
    p.colours.fill(RGB(40 * i, 90, 200));
    r.initial.palettes.push_back(p);
    r.table.push_back(p);
  }
  r.initial.name = "Набор";
  r.initial.width = 200;
  r.initial.height = 100;
  r.initial.folder = "/tmp";
  r.maxSide = 1000;
  // Fills the picture with the palette's first colour and returns at once, so the tests wait for
  // the dialog and not for painting. The top byte 0xFF makes each pixel opaque.
  r.preview = [](const std::array<Colour, 16>& c, int w, int h, const std::atomic<bool>&,
                 platform::Image& out, const std::function<void(const platform::Image&)>&) {
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<size_t>(w) * h,
                      0xFF000000u | (Red(c[0]) << 16) | (Green(c[0]) << 8) | Blue(c[0]));
    return true;
  };
  // Calls the program's real generator; only the array type has to be changed on the way.
  r.generate = [](const std::array<Colour, 16>& from, const platform::ColourwayGeneration& how) {
    Sixteen s{};
    std::copy(from.begin(), from.end(), s.begin());
    return GenerateColourways(s, how);
  };
  return r;
}

// Keeps the event loop running while it waits, so the dialog can go on working, and gives up after
// five seconds. The condition is asked once more at the end, and that answer is returned.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 5000) QTest::qWait(10);
  return done();
}

TEST(ColourwaysDialog, PaintsEveryColourwayShownAndGeneratesFromTheFirst) {
  platform::qt::ColourwaysDialog dialog(Request());
  dialog.show();
  ASSERT_TRUE(WaitFor([&] { return dialog.previewsShown() >= 2; }));
  dialog.countBox()->setValue(4);
  // Pictures are counted from 0: with four colourways, number 3 is the last one shown and number 4
  // is hidden.
  EXPECT_TRUE(dialog.picture(3)->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.picture(4)->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.targetBox()->count(), 4);
  // The counter only grows, so it is noted before generating. The first colourway is the source
  // and stays, which leaves at least three new previews to wait for.
  const int before = dialog.previewsShown();
  dialog.hueBox()->setValue(0);
  dialog.generateButton()->click();
  ASSERT_TRUE(WaitFor([&] { return dialog.previewsShown() >= before + 3; }));
  const platform::ColourwaysChoice c = dialog.Choice();
  ASSERT_EQ(c.palettes.size(), 4u);
  // A fresh request gives the palette as it was before generating, to show that the first
  // colourway was not touched.
  EXPECT_EQ(c.palettes[0].colours, Request().initial.palettes[0].colours);
  EXPECT_NE(c.palettes[1].colours, c.palettes[0].colours);
  EXPECT_EQ(c.palettes[1].name.rfind("Оттенок", 0), 0u) << c.palettes[1].name;
  EXPECT_EQ(c.name, "Набор");
  EXPECT_FALSE(c.exportSet);
  // A palette of the table into colourway 3.
  dialog.targetBox()->setCurrentIndex(2);
  dialog.tableBox()->setCurrentIndex(1);
  // The button is found by its label, where the ampersand marks the shortcut key and is part of
  // the text.
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    if (b->text() == "&Взять") b->click();
  }
  EXPECT_EQ(dialog.Choice().palettes[2].name, "Палитра 1");
  // Export needs a folder; with one it closes the dialog as accepted.
  dialog.folderEdit()->clear();
  dialog.exportButton()->click();
  // A refused export must leave the dialog open with a message, so the user can still enter a
  // folder.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.message()->text().isEmpty());
  dialog.folderEdit()->setText("/tmp");
  dialog.exportButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.Choice().exportSet);
}

// Run on a screen of 1024 x 768 scaled twice.
TEST(ColourwaysDialog, FitsTheScreen) {
  // Scaled twice, that screen has only 512 x 384 logical pixels to offer, less whatever the
  // desktop keeps for itself.
  platform::qt::ColourwaysDialog dialog(Request());
  dialog.show();
  // The window gets its final size and frame once the events of showing it have been handled.
  QTest::qWait(50);
  const QRect screen = dialog.screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << screen.width() << "x" << screen.height();
  EXPECT_TRUE(dialog.exportButton()->isVisible());
}

}  // namespace
}  // namespace tess
