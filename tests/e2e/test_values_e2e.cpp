// "Значения узора…" in the real program on Qt's offscreen platform, as a user would: the
// command from the menu "Мастерская", the name and values typed key by key with Tab between
// the fields and Enter for OK, the changes saved, the program started again on that file,
// and the values there and in the dialog as they were typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "platform/qt/values_dialog.h"
#include "tests/e2e/program.h"
#include "ui/main_window.h"

namespace tess {
namespace {

using platform::ValuesField;
using platform::qt::ValuesDialog;

// Types over the field that has the focus, key by key; a Cyrillic letter goes as the key
// of a Russian layout with its text.
void TypeOver(const QString& text) {
  QWidget* field = QApplication::focusWidget();
  ASSERT_NE(field, nullptr);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClicks(field, QString(c));
    } else {
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

void Tab() {
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

// Answers the values dialog once it is up and has the keyboard; a dialog the answer leaves
// open is cancelled, so that a test which goes wrong fails instead of waiting for ever.
void WhenValuesDialogOpens(std::function<void(ValuesDialog&)> act) {
  e2e::WhenDialogOpens(
      [act](QWidget* w) {
        auto& d = *static_cast<ValuesDialog*>(w);
        const bool focused = QTest::qWaitFor([&] {
          QWidget* f = QApplication::focusWidget();
          return f && d.isAncestorOf(f);
        });
        if (focused) {
          act(d);
        } else {
          ADD_FAILURE() << "the values dialog never had the keyboard";
        }
        if (d.isVisible()) {
          ADD_FAILURE() << "the values dialog stayed open: " << d.message()->text().toStdString();
          d.reject();
        }
      },
      [](QWidget* d) { return dynamic_cast<ValuesDialog*>(d) != nullptr; });
}

QAction* ValuesAction(QMainWindow& window) {
  for (QAction* top : window.menuBar()->actions()) {
    if (!top->menu() || top->text().remove(QLatin1Char('&')) != QString::fromUtf8("Мастерская")) {
      continue;
    }
    for (QAction* a : top->menu()->actions()) {
      if (a->text().remove(QLatin1Char('&')) == QString::fromUtf8("Значения узора…")) return a;
    }
  }
  return nullptr;
}

TEST(ValuesEndToEnd, TypedValuesAreSavedAndThereAfterARestart) {
  int16_t n = 0;
  {
    e2e::Program p("tess-e2e-values");
    p.keep = true;
    ASSERT_TRUE(p.started);
    auto& w = *p.logic;
    n = w.db.settings.InxFn;
    QAction* values = ValuesAction(*p.window);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    bool typed = false;
    WhenValuesDialogOpens([&](ValuesDialog& d) {
      EXPECT_EQ(d.field(ValuesField::Name)->text().toStdString(), w.db.patterns.StrNameFn[n]);
      TypeOver(QString::fromUtf8("Моя спираль"));
      Tab();
      TypeOver("1,2");
      Tab();
      TypeOver("0.5");
      Tab();
      TypeOver("-3");
      typed = QApplication::focusWidget() == d.field(ValuesField::Up);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    values->trigger();
    EXPECT_TRUE(typed);
    EXPECT_EQ(w.db.patterns.StrNameFn[n], "Моя спираль");
    EXPECT_EQ(w.db.patterns.M[n], 1.2f);
    EXPECT_EQ(w.db.patterns.Mz[n], 0.5f);
    EXPECT_EQ(w.db.patterns.Up[n], -3);
    EXPECT_EQ(w.c.LblM->caption(), "1.2");
    EXPECT_EQ(w.c.LblMz->caption(), "0.5");
    EXPECT_EQ(w.c.LblUp->caption(), "-3");
    EXPECT_EQ(w.c.CboFunction->items()[static_cast<size_t>(n)], "Моя спираль");
    EXPECT_EQ(w.db.edits.InxChanged(), kTrue);

    e2e::AnswerBox(QMessageBox::Yes);
    p.window->ActionOf(*w.c.mnuOption[2])->trigger();
  }

  e2e::Program again("tess-e2e-values", false);
  ASSERT_TRUE(again.started);
  auto& w = *again.logic;
  EXPECT_EQ(w.db.settings.InxFn, n);
  EXPECT_EQ(w.db.patterns.StrNameFn[n], "Моя спираль");
  EXPECT_EQ(w.db.patterns.M[n], 1.2f);
  EXPECT_EQ(w.db.patterns.Mz[n], 0.5f);
  EXPECT_EQ(w.db.patterns.Up[n], -3);
  EXPECT_EQ(w.c.LblM->caption(), "1.2");
  // The dialog shows them as they were typed; Esc leaves them.
  QString shownM, shownMz;
  WhenValuesDialogOpens([&](ValuesDialog& d) {
    shownM = d.field(ValuesField::M)->text();
    shownMz = d.field(ValuesField::Mz)->text();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  ValuesAction(*again.window)->trigger();
  EXPECT_EQ(shownM, "1.2");
  EXPECT_EQ(shownMz, "0.5");
  EXPECT_EQ(w.db.edits.InxChanged(), kFalse);
}

}  // namespace
}  // namespace tess
