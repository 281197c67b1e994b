// "Варианты…" in the real program on Qt's offscreen platform, as a user would: the grid
// opened and painted, a cell chosen, two bred with Ctrl, the result applied, the window
// closed with Esc, the tables saved, and the program started again on them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "platform/qt/variants_window.h"
#include "tests/e2e/program.h"
#include "ui/main_window.h"
#include "ui/variants.h"

namespace tess {
namespace {

using e2e::Program;

// Every cell shows its whole picture, at the cell's own size.
bool AllPainted(const platform::qt::VariantsWindow& v) {
  for (int k = 0; k < v.cellCount(); ++k) {
    if (!v.cellDone(k) || v.cellPicture(k).width() != v.cellWidth() ||
        v.cellPicture(k).height() != v.cellHeight()) {
      return false;
    }
  }
  return v.cellCount() > 0;
}

TEST(EndToEndVariants, AVariantChosenAndAppliedIsThereAfterARestart) {
  Variant applied;
  {
    Program p("tess-e2e-variants");
    p.keep = true;
    auto& w = *p.logic;
    p.window->ActionOf(*w.c.mnuWorkVariants)->trigger();
    auto* v = dynamic_cast<platform::qt::VariantsWindow*>(p.services.variantsView());
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->isVisible());
    ASSERT_EQ(v->cellCount(), 9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllPainted(*v); }));

    const Variant chosen = w.variants().grid()->cell(2);
    QTest::mouseClick(v->cell(2), Qt::LeftButton);
    EXPECT_TRUE(w.variants().grid()->parent().SameAs(chosen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllPainted(*v); }));

    // A lock, then two cells bred with Ctrl.
    QTest::mouseClick(v->lock(1), Qt::LeftButton);
    EXPECT_TRUE(w.variants().grid()->locked(1));
    QTest::mouseClick(v->cell(0), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseClick(v->cell(8), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(w.variants().grid()->canGoBack());
    EXPECT_EQ(w.variants().grid()->historyLength(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllPainted(*v); }));

    applied = w.variants().grid()->parent();
    v->button("apply")->click();
    EXPECT_TRUE(w.db.edits.edited());
    QTest::keyClick(v, Qt::Key_Escape);
    EXPECT_FALSE(v->isVisible());

    e2e::AnswerBox(QMessageBox::Yes);
    p.window->ActionOf(*w.c.mnuOption[2])->trigger();
  }

  Program again("tess-e2e-variants", false);
  auto& w = *again.logic;
  const int16_t n = applied.pattern;
  EXPECT_EQ(w.db.settings.InxFn, n);
  EXPECT_EQ(w.db.patterns.M[n], applied.M);
  EXPECT_EQ(w.db.patterns.Mz[n], applied.Mz);
  EXPECT_EQ(w.db.patterns.Up[n], applied.Up);
  const int16_t palette = w.db.patterns.Spectr[n];
  EXPECT_TRUE(std::equal(applied.colours.begin(), applied.colours.end(),
                         w.db.palettes.Pal[palette].begin()));
}

}  // namespace
}  // namespace tess
