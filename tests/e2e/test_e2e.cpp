// The real program on Qt's offscreen platform: TESS0707 started on a copy of its default
// database, a slide run started with a click on У-1 as a user would, and the painted
// picture compared pixel by pixel with the command-line renderer's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "platform/qt/qt_services.h"
#include "platform/qt/qt_window.h"
#include "render/frame.h"
#include "store/ini.h"
#include "ui/main_window.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

struct Program {
  fs::path dir;
  platform::QtServices services;
  std::unique_ptr<MainWindow> logic;
  std::unique_ptr<platform::QtWindow> window;

  Program() {
    dir = fs::temp_directory_path() / ("tess-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(TESS_DEFAULT_DATA) / "TESS0707.ini", dir / "TESS0707.ini",
                  fs::copy_options::overwrite_existing);
    logic = std::make_unique<MainWindow>(kEditionTess0707, services, (dir / "TESS0707.ini").string());
    EXPECT_TRUE(logic->Start());
    window = std::make_unique<platform::QtWindow>(logic->frame());
    window->resize(1280, 900);
    window->show();
    for (int k = 0; k < 20; ++k) QApplication::processEvents();
  }
  ~Program() {
    window.reset();
    logic.reset();
    fs::remove_all(dir);
  }
  void Click(const platform::Control& c) {
    QWidget* w = window->WidgetOf(c);
    ASSERT_NE(w, nullptr) << c.name();
    QTest::mouseClick(w, Qt::LeftButton);
  }
};

TEST(EndToEnd, OneCellFrameIsThePictureOfTheRenderer) {
  Program p;
  MainWindow& w = *p.logic;
  // Frame by frame, so that the run returns after one frame.
  p.window->ActionOf(*w.c.mnuRejSC)->trigger();
  ASSERT_EQ(w.db.settings.InxNonStop, kFalse);
  const int16_t pattern = w.db.settings.InxFn;
  p.Click(*w.c.GP3DFns[1]);  // the run paints inside the click and returns after the frame
  EXPECT_TRUE(w.c.GP3DFns[1]->down());
  EXPECT_EQ(w.stage.InxStop, kTrue);

  const platform::Picture& surf = *w.c.PicSurf;
  ASSERT_GT(surf.pixelWidth(), 100);
  Database db;
  ASSERT_TRUE(ReadINIFile((p.dir / "TESS0707.ini").string(), db).ok);
  FrameRequest r;
  r.library = &kLibraryTess0707;
  r.patterns = &db.patterns;
  r.palettes = &db.palettes;
  r.InxFn = pattern;
  r.InxSpectr = db.patterns.Spectr[pattern];
  r.width = surf.pixelWidth();
  r.height = surf.pixelHeight();
  r.threads = 4;
  std::vector<uint8_t> rgb;
  RenderFrame(r, rgb);
  long differing = 0;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const uint8_t* px = &rgb[(static_cast<size_t>(y) * r.width + x) * 3];
      const uint32_t shown = surf.PixelAt(x, y);
      differing += platform::Picture::ToDisplay(RGB(px[0], px[1], px[2])) != shown;
    }
  }
  EXPECT_EQ(differing, 0) << "of " << r.width << " x " << r.height;
  // And the screen shows that picture, once the display clock has caught up.
  QTest::qWait(100);
  const QImage shown = p.window->WidgetOf(surf)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  long stale = 0;
  for (int y = 0; y < std::min(shown.height(), r.height); ++y) {
    for (int x = 0; x < std::min(shown.width(), r.width); ++x) {
      stale += (shown.pixel(x, y) & 0xFFFFFF) != (surf.PixelAt(x, y) & 0xFFFFFF);
    }
  }
  EXPECT_EQ(stale, 0);
}

}  // namespace
}  // namespace tess

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
