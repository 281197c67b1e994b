// The real program on Qt's offscreen platform: TESS0707 started on a copy of its default
// database, a slide run started with a click on У-1 as a user would, and the painted
// picture compared pixel by pixel with the command-line renderer's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/frame.h"
#include "store/ini.h"
#include "tests/e2e/program.h"
#include "ui/main_window.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using e2e::AnswerBox;
using e2e::Program;
using e2e::WhenDialogOpens;

TEST(EndToEnd, OneCellFrameIsThePictureOfTheRenderer) {
  Program p;
  auto& w = *p.logic;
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
  ASSERT_FALSE(ReadINIFile((p.dir / "TESS0707.ini").string(), db));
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
  EXPECT_EQ(e2e::PixelsUnlikeThePictureArea(rgb, r.width, r.height, surf), 0)
      << "of " << r.width << " x " << r.height;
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

TEST(EndToEnd, AnEditedColourIsSavedAndThereAtTheNextStart) {
  const Colour chosen = RGB(12, 34, 56);
  int16_t palette = 0;
  {
    Program p;
    p.keep = true;
    auto& w = *p.logic;
    palette = w.db.settings.InxSpectr;
    WhenDialogOpens([](QWidget* d) {
      auto* dialog = qobject_cast<QColorDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      dialog->setCurrentColor(QColor(12, 34, 56));
      dialog->accept();
    });
    p.Click(*w.c.CmdSpectr[4]);
    ASSERT_EQ(w.db.palettes.Pal[palette][4], chosen);
    EXPECT_EQ(w.stage.db.edits.InxChanged(), kTrue);
    QString question, title;
    AnswerBox(QMessageBox::Yes, &question, &title);
    p.window->ActionOf(*w.c.mnuOption[2])->trigger();
    EXPECT_EQ(question, QString::fromUtf8("Записать изменения в Базу Данных Узоров и Палитр?"));
    EXPECT_EQ(title, QString::fromUtf8("  Запись внесённых изменений "));
  }
  Program again("tess-e2e", false);
  EXPECT_EQ(again.logic->db.palettes.Pal[palette][4], chosen);
}

TEST(EndToEnd, AFailedSaveIsReportedAndLosesNothing) {
  Program p;
  auto& w = *p.logic;
  const std::string before = Bytes(p.ini());
  w.c.CboSpectr->Select((w.db.settings.InxSpectr + 1) % (w.db.palettes.InxSpectrs + 1));
  ASSERT_EQ(w.stage.db.edits.InxChanged(), kTrue);
  const Database edited = w.db;
  w.settingsFile.write = [](const std::string& path, const Database&,
                            const DateTime&) -> std::optional<Problem> {
    return Problem{Problem::Kind::WriteFailed, ENOSPC,
                   "Файл " + path + " не записан: на диске нет места."};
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
