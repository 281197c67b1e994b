// Composing a pattern in the real program on Qt's offscreen platform, as a user would:
// "Сочинить узор…", a formula typed, its preview seen, OK, the changes saved, the program
// started again, and the pattern painted by a slide as the frame painter paints it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/qt/compose_dialog.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_window.h"
#include "render/frame.h"
#include "store/formulas_file.h"
#include "ui/main_window.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

// TESS0707 on a copy of its default database in a folder of its own.
struct Started {
  fs::path dir;
  platform::QtServices services;
  std::unique_ptr<MainWindow> logic;
  std::unique_ptr<platform::QtWindow> window;

  explicit Started(const fs::path& folder) : dir(folder) {
    logic =
        std::make_unique<MainWindow>(kEditionTess0707, services, (dir / "TESS0707.ini").string());
    EXPECT_TRUE(logic->Start());
    window = std::make_unique<platform::QtWindow>(logic->frame());
    window->resize(1280, 900);
    window->show();
    for (int k = 0; k < 20; ++k) QApplication::processEvents();
  }
  ~Started() {
    window.reset();
    logic.reset();
  }
};

// Runs `act` on the next modal dialog of type T once it is up.
template <typename T>
void WhenOpen(std::function<void(T*)> act) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll] {
    if (auto* d = dynamic_cast<T*>(QApplication::activeModalWidget()); d && d->isVisible()) {
      act(d);
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(10, *poll);
}

TEST(EndToEndComposing, AComposedPatternIsSavedAndPaintedAfterARestart) {
  const fs::path dir = fs::temp_directory_path() / ("tess-e2e-compose-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(fs::path(TESS_DEFAULT_DATA) / "TESS0707.ini", dir / "TESS0707.ini",
                fs::copy_options::overwrite_existing);
  const char* formula = "Rotate(0, 0, 30); Z = 4 * sin(X) * cos(Y * 2); Z = (Z mod 8)";
  {
    Started p(dir);
    MainWindow& w = *p.logic;
    ASSERT_EQ(w.db.patterns.InxFns, 100);
    bool previewed = false;
    WhenOpen<platform::qt::ComposeDialog>([&](platform::qt::ComposeDialog* d) {
      d->editor()->selectAll();
      QTest::keyClicks(d->editor(), formula);
      const int before = d->previewsShown();
      previewed = QTest::qWaitFor([&] { return d->previewsShown() > before; });
      std::printf("[ preview ] %.1f ms from the last key to the screen\n",
                  d->lastPreviewMilliseconds());
      d->findChild<QLineEdit*>("patternName")->setText(QString::fromUtf8("Мой узор"));
      d->accept();
    });
    p.window->ActionOf(*w.c.mnuWorkCompose)->trigger();
    EXPECT_TRUE(previewed);
    ASSERT_EQ(w.db.patterns.InxFns, 101);
    EXPECT_EQ(w.db.settings.InxFn, 101);
    EXPECT_EQ(w.userFormulas.text[101], formula);

    WhenOpen<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    p.window->ActionOf(*w.c.mnuOption[2])->trigger();
    ASSERT_TRUE(fs::exists(dir / "TESS0707.formulas"));
  }

  Started again(dir);
  MainWindow& w = *again.logic;
  EXPECT_EQ(w.db.patterns.InxFns, 101);
  EXPECT_EQ(w.db.patterns.StrNameFn[101], "Мой узор");
  EXPECT_EQ(w.db.settings.InxFn, 101);
  const auto program = w.UserProgram(101);
  ASSERT_TRUE(program);
  again.window->ActionOf(*w.c.mnuRejSC)->trigger();
  QTest::mouseClick(again.window->WidgetOf(*w.c.GP3DFns[1]), Qt::LeftButton);

  const platform::Picture& surf = *w.c.PicSurf;
  FrameRequest r;
  r.library = &kLibraryTess0707;
  r.patterns = &w.db.patterns;
  r.palettes = &w.db.palettes;
  r.InxFn = 101;
  r.InxSpectr = w.db.patterns.Spectr[101];
  r.width = surf.pixelWidth();
  r.height = surf.pixelHeight();
  r.threads = 4;
  r.userFormula = program->Ref();
  std::vector<uint8_t> rgb;
  RenderFrame(r, rgb);
  long differing = 0;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const uint8_t* px = &rgb[(static_cast<size_t>(y) * r.width + x) * 3];
      differing += platform::Picture::ToDisplay(RGB(px[0], px[1], px[2])) != surf.PixelAt(x, y);
    }
  }
  EXPECT_EQ(differing, 0) << "of " << r.width << " x " << r.height;
  again.window.reset();
  again.logic.reset();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tess
