// The real program on Qt's offscreen platform: TESS0707 started on a copy of its default
// database, a slide run started with a click on У-1 as a user would, and the painted
// picture compared pixel by pixel with the command-line renderer's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>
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

  bool keep = false;  // the folder outlives this run of the program

  explicit Program(bool fresh = true) {
    dir = fs::temp_directory_path() / ("tess-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir);
    if (fresh) {
      fs::copy_file(fs::path(TESS_DEFAULT_DATA) / "TESS0707.ini", dir / "TESS0707.ini",
                    fs::copy_options::overwrite_existing);
    }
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
    if (!keep) fs::remove_all(dir);
  }
  fs::path ini() const { return dir / "TESS0707.ini"; }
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
  EXPECT_EQ(w.stage.run.InxStop, kTrue);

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

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Answers the next modal dialog for which `ready` holds, as a user would, once it is up.
void WhenDialogOpens(std::function<void(QWidget*)> act,
                     std::function<bool(QWidget*)> ready = [](QWidget*) { return true; }) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, ready, poll] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && ready(modal)) {
      act(modal);
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(10, *poll);
}

// Presses the `answer` button of the next message box that has one; keeps its text.
void AnswerBox(QMessageBox::StandardButton answer, QString* text = nullptr,
               QString* title = nullptr, std::function<void()> then = {}) {
  WhenDialogOpens(
      [=](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        if (text) *text = box->text();
        if (title) *title = box->windowTitle();
        box->button(answer)->click();
        if (then) then();
      },
      [=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box && box->button(answer);
      });
}

TEST(EndToEnd, AnEditedColourIsSavedAndThereAtTheNextStart) {
  const Colour chosen = RGB(12, 34, 56);
  int16_t palette = 0;
  {
    Program p;
    p.keep = true;
    MainWindow& w = *p.logic;
    palette = w.db.settings.InxSpectr;
    WhenDialogOpens([](QWidget* d) {
      auto* dialog = qobject_cast<QColorDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      dialog->setCurrentColor(QColor(12, 34, 56));
      dialog->accept();
    });
    p.Click(*w.c.CmdSpectr[4]);
    ASSERT_EQ(w.db.palettes.Pal[palette][4], chosen);
    EXPECT_EQ(w.stage.InxChanged, kTrue);
    QString question, title;
    AnswerBox(QMessageBox::Yes, &question, &title);
    p.window->ActionOf(*w.c.mnuOption[2])->trigger();
    EXPECT_EQ(question, QString::fromUtf8("Записать изменения в Базу Данных Узоров и Палитр?"));
    EXPECT_EQ(title, QString::fromUtf8("  Запись внесённых изменений "));
  }
  Program again(false);
  EXPECT_EQ(again.logic->db.palettes.Pal[palette][4], chosen);
}

TEST(EndToEnd, AFailedSaveIsReportedAndLosesNothing) {
  Program p;
  MainWindow& w = *p.logic;
  const std::string before = Bytes(p.ini());
  w.c.CboSpectr->Select((w.db.settings.InxSpectr + 1) % (w.db.palettes.InxSpectrs + 1));
  ASSERT_EQ(w.stage.InxChanged, kTrue);
  const Database edited = w.db;
  w.settingsFile.write = [](const std::string& path, const Database&, const DateTime&) {
    return FileResult{false, "Файл " + path + " не записан: на диске нет места.",
                      FileFault::WriteFailed, ENOSPC};
  };
  // Closing asks; Yes fails; the report says so; the close is called off.
  QString report;
  AnswerBox(QMessageBox::Yes, nullptr, nullptr, [&] { AnswerBox(QMessageBox::Ok, &report); });
  p.window->close();
  QApplication::processEvents();
  EXPECT_TRUE(report.contains(QString::fromStdString(p.ini().string()))) << report.toStdString();
  EXPECT_TRUE(report.contains(QString::fromUtf8("на диске нет места")));
  EXPECT_TRUE(p.window->isVisible());
  EXPECT_FALSE(w.stage.run.closing());
  EXPECT_EQ(Bytes(p.ini()), before);
  EXPECT_EQ(w.db.patterns.Spectr, edited.patterns.Spectr);
}

}  // namespace
}  // namespace tess

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
