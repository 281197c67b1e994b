// The window of "Варианты…" on a screen of 1024 x 768 scaled twice (512 x 384 pixels of the
// layout): it fits, a grid of 5 x 5 keeps its cells usable, Tab reaches every part, Space,
// Enter and Ctrl choose and mark cells as the mouse does, and Esc closes it. Skipped on any
// other screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QTest>

#include "platform/qt/variants_window.h"

namespace tess::platform::qt {
namespace {

std::vector<VariantsOption> EightOptions() {
  std::vector<VariantsOption> o;
  for (const char* caption : {"Масштаб M", "Масштаб Mz", "Сдвиг Up", "Режим диапазона", "T2",
                              "Палитра", "Числа формулы", "Чужая формула"}) {
    o.push_back({caption, 1u << o.size(), true});
  }
  return o;
}

bool Inside(const QWidget* w, const QWidget* window) {
  const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  return window->rect().contains(r);
}

TEST(SmallScreen, TheVariantsWindowFitsAndEveryPartIsReachedFromTheKeyboard) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || screen->geometry().size() != QSize(512, 384)) {
    GTEST_SKIP() << "not a screen of 1024 x 768 scaled twice";
  }
  VariantsWindow w;
  std::vector<std::pair<int, bool>> clicked;
  bool closed = false;
  w.onCellClicked = [&](int k, bool ctrl) { clicked.emplace_back(k, ctrl); };
  w.onClosed = [&] { closed = true; };
  w.Show();
  w.SetGrid(5, 12);
  w.SetOptions(EightOptions(), 0x3);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QApplication::processEvents();

  EXPECT_TRUE(screen->availableGeometry().contains(w.frameGeometry())) << w.frameGeometry().width()
                                                                       << " x " << w.frameGeometry().height();
  for (const char* name : {"apply", "newPattern", "save", "close", "back", "forward"}) {
    EXPECT_TRUE(Inside(w.button(name), &w)) << name;
  }
  for (int k = 0; k < w.cellCount(); ++k) {
    EXPECT_TRUE(Inside(w.cell(k), &w)) << k;
    EXPECT_GE(w.cell(k)->width(), 40) << k;
    EXPECT_GE(w.cell(k)->height(), 25) << k;
  }
  // The cells are painted at their own pixels, the screen's.
  EXPECT_EQ(w.cellWidth(), 2 * w.cell(0)->width());

  // Tab goes round every cell, every lock but the parent's, and the controls.
  w.cell(0)->setFocus();
  QSet<QWidget*> reached;
  for (int k = 0; k < 120; ++k) {
    reached.insert(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  for (int k = 0; k < w.cellCount(); ++k) {
    EXPECT_TRUE(reached.contains(w.cell(k))) << "cell " << k;
    if (k != 12) {
      EXPECT_TRUE(reached.contains(w.lock(k))) << "lock " << k;
    }
  }
  for (QWidget* c : std::initializer_list<QWidget*>{w.button("apply"), w.button("newPattern"),
                                                    w.button("save"), w.button("close"),
                                                    w.seedField(), w.strengthSlider(), w.sizeBox()}) {
    EXPECT_TRUE(reached.contains(c)) << c->objectName().toStdString();
  }

  QTest::keyClick(w.cell(3), Qt::Key_Space);
  QTest::keyClick(w.cell(4), Qt::Key_Return);
  QTest::keyClick(w.cell(5), Qt::Key_Space, Qt::ControlModifier);
  QTest::mouseClick(w.cell(6), Qt::LeftButton, Qt::ControlModifier);
  QTest::mouseClick(w.cell(7), Qt::LeftButton);
  EXPECT_EQ(clicked, (std::vector<std::pair<int, bool>>{
                         {3, false}, {4, false}, {5, true}, {6, true}, {7, false}}));

  QTest::keyClick(w.cell(0), Qt::Key_Escape);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace tess::platform::qt
