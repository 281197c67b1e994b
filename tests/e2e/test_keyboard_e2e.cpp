// The real program worked from the keyboard and through a screen reader's interface, on
// Qt's offscreen platform: the workshop's keys from anywhere, the focus never in a control
// out of sight, the scale buttons pressed as a click presses them, and every control named.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <filesystem>
#include <memory>

#include "platform/qt/compose_dialog.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_window.h"
#include "tests/e2e/program.h"
#include "ui/edition.h"
#include "ui/main_window.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

// Presses `key` with `mods` where the keyboard focus is; true when the composer opened
// (it is cancelled at once) and no other dialog came up before it.
bool KeyOpensTheComposer(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods) {
  bool composer = false, other = false;
  e2e::WhenDialogOpens([&](QWidget* d) {
    composer = dynamic_cast<platform::qt::ComposeDialog*>(d) != nullptr;
    other = !composer;
    static_cast<QDialog*>(d)->reject();
  });
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
  QTest::keyClick(target, key, mods);
  // The dialog is modal: it has come and gone when the key returns.
  QApplication::setActiveWindow(window);
  return composer && !other;
}

TEST(KeyboardEndToEnd, Tess0705sWorkshopKeysWorkRightAfterTheStartAndTheFocusStaysInSight) {
  const fs::path dir = fs::temp_directory_path() / ("tess-e2e-keys-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(fs::path(TESS_DEFAULT_DATA) / "TESS0705.ini", dir / "TESS0705.ini",
                fs::copy_options::overwrite_existing);
  {
    platform::QtServices services;
    testing::WindowUnderTest logic(kEditionTess0705, services, (dir / "TESS0705.ini").string());
    ASSERT_TRUE(logic.Start());
    ASSERT_EQ(logic.db.settings.InxAnalys, 0);  // demo viewing: the pattern list out of sight
    platform::QtWindow window(logic.frame());
    window.resize(1280, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    for (int k = 0; k < 20; ++k) QApplication::processEvents();

    // The grey read-out box over the palette names has a name before it shows anything.
    QAccessibleInterface* readOut =
        QAccessible::queryAccessibleInterface(window.WidgetOf(*logic.c.LblYY));
    ASSERT_NE(readOut, nullptr);
    EXPECT_EQ(readOut->text(QAccessible::Name), QString::fromUtf8("Отсчёт по сечению"));

    QWidget* patterns = window.WidgetOf(*logic.c.CboFunction);
    EXPECT_NE(QApplication::focusWidget(), patterns);
    EXPECT_TRUE(KeyOpensTheComposer(&window, Qt::Key_N, Qt::ControlModifier));

    // In database work the caret goes into the pattern list's field; back in demo viewing
    // it must not stay there, out of sight.
    window.ActionOf(*logic.c.mnuOption[1])->trigger();
    patterns->setFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    ASSERT_TRUE(QApplication::focusWidget() == patterns ||
                QApplication::focusWidget()->focusProxy() == patterns);
    // Even from the field (where TESS0705 tells every key of its own) Ctrl+N composes.
    EXPECT_TRUE(KeyOpensTheComposer(&window, Qt::Key_N, Qt::ControlModifier));
    window.ActionOf(*logic.c.mnuOption[1])->trigger();
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), window.WidgetOf(*logic.c.PicSurf));

    // Tab never lands in what demo viewing puts out of sight.
    for (int k = 0; k < 40; ++k) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* f = QApplication::focusWidget();
      ASSERT_NE(f, nullptr);
      EXPECT_FALSE(window.WidgetOf(*logic.c.PicFunct)->isAncestorOf(f));
      EXPECT_FALSE(window.WidgetOf(*logic.c.PicColor)->isAncestorOf(f));
    }
  }
  fs::remove_all(dir);
}

QString NameOf(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

TEST(AccessibilityEndToEnd, ScaleButtonsPressLikeAClickAndEveryControlSaysWhatItIs) {
  e2e::Program p("tess-e2e-access");
  auto& w = *p.logic;
  p.window->ActionOf(*w.c.mnuOption[1])->trigger();  // database work
  const int16_t n = w.db.settings.InxFn;
  struct Case {
    platform::Button* button;
    float* value;
    float step;  // of a plain left click
    const char* name;
  };
  float& M = w.db.patterns.M[n];
  float& Mz = w.db.patterns.Mz[n];
  M = 5;
  Mz = 5;
  const Case cases[] = {{w.c.CmdMMax, &M, 1, "Увеличить масштаб по X и Y"},
                        {w.c.CmdMMin, &M, -1, "Уменьшить масштаб по X и Y"},
                        {w.c.CmdMzMax, &Mz, 1, "Увеличить масштаб по Z"},
                        {w.c.CmdMzMin, &Mz, -1, "Уменьшить масштаб по Z"}};
  for (const Case& c : cases) {
    QWidget* widget = p.window->WidgetOf(*c.button);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name));
    const float before = *c.value;
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FLOAT_EQ(*c.value, before + c.step) << c.name;
    // Space does the same.
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Space);
    EXPECT_FLOAT_EQ(*c.value, before + 2 * c.step) << c.name;
  }

  // The controls whose captions or texts are no words are named by what they are.
  const std::pair<const platform::Control*, const char*> named[] = {
      {w.c.Cmd3DFile, "Вызвать файл с набором узоров данного типа"},
      {w.c.Cmd3DFull, "Убрать названия узоров и палитр"},
      {w.c.LblMsg, "Подсказка"},
      {w.c.LblMsg2, "Подсказка"},
      {w.c.CmdUp, "Сдвиг цветов вверх"},
      {w.c.CmdSpectr[10], "Изменить цвет A"}};
  for (const auto& [control, name] : named) {
    EXPECT_EQ(NameOf(p.window->WidgetOf(*control)), QString::fromUtf8(name)) << control->name();
  }
}

}  // namespace
}  // namespace tess
