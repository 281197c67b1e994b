// The editor of a composed pattern: a typed error is told and underlined where it is, the
// preview comes after an edit and an edit cancels the preview in progress, a built-in
// formula can be started from, and the result keeps what the user did not touch.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/qt/compose_dialog.h"

namespace tess::platform {
namespace {

using qt::ComposeDialog;

// Characters, not bytes, as the compiler counts its columns.
int Characters(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A stand-in for the compiler: "?" is an error, found at its line and column.
CompileCheck Check(const std::string& text) {
  CompileCheck c;
  const size_t at = text.find('?');
  if (at == std::string::npos) return c;
  const size_t lineStart = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
  c.ok = false;
  c.line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
  c.column = 1 + Characters(text.substr(lineStart, at - lineStart));
  c.message = "строка " + std::to_string(c.line) + ", столбец " + std::to_string(c.column) +
              ": ожидалось выражение";
  return c;
}

// A preview in one colour, which tells the text it was painted from by its length; a text
// with "slow" in it paints until it is cancelled.
struct Painter {
  std::atomic<bool> slowStarted{false}, slowCancelled{false};
  static uint32_t ColourOf(const std::string& text) {
    return 0xFF000000u | static_cast<uint32_t>(text.size() * 16 % 256);
  }
  bool Paint(const std::string& text, int w, int h, const std::atomic<bool>& cancelled,
             Image& out) {
    if (text.find("slow") != std::string::npos && text.find('X') == std::string::npos) {
      slowStarted = true;
      for (int k = 0; k < 100000 && !cancelled; ++k) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      slowCancelled = cancelled.load();
      return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<size_t>(w) * h, ColourOf(text));
    return true;
  }
};

ComposeRequest Request(Painter& painter) {
  ComposeRequest r;
  r.title = "Сочинить узор — новый узор 101";
  r.text = "Z = 16 * cos(Y)";
  r.name = "Узор 101";
  r.palettes = {"Палитра 0", "Палитра 1"};
  r.params = {1, 2.2f, 1.2f, -3};
  r.templates = {{0, "Z = 16 * cos(Y)"}, {5, "Z = X;\nZ = (Z mod 8)"}, {-1, "Z = 0"}};
  r.templateNumber = 0;
  r.check = Check;
  r.nameFault = [](const std::string& name) {
    return name.empty() ? std::string("Имя пустое.") : std::string();
  };
  r.preview = [&painter](const std::string& text, const ComposeParams&, int w, int h,
                         const std::atomic<bool>& cancelled,
                         Image& out, const std::function<void(const Image&)>&) {
    return painter.Paint(text, w, h, cancelled, out);
  };
  return r;
}

QPushButton* OkButton(ComposeDialog& d) {
  for (QPushButton* b : d.findChildren<QPushButton*>()) {
    if (b->text() == "OK") return b;
  }
  return nullptr;
}

void TypeInto(QPlainTextEdit* editor, const char* lines) {
  editor->clear();
  editor->setFocus();
  const QStringList all = QString::fromUtf8(lines).split('\n');
  for (int k = 0; k < all.size(); ++k) {
    if (k) QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, all[k]);
  }
}

TEST(ComposeDialogTest, FitsTheScreenWithItsButtonsInSight) {
  Painter painter;
  ComposeDialog d(Request(painter));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  const QRect room = d.screen()->availableGeometry();
  // Offscreen the screen is 800 x 600, less than the dialog would take unbounded.
  EXPECT_TRUE(room.contains(d.frameGeometry())) << d.frameGeometry().width() << " x "
                                               << d.frameGeometry().height();
  QPushButton* ok = OkButton(d);
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isVisible());
  EXPECT_TRUE(room.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
}

TEST(ComposeDialogTest, ATypedErrorIsToldAndUnderlinedWhereItIs) {
  Painter painter;
  ComposeDialog d(Request(painter));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  // A character beyond 16 bits before the error: the column counts it once.
  TypeInto(d.editor(), "Z = 1;\nZ = ");
  d.editor()->insertPlainText(QString::fromUtf8("\xF0\x9F\x98\x80 "));  // not on a keyboard
  QTest::keyClicks(d.editor(), "?");
  EXPECT_EQ(d.message()->text(), QString::fromUtf8("строка 2, столбец 7: ожидалось выражение"));
  ASSERT_NE(OkButton(d), nullptr);
  EXPECT_FALSE(OkButton(d)->isEnabled());
  const QList<QTextEdit::ExtraSelection> marks = d.editor()->extraSelections();
  ASSERT_EQ(marks.size(), 1);
  EXPECT_EQ(marks[0].format.underlineStyle(), QTextCharFormat::WaveUnderline);
  EXPECT_EQ(marks[0].cursor.selectedText(), "?");
  EXPECT_EQ(marks[0].cursor.block().blockNumber(), 1);

  QTest::keyClick(d.editor(), Qt::Key_Backspace);
  EXPECT_EQ(d.message()->text(), "");
  EXPECT_TRUE(d.editor()->extraSelections().isEmpty());
  EXPECT_TRUE(OkButton(d)->isEnabled());
  // The name is checked too.
  d.findChild<QLineEdit*>("patternName")->clear();
  EXPECT_EQ(d.message()->text(), QString::fromUtf8("Имя пустое."));
  EXPECT_FALSE(OkButton(d)->isEnabled());
}

TEST(ComposeDialogTest, TabLeavesTheFormulaAndReachesOk) {
  Painter painter;
  ComposeDialog d(Request(painter));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QApplication::setActiveWindow(&d);
  d.editor()->setFocus();
  const QString text = d.editor()->toPlainText();
  bool reached = false;
  for (int k = 0; k < 30 && !reached; ++k) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached = QApplication::focusWidget() == OkButton(d);
  }
  EXPECT_TRUE(reached);
  EXPECT_EQ(d.editor()->toPlainText(), text);  // no tab character went into it
}

TEST(ComposeDialogTest, APreviewFollowsTheEditsAndAnEditCancelsTheOneInProgress) {
  Painter painter;
  ComposeDialog d(Request(painter));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  auto* preview = d.findChild<QLabel*>("preview");
  ASSERT_NE(preview, nullptr);
  const auto shows = [&](const std::string& text) {
    const QImage shown = preview->pixmap().toImage();
    return !shown.isNull() && shown.width() == ComposeDialog::kPreviewWidth &&
           shown.height() == ComposeDialog::kPreviewHeight &&
           shown.pixel(200, 100) == Painter::ColourOf(text);
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return shows("Z = 16 * cos(Y)"); }));  // the text it opens with

  TypeInto(d.editor(), "Z = slow");
  ASSERT_TRUE(QTest::qWaitFor([&] { return painter.slowStarted.load(); }));
  QTest::keyClicks(d.editor(), "X + 12");
  EXPECT_TRUE(QTest::qWaitFor([&] { return shows("Z = slowX + 12"); }));
  // The older painting sees its cancel flag on its own thread, maybe after the newer one
  // has already been shown.
  EXPECT_TRUE(QTest::qWaitFor([&] { return painter.slowCancelled.load(); }));

  // A text with an error keeps the last picture.
  const int before = d.previewsShown();
  QTest::keyClicks(d.editor(), "?");
  QTest::qWait(50);
  EXPECT_EQ(d.previewsShown(), before);
  EXPECT_TRUE(shows("Z = slowX + 12"));
}

