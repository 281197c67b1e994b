// Composing a pattern in the real program on Qt's offscreen platform, as a user would:
// "Сочинить узор…", a formula typed, its preview seen, OK, the changes saved, the program
// started again, and the pattern painted by a slide as the frame painter paints it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "platform/qt/compose_dialog.h"
#include "render/frame.h"
#include "store/formulas_file.h"
#include "tests/e2e/program.h"
#include "ui/main_window.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using e2e::Program;

TEST(EndToEndComposing, AComposedPatternIsSavedAndPaintedAfterARestart) {
  const char* formula = "Rotate(0, 0, 30); Z = 4 * sin(X) * cos(Y * 2); Z = (Z mod 8)";
  {
    // The folder's name ends in the process id, so the second Program, given the same name in the
    // same process, finds this one's folder; `keep` stops the destructor from removing it in
    // between.
    Program p("tess-e2e-compose");
    p.keep = true;
    auto& w = *p.logic;
    ASSERT_EQ(w.db.patterns.InxFns, 100);
    bool previewed = false;
    // Set up before the action is triggered, because the modal dialog holds trigger() until it
    // closes. The answer therefore runs inside that call, while the locals it captures by
    // reference still exist.
    e2e::WhenDialogOpens(
        [&](QWidget* dialog) {
          // The cast needs no check: the condition passed as the second argument lets only a
          // ComposeDialog through.
          auto* d = static_cast<platform::qt::ComposeDialog*>(dialog);
          d->editor()->selectAll();
          QTest::keyClicks(d->editor(), formula);
          // Counted after the last key, so that a preview shown while the formula was still being
          // typed does not satisfy the wait.
          const int before = d->previewsShown();
          previewed = QTest::qWaitFor([&] { return d->previewsShown() > before; });
          std::printf("[ preview ] %.1f ms from the last key to the screen\n",
                      d->lastPreviewMilliseconds());
          d->findChild<QLineEdit*>("patternName")->setText(QString::fromUtf8("Мой узор"));
          d->accept();
        },
        [](QWidget* d) { return dynamic_cast<platform::qt::ComposeDialog*>(d) != nullptr; });
    p.window->ActionOf(*w.c.mnuWorkCompose)->trigger();
    EXPECT_TRUE(previewed);
    // InxFns is the last pattern's index, so going from 100 to 101 puts the new pattern at 101,
    // the index used from here on.
    ASSERT_EQ(w.db.patterns.InxFns, 101);
    EXPECT_EQ(w.db.settings.InxFn, 101);
    EXPECT_EQ(w.userFormulas.text[101], formula);

    // Armed first for the same reason: the question about saving comes up inside the trigger
    // below.
    e2e::AnswerBox(QMessageBox::Yes);
    p.window->ActionOf(*w.c.mnuOption[2])->trigger();
    ASSERT_TRUE(fs::exists(p.dir / "TESS0707.formulas"));
  }

  // With `fresh` false the default database is not copied over the saved one. `keep` stays false
  // here, so this run removes the folder when it ends.
  Program again("tess-e2e-compose", false);
  auto& w = *again.logic;
  EXPECT_EQ(w.db.patterns.InxFns, 101);
  EXPECT_EQ(w.db.patterns.StrNameFn[101], "Мой узор");
  EXPECT_EQ(w.db.settings.InxFn, 101);
  const auto program = w.UserProgram(101);
  ASSERT_TRUE(program);
  // Frame by frame, so that the click below returns after a single frame and the picture stays put
  // for the comparison.
  again.window->ActionOf(*w.c.mnuRejSC)->trigger();
  QTest::mouseClick(again.window->WidgetOf(*w.c.GP3DFns[1]), Qt::LeftButton);

  const platform::Picture& surf = *w.c.PicSurf;
  FrameRequest r;
  r.library = &kLibraryTess0707;
  r.patterns = &w.db.patterns;
  r.palettes = &w.db.palettes;
  r.InxFn = 101;
  r.InxSpectr = w.db.patterns.Spectr[101];
  // The size must be the picture area's own in pixels, since the comparison looks up the same x
  // and y in both pictures.
  r.width = surf.pixelWidth();
  r.height = surf.pixelHeight();
  r.threads = 4;
  r.userFormula = program->Ref();
  std::vector<uint8_t> rgb;
  RenderFrame(r, rgb);
  EXPECT_EQ(e2e::PixelsUnlikeThePictureArea(rgb, r.width, r.height, surf), 0)
      << "of " << r.width << " x " << r.height;
}

}  // namespace
}  // namespace tess
