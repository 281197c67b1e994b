// The show's settings dialog: numbers typed key by key with the keyboard alone, Tab through
// every field, Space for the check boxes, Enter for OK and Esc for cancel; a value the check
// refuses keeps the dialog open with the reason shown; and the whole of it in sight on a
// small screen scaled twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include "platform/qt/show_setup_dialog.h"

namespace tess::platform {
namespace {

using qt::ShowSetupDialog;

ShowSetupRequest Request(std::vector<ShowSetupValues>* checked = nullptr) {
  ShowSetupRequest r;
  r.title = "Настройка показа";
  r.initial.hold = "20";
  r.initial.fade = "2";
  r.initial.cycleSpeed = "2";
  r.monitors = {"1. DP-1, 1920 × 1080 (основной)"};
  // Refuses a fade longer than 10 seconds, as the window's check would for a hold of 10.
  r.check = [checked](const ShowSetupValues& v) {
    if (checked) checked->push_back(v);
    ShowSetupFault f;
    if (QString::fromStdString(v.fade).replace(',', '.').toDouble() > 10) {
      f.field = ShowSetupField::Fade;
      f.message =
          "Переход: от 0 секунд, не дольше показа картинки (10 с), а введено «" + v.fade + "».";
    }
    return f;
  };
  return r;
}

QWidget* Focused() {
  return QApplication::focusWidget();
}

// Tab to the next field, then what the keys do there.
void TabThen(const char* typed) {
  QTest::keyClick(Focused(), Qt::Key_Tab);
  if (typed) QTest::keyClicks(Focused(), QString::fromUtf8(typed));
}

void Open(ShowSetupDialog& d) {
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
}

TEST(ShowSetupDialog, EveryFieldByKeyboardAndEnterForOk) {
  std::vector<ShowSetupValues> checked;
  ShowSetupDialog d(Request(&checked));
  Open(d);
  // The first field is ready to be typed over; every number goes in key by key, through
  // states such as "2," and "0" that are no values yet.
  ASSERT_EQ(Focused(), d.holdEdit());
  QTest::keyClicks(Focused(), QStringLiteral("2,5"));
  TabThen("0.5");
  EXPECT_EQ(Focused(), d.fadeEdit());
  TabThen(nullptr);
  ASSERT_EQ(Focused(), d.monitors());
  QTest::keyClick(Focused(), Qt::Key_Down);  // the one monitor there is
  TabThen(nullptr);
  ASSERT_EQ(Focused(), d.pictures());
  QTest::keyClick(Focused(), Qt::Key_Down);
  TabThen(" ");
  EXPECT_EQ(Focused(), d.cycling());
  TabThen("0,25");
  EXPECT_EQ(Focused(), d.speedEdit());
  TabThen(nullptr);
  ASSERT_EQ(Focused(), d.direction());
  QTest::keyClick(Focused(), Qt::Key_Down);
  TabThen(" ");
  EXPECT_EQ(Focused(), d.allSlots());
  TabThen("3");
  EXPECT_EQ(Focused(), d.firstSlot());
  TabThen("12");
  EXPECT_EQ(Focused(), d.lastSlot());
  QTest::keyClick(Focused(), Qt::Key_Return);

  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());
  ShowSetupValues want;
  want.hold = "2,5";
  want.fade = "0.5";
  want.cycling = true;
  want.cycleSpeed = "0,25";
  want.backward = true;
  want.allSlots = false;
  want.firstSlot = 3;
  want.lastSlot = 12;
  want.monitor = 0;
  want.differentPictures = true;
  EXPECT_EQ(d.Values(), want);
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(checked[0], want);
}

TEST(ShowSetupDialog, ARefusedValueKeepsItOpenAndEscapeCancels) {
  ShowSetupDialog d(Request());
  Open(d);
  EXPECT_EQ(d.monitors()->count(), 2);       // all, and the one monitor there is
  EXPECT_FALSE(d.firstSlot()->isEnabled());  // all slots cycle
  d.fadeEdit()->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(Focused(), QStringLiteral("30"));
  QTest::keyClick(Focused(), Qt::Key_Enter);
  ASSERT_TRUE(d.isVisible());
  EXPECT_TRUE(d.message()->isVisible());
  EXPECT_EQ(d.message()->text(),
            QString::fromUtf8("Переход: от 0 секунд, не дольше показа картинки (10 с), а "
                              "введено «30»."));
  // It is all in sight, the fields as they were, once the layout has settled.
  QCoreApplication::processEvents();
  auto* area = d.findChild<QScrollArea*>(QStringLiteral("bodyArea"));
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(d.screen()->availableGeometry().contains(d.frameGeometry()));
  // The cursor is back in the field, its text ready to be typed over.
  EXPECT_EQ(Focused(), d.fadeEdit());
  EXPECT_EQ(d.fadeEdit()->selectedText(), QStringLiteral("30"));
  QTest::keyClicks(Focused(), QStringLiteral("1"));
  EXPECT_FALSE(d.message()->isVisible());
  QTest::keyClick(Focused(), Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.isVisible());
}

// With QT_SCALE_FACTOR=2 on a 1024 x 768 screen (ctest runs it so) the dialog has 512 x 384
// points; everything fits without scrolling.
TEST(ShowSetupDialog, FitsWithoutScrolling) {
  ShowSetupDialog d(Request());
  Open(d);
  const QRect room = d.screen()->availableGeometry();
  EXPECT_TRUE(room.contains(d.frameGeometry()))
      << d.frameGeometry().width() << " x " << d.frameGeometry().height() << " in " << room.width()
      << " x " << room.height();
  auto* area = d.findChild<QScrollArea*>(QStringLiteral("bodyArea"));
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(room.contains(QRect(d.okButton()->mapToGlobal(QPoint(0, 0)), d.okButton()->size())));
}

}  // namespace
}  // namespace tess::platform
