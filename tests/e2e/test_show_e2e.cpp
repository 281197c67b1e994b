// The show of the real program on Qt's offscreen platform: F11 covers the screen with a
// painted pattern, Esc leaves it, and the window is as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "platform/qt/show_window.h"
#include "tests/e2e/program.h"

namespace tess::e2e {
namespace {

platform::qt::ShowWindow* ShownShowWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* s = dynamic_cast<platform::qt::ShowWindow*>(w); s && s->isVisible()) return s;
  }
  return nullptr;
}

// Lets events run until `done` holds; the cap only keeps a broken run from hanging.
template <typename Done>
bool Until(Done done) {
  for (int k = 0; k < 2000 && !done(); ++k) QTest::qWait(5);
  return done();
}

bool ShowsAPattern(QWidget* w) {
  const QImage shot = w->grab().toImage();
  for (int y = 0; y < shot.height(); y += 7) {
    for (int x = 0; x < shot.width(); x += 7) {
      if ((shot.pixel(x, y) & 0xFFFFFF) != 0) return true;
    }
  }
  return false;
}

TEST(ShowEndToEnd, F11CoversTheScreenWithAPatternAndEscLeavesTheWindowAsItWas) {
  Program program("tess-e2e-show");
  ASSERT_TRUE(program.started);
  const Database before = program.logic->tables();
  const int pattern = program.logic->c.CboFunction->selected();

  QTest::keyClick(program.window.get(), Qt::Key_F11);
  ASSERT_TRUE(Until([] { return ShownShowWindow() != nullptr; }));
  platform::qt::ShowWindow* show = ShownShowWindow();
  EXPECT_EQ(show->geometry(), show->screen()->geometry());
  EXPECT_TRUE(Until([show] { return ShowsAPattern(show); }));

  QTest::keyClick(show, Qt::Key_Escape);
  EXPECT_TRUE(Until([] { return ShownShowWindow() == nullptr; }));
  EXPECT_EQ(program.logic->tables().patterns, before.patterns);
  EXPECT_EQ(program.logic->tables().palettes, before.palettes);
  EXPECT_EQ(program.logic->c.CboFunction->selected(), pattern);
  EXPECT_FALSE(program.logic->tables().edits.edited());
}

}  // namespace
}  // namespace tess::e2e
