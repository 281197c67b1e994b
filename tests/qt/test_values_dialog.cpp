// The dialog of "Значения узора…": values typed key by key through every state on the way,
// Tab through the fields, Enter for OK, a refused text told in the dialog that stays open,
// Esc for Cancel, and the whole dialog in sight on a small screen scaled twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "platform/qt/values_dialog.h"

namespace tess::platform {
namespace {

using qt::ValuesDialog;

// A stand-in for the window's check: a scale must be a number above 0, with a point or a
// comma; the shift a whole number.
ValuesCheck Check(const PatternValuesTexts& t) {
  const auto scale = [](const std::string& s) {
    bool ok = false;
    const float v = QString::fromStdString(s).replace(',', '.').toFloat(&ok);
    return ok && v > 0;
  };
  if (t.name.empty()) return {ValuesField::Name, "Имя пустое."};
  if (!scale(t.M)) return {ValuesField::M, "Масштаб по X и Y должен быть числом больше 0."};
  if (!scale(t.Mz)) return {ValuesField::Mz, "Масштаб по Z должен быть числом больше 0."};
  bool whole = false;
  QString::fromStdString(t.Up).toShort(&whole);
  if (!whole) return {ValuesField::Up, "Сдвиг должен быть целым числом."};
  return {};
}

PatternValuesRequest Request() {
  PatternValuesRequest r;
  r.title = "Значения узора";
  r.pattern = "Узор 12 «Спираль»";
  r.initial = {"Спираль", "3", "0.5", "2"};
  r.check = Check;
  return r;
}

// Types `text` key by key over what the field holds, and after every key the field must
// hold what was typed so far.
void TypeOver(QLineEdit* field, const QString& text) {
  ASSERT_EQ(QApplication::focusWidget(), field) << field->objectName().toStdString();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  for (int k = 0; k < text.size(); ++k) {
    const QString key = text.mid(k, 1);
    if (key.at(0).unicode() < 0x80) {
      QTest::keyClicks(field, key);
    } else {
      // A letter of a Cyrillic layout, which keyClicks cannot name: the key with its text.
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, key, Qt::NoModifier);
    }
    EXPECT_EQ(field->text(), text.left(k + 1)) << text.toStdString();
  }
}

struct Shown {
  ValuesDialog d{Request()};
  Shown() {
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    QApplication::setActiveWindow(&d);
    d.activateWindow();
    QApplication::processEvents();
  }
  QLineEdit* field(ValuesField f) { return d.field(f); }
  void Tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
};

TEST(ValuesDialogTest, TypedKeyByKeyWithTabAndEnter) {
  Shown s;
  EXPECT_EQ(s.field(ValuesField::Name)->text(), QString::fromUtf8("Спираль"));
  EXPECT_EQ(s.field(ValuesField::Mz)->text(), "0.5");
  TypeOver(s.field(ValuesField::Name), QString::fromUtf8("Мой узор"));
  s.Tab();
  // "0", "0," and "0,5" on the way, none of them blocked.
  TypeOver(s.field(ValuesField::M), "0,5");
  s.Tab();
  TypeOver(s.field(ValuesField::Mz), "1.2");
  s.Tab();
  TypeOver(s.field(ValuesField::Up), "-17");
  s.Tab();
  EXPECT_EQ(QApplication::focusWidget(), s.d.okButton());
  QTest::keyClick(s.field(ValuesField::Up), Qt::Key_Return);
  EXPECT_EQ(s.d.result(), QDialog::Accepted);
  EXPECT_FALSE(s.d.isVisible());
  const PatternValuesTexts t = s.d.Texts();
  EXPECT_EQ(t.name, "Мой узор");
  EXPECT_EQ(t.M, "0,5");
  EXPECT_EQ(t.Mz, "1.2");
  EXPECT_EQ(t.Up, "-17");
}

TEST(ValuesDialogTest, ARefusedTextIsToldAndTheDialogStaysOpenUntilEsc) {
  Shown s;
  s.Tab();
  TypeOver(s.field(ValuesField::M), "0");
  QTest::keyClick(s.field(ValuesField::M), Qt::Key_Return);
  EXPECT_TRUE(s.d.isVisible());
  EXPECT_EQ(s.d.message()->text(),
            QString::fromUtf8("Масштаб по X и Y должен быть числом больше 0."));
  // The refused field is chosen, ready to be typed over.
  EXPECT_EQ(QApplication::focusWidget(), s.field(ValuesField::M));
  EXPECT_EQ(s.field(ValuesField::M)->selectedText(), "0");
  QTest::keyClicks(s.field(ValuesField::M), "2");
  EXPECT_EQ(s.d.message()->text(), "");
  s.Tab();
  s.Tab();
  TypeOver(s.field(ValuesField::Up), "x");
  s.d.okButton()->click();
  EXPECT_TRUE(s.d.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), s.field(ValuesField::Up));
  QTest::keyClick(s.field(ValuesField::Up), Qt::Key_Escape);
  EXPECT_EQ(s.d.result(), QDialog::Rejected);
  EXPECT_FALSE(s.d.isVisible());
}

// Run on a screen of 1024 x 768 scaled twice: 512 x 384 pixels of the layout.
TEST(SmallScaledScreen, TheValuesDialogShowsEveryFieldWhole) {
  Shown s;
  if (s.d.devicePixelRatioF() != 2) GTEST_SKIP() << "not a screen scaled twice";
  const QRect room = s.d.screen()->availableGeometry();
  EXPECT_TRUE(room.contains(s.d.frameGeometry()))
      << s.d.frameGeometry().width() << " x " << s.d.frameGeometry().height();
  const auto inSight = [&] {
    for (QWidget* w : std::initializer_list<QWidget*>{
             s.field(ValuesField::Name), s.field(ValuesField::M), s.field(ValuesField::Mz),
             s.field(ValuesField::Up), s.d.okButton(), s.d.message()}) {
      SCOPED_TRACE(w->objectName().toStdString());
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(w->visibleRegion().boundingRect(), w->rect());
    }
  };
  inSight();
  // The longest refusal the window gives fits the room kept for it.
  s.field(ValuesField::Up)->setText("x");
  s.d.okButton()->click();
  QApplication::processEvents();
  ASSERT_TRUE(s.d.isVisible());
  s.d.message()->setText(QString::fromUtf8(
      "Масштаб по X и Y должен быть числом больше 0 и не больше 3.4028235e+38, а не "
      "«ЖЖЖЖЖЖЖЖЖЖ1234567890…»."));
  QApplication::processEvents();
  inSight();
  const QWidget* message = s.d.message();
  EXPECT_GE(message->height(), message->heightForWidth(message->width()));
}

}  // namespace
}  // namespace tess::platform
