// The picture dialog: presets, pixels and centimetres at a resolution, a size too large
// refused, and previews painted in the background, a change cancelling the one in progress.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/qt/picture_dialog.h"

namespace tess::platform {
namespace {

using qt::PictureDialog;

// Previews in one colour a kind; the repeat's paints until it is cancelled when `slow`.
struct Painter {
  std::atomic<bool> slow{false}, slowStarted{false}, slowCancelled{false};
  std::mutex mutex;
  std::vector<PictureChoice> asked;
  std::vector<QSize> sizes;

  static uint32_t ColourOf(PictureKind kind) {
    return 0xFF000000u | (static_cast<uint32_t>(kind) + 1) * 0x40;
  }
  bool Paint(const PictureChoice& c, int w, int h, const std::atomic<bool>& cancelled, Image& out) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      asked.push_back(c);
      sizes.push_back(QSize(w, h));
    }
    if (slow && c.kind == PictureKind::Repeat) {
      slowStarted = true;
      while (!cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      slowCancelled = true;
      return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<size_t>(w) * h, ColourOf(c.kind));
    if (c.kind == PictureKind::Repeat && c.repeat != RepeatKind::Mirror) {
      out.note = "Раппорт вида " + std::to_string(static_cast<int>(c.repeat)) +
                 (c.seams ? " со швами" : "");
    }
    return true;
  }
};

PictureDialogRequest Request(Painter& painter) {
  PictureDialogRequest r;
  r.title = "Сохранить картинку";
  r.shownWidth = 800;
  r.shownHeight = 500;
  r.presets = {{"Как область картинки", 800, 500, 0}, {"A4, книжная", 2480, 3508, 300}};
  r.maxSide = 20000;
  r.initial = {PictureKind::AsShown, 800, 500, 300};
  r.preview = [&painter](const PictureChoice& c, int w, int h, const std::atomic<bool>& cancelled,
                         Image& out, const std::function<void(const Image&)>&) {
    return painter.Paint(c, w, h, cancelled, out);
  };
  return r;
}

TEST(PictureDialog, FitsTheScreenWithItsButtonsInSight) {
  Painter painter;
  PictureDialog d(Request(painter));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  const QRect room = d.screen()->availableGeometry();
  // Offscreen the screen is 800 x 600, less than the dialog would take unbounded.
  EXPECT_TRUE(room.contains(d.frameGeometry())) << d.frameGeometry().width() << " x "
                                               << d.frameGeometry().height();
  QPushButton* ok = d.okButton();
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isVisible());
  EXPECT_TRUE(room.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
}

TEST(PictureDialog, PresetsPixelsAndCentimetres) {
  Painter painter;
  PictureDialog d(Request(painter));
  auto* size = d.findChild<QGroupBox*>(QStringLiteral("size"));
  ASSERT_NE(size, nullptr);
  EXPECT_FALSE(size->isEnabled());  // as shown has the screen's size
  EXPECT_EQ(d.Choice().width, 800);
  EXPECT_EQ(d.Choice().kind, PictureKind::AsShown);

  // A4 upright: the pattern at that size, at 300 dpi.
  d.presets()->setCurrentIndex(2);
  EXPECT_TRUE(size->isEnabled());
  PictureChoice c = d.Choice();
  EXPECT_EQ(c.kind, PictureKind::Pattern);
  EXPECT_EQ(c.width, 2480);
  EXPECT_EQ(c.height, 3508);
  EXPECT_EQ(c.dpi, 300);
  const QString a4 = QString::fromUtf8("%1 × %2 см")
                         .arg(QLocale().toString(21.0, 'f', 1), QLocale().toString(29.7, 'f', 1));
  EXPECT_TRUE(d.summary()->text().contains(a4)) << d.summary()->text().toStdString();

  // In centimetres the length stays at another resolution, and the pixels follow.
  d.units()->setCurrentIndex(1);
  EXPECT_NEAR(d.widthBox()->value(), 21.0, 0.01);
  d.dpiBox()->setValue(150);
  c = d.Choice();
  EXPECT_EQ(c.width, 1240);
  EXPECT_EQ(c.height, 1754);
  EXPECT_EQ(c.dpi, 150);
  // An edit by hand is a size of one's own.
  d.widthBox()->setValue(10.16);
  EXPECT_EQ(d.Choice().width, 600);
  EXPECT_EQ(d.presets()->currentIndex(), 0);

  // The repeat doubles it, and says so.
  d.kindButton(PictureKind::Repeat)->setChecked(true);
  EXPECT_TRUE(d.summary()->text().contains(QString::fromUtf8("Раппорт 1200 × 3508")))
      << d.summary()->text().toStdString();
  EXPECT_TRUE(d.okButton()->isEnabled());

  // Beyond 20000 pixels it is refused, and OK cannot be pressed.
  d.widthBox()->setValue(500);
  EXPECT_GT(d.Choice().width, 20000);
  EXPECT_FALSE(d.okButton()->isEnabled());
  EXPECT_TRUE(d.summary()->text().contains(QStringLiteral("20000")));
  // Back in pixels the boxes allow no more than that, and the size is brought within it.
  d.units()->setCurrentIndex(0);
  EXPECT_EQ(d.widthBox()->maximum(), 20000);
  EXPECT_EQ(d.Choice().width, 20000);
  EXPECT_TRUE(d.okButton()->isEnabled());
}

// Types `text` into a spin box key by key, over what it holds, and presses Enter.
void TypeInto(QAbstractSpinBox* box, const char* text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
}

// Tab goes through the size's fields in the order they stand, and a size that is a
// preset's opens under the preset's name.
TEST(PictureDialog, TabFollowsTheFieldsAndAPresetsSizeOpensUnderItsName) {
  Painter painter;
  PictureDialog d(Request(painter));
  EXPECT_EQ(d.presets()->currentIndex(), 1);  // 800 x 500 is the picture area's size
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QApplication::setActiveWindow(&d);
  d.presets()->setCurrentIndex(2);
  d.presets()->setFocus();
  const std::vector<QWidget*> order = {d.widthBox(), d.heightBox(), d.units(), d.dpiBox()};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
}

TEST(PictureDialog, TypedCentimetresAndResolutionsCountWhenEnteredAndKeepTheLength) {
  Painter painter;
  PictureDialog d(Request(painter));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QApplication::setActiveWindow(&d);
  d.presets()->setCurrentIndex(2);  // A4 upright, 2480 x 3508 at 300 dpi
  d.units()->setCurrentIndex(1);

  // 200 dpi typed digit by digit: A4 at 200 dpi, not what 2 and 20 dpi rounded it to.
  TypeInto(d.dpiBox(), "200");
  PictureChoice c = d.Choice();
  EXPECT_EQ(c.dpi, 200);
  EXPECT_EQ(c.width, 1653);
  EXPECT_EQ(c.height, 2339);
  EXPECT_NEAR(d.widthBox()->value(), 21.0, 0.001);
  EXPECT_NEAR(d.heightBox()->value(), 29.7, 0.001);
  // No longer the preset's size, so no longer its name; back at 300 dpi it is A4 again.
  EXPECT_EQ(d.presets()->currentIndex(), 0);
  TypeInto(d.dpiBox(), "300");
  EXPECT_EQ(d.Choice().width, 2480);
  EXPECT_EQ(d.Choice().height, 3508);
  EXPECT_EQ(d.presets()->currentIndex(), 2);

  // 10 x 10 cm, then 150 dpi: still 10 cm, never through 1 dpi to 10.16.
  TypeInto(d.widthBox(), "10");
  TypeInto(d.heightBox(), "10");
  EXPECT_EQ(d.Choice().width, 1181);
  EXPECT_EQ(d.presets()->currentIndex(), 0);
  TypeInto(d.dpiBox(), "150");
  c = d.Choice();
  EXPECT_EQ(c.width, 591);
  EXPECT_EQ(c.height, 591);
  EXPECT_NEAR(d.widthBox()->value(), 10.0, 0.001);
  EXPECT_NEAR(d.heightBox()->value(), 10.0, 0.001);
  // A change of the width leaves the height's length as it was kept.
  TypeInto(d.widthBox(), "20");
  EXPECT_EQ(d.Choice().width, 1181);
  EXPECT_EQ(d.Choice().height, 591);

  // Half typed and not entered, a number changes nothing yet; leaving the field enters it.
  d.dpiBox()->setFocus();
  d.dpiBox()->selectAll();
  QTest::keyClicks(d.dpiBox(), "3");
  EXPECT_EQ(d.Choice().dpi, 150);
  EXPECT_EQ(d.Choice().width, 1181);
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(d.dpiBox(), &leave);
  EXPECT_EQ(d.Choice().dpi, 3);
  EXPECT_EQ(d.Choice().width, 24);  // 20 cm at 3 dpi
  EXPECT_NEAR(d.widthBox()->value(), 20.0, 0.001);
}

TEST(PictureDialog, PreviewsFollowTheChoiceAndAChangeCancelsThePaintingInProgress) {
  Painter painter;
  painter.slow = true;
  PictureDialog d(Request(painter));
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.previewsShown() == 1; }, 5000));
  EXPECT_EQ(d.lastPreview().size(), qt::PreviewSize(800, 500));
  EXPECT_EQ(d.lastPreview().pixel(0, 0), Painter::ColourOf(PictureKind::AsShown));

  d.kindButton(PictureKind::Repeat)->setChecked(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return painter.slowStarted.load(); }, 5000));
  d.kindButton(PictureKind::Pattern)->setChecked(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.previewsShown() == 2; }, 5000));
  // The older painting sees its cancel flag on its own thread, maybe after the newer one
  // has already been shown.
  EXPECT_TRUE(QTest::qWaitFor([&] { return painter.slowCancelled.load(); }, 5000));
  EXPECT_EQ(d.lastPreview().pixel(0, 0), Painter::ColourOf(PictureKind::Pattern));
  // The preview takes the picture's proportions within its room.
  d.presets()->setCurrentIndex(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.previewsShown() == 3; }, 5000));
  EXPECT_EQ(d.lastPreview().size(), qt::PreviewSize(2480, 3508));
  EXPECT_EQ(qt::PreviewSize(2480, 3508).height(), PictureDialog::kPreviewHeight);
  EXPECT_LT(qt::PreviewSize(2480, 3508).width(), PictureDialog::kPreviewWidth);
}