TEST(ComposeDialogTest, ABuiltInFormulaToStartFromAndTheResult) {
  Painter painter;
  ComposeRequest r = Request(painter);
  ComposeDialog d(r);
  EXPECT_EQ(d.editor()->toPlainText(), "Z = 16 * cos(Y)");
  EXPECT_TRUE(d.findChild<QCheckBox*>("asNew")->isHidden());  // a new pattern already
  auto* number = d.findChild<QSpinBox*>("templateNumber");
  auto* load = d.findChild<QPushButton*>("loadTemplate");
  ASSERT_TRUE(number && load);
  number->setValue(5);
  EXPECT_EQ(load->text(), QString::fromUtf8("начать с формулы 5"));
  load->click();
  EXPECT_EQ(d.editor()->toPlainText(), "Z = X;\nZ = (Z mod 8)");
  d.editor()->undo();  // what was there comes back
  EXPECT_EQ(d.editor()->toPlainText(), "Z = 16 * cos(Y)");
  load->click();

  ComposeResult result = d.Result();
  EXPECT_EQ(result.text, "Z = X;\nZ = (Z mod 8)");
  EXPECT_EQ(result.name, "Узор 101");
  EXPECT_EQ(result.params.palette, 1);
  EXPECT_EQ(result.params.M, 2.2f);  // not rounded by the spin box's display
  EXPECT_EQ(result.params.Mz, 1.2f);
  EXPECT_EQ(result.params.Up, -3);
  EXPECT_FALSE(result.asNew);
  d.findChild<QDoubleSpinBox*>("M")->setValue(3.5);
  EXPECT_EQ(d.Result().params.M, 3.5f);

  r.editing = true;
  ComposeDialog editing(r);
  EXPECT_FALSE(editing.findChild<QCheckBox*>("asNew")->isHidden());
  editing.findChild<QCheckBox*>("asNew")->setChecked(true);
  EXPECT_TRUE(editing.Result().asNew);
}

// The values are named in Russian as the window names them, also for a screen reader, and
// neither scale can be set to 0, which would paint one colour.
TEST(ComposeDialogTest, TheValuesAreNamedAsInTheWindowAndTheScalesStayAboveZero) {
  Painter painter;
  ComposeDialog d(Request(painter));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  const std::pair<const char*, const char*> fields[] = {
      {"M", "Масштаб по X и Y"}, {"Mz", "Масштаб по Z"}, {"Up", "Сдвиг"}};
  for (const auto& [objectName, label] : fields) {
    SCOPED_TRACE(objectName);
    auto* field = d.findChild<QAbstractSpinBox*>(objectName);
    ASSERT_NE(field, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(label));
  }
  for (const char* scale : {"M", "Mz"}) {
    auto* box = d.findChild<QDoubleSpinBox*>(scale);
    box->setValue(0);
    EXPECT_GT(box->value(), 0) << scale;
  }
  EXPECT_GT(d.Result().params.Mz, 0);
}

}  // namespace
}  // namespace tess::platform