TEST(PictureDialog, TheRepeatIsAChoiceOfKindsAndItsPreviewSaysWhatTileItFound) {
  Painter painter;
  PictureDialog d(Request(painter));
  ASSERT_EQ(d.repeatKinds()->count(), 8);
  EXPECT_EQ(d.repeatKinds()->currentIndex(), static_cast<int>(RepeatKind::Mirror));
  EXPECT_FALSE(d.repeatKinds()->isEnabled());  // until a repeat is chosen
  EXPECT_NE(d.repeatKinds()
                ->itemText(static_cast<int>(RepeatKind::HalfDrop))
                .toStdString()
                .find("со сдвигом по вертикали на половину"),
            std::string::npos);
  // Choosing a kind chooses a repeat.
  d.repeatKinds()->setCurrentIndex(static_cast<int>(RepeatKind::HalfDrop));
  EXPECT_TRUE(d.kindButton(PictureKind::Repeat)->isChecked());
  EXPECT_TRUE(d.repeatKinds()->isEnabled());
  EXPECT_NE(d.summary()->text().toStdString().find("подбирается"), std::string::npos);
  d.seams()->setChecked(true);
  const PictureChoice c = d.Choice();
  EXPECT_EQ(c.kind, PictureKind::Repeat);
  EXPECT_EQ(c.repeat, RepeatKind::HalfDrop);
  EXPECT_TRUE(c.seams);
  EXPECT_EQ(c.width, 800);  // the tile asked for, not doubled
  // The summary takes the note of the newest preview.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return d.summary()->text() == QString::fromUtf8("Раппорт вида 3 со швами"); }, 5000))
      << d.summary()->text().toStdString();
}

}  // namespace
}  // namespace tess::platform
