// The conversions between the program's old forms and Qt's: key codes and file filters.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QObject>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/qt/previewer.h"
#include "platform/qt/qt_support.h"

namespace tess::platform::qt {
namespace {

TEST(QtSupportTest, KeysGiveTheOldKeyCodes) {
  const struct {
    const char* key;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    int code;
  } cases[] = {
      {"Enter", Qt::Key_Return, {}, "\r", 13},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
      {"a", Qt::Key_A, {}, "a", 65},
      {"Z", Qt::Key_Z, Qt::ShiftModifier, "Z", 90},
      {"0", Qt::Key_0, {}, "0", 48},
      {"Backspace", Qt::Key_Backspace, {}, "", 8},
      {"Escape", Qt::Key_Escape, {}, "", 27},
      {"Left", Qt::Key_Left, {}, "", 37},
      {"Up", Qt::Key_Up, {}, "", 38},
      {"Right", Qt::Key_Right, {}, "", 39},
      {"Down", Qt::Key_Down, {}, "", 40},
      {"Delete", Qt::Key_Delete, {}, "", 46},
      {"Shift", Qt::Key_Shift, Qt::ShiftModifier, "", 16},
      {"F9", Qt::Key_F9, {}, "", 120},
      // The Cyrillic letters: the key each lies on in the Russian layout.
      {"А", 0x410, Qt::ShiftModifier, "А", 70},
      {"я", 0x42F, {}, "я", 90},
      {"ж", 0x416, {}, "ж", 186},
      {"ё", 0x401, {}, "ё", 192},
      {"б without a key name", 0, {}, "б", 188},
      {"keypad 5", Qt::Key_5, Qt::KeypadModifier, "5", 101},
      {"comma", Qt::Key_Comma, {}, ",", 188},
      {"a key without a code", Qt::Key_LaunchMail, {}, "", 0},
  };
  for (const auto& c : cases) {
    const QKeyEvent e(QEvent::KeyPress, c.qtKey, c.modifiers, QString::fromUtf8(c.text));
    EXPECT_EQ(WindowsKeyCode(e), c.code) << c.key;
  }
}

TEST(QtSupportTest, OldFiltersBecomeQtNameFilters) {
  const struct {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"Файл данных (*.0*)|*.0*", {"Файл данных (*.0*)"}},
      {"Рисунки|*.png;*.bmp|Все файлы (*.*)|*.*", {"Рисунки (*.png *.bmp)", "Все файлы (*.*)"}},
      {"Узоры|*.0*|", {"Узоры (*.0*)"}},
      {"Текст", {"Текст (*)"}},
      {"|*.ini", {"*.ini"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ToNameFilters(c.filter), c.expected) << c.filter;
}

}  // namespace
// A newer preview cancels the one in progress: the older one never shows, its sketches
// included, and what the newer one paints comes through the event queue, sketch first.
TEST(PreviewerTest, TheNewestRequestCancelsTheOlder) {
  QObject receiver;
  std::atomic<bool> firstStarted{false}, firstCancelled{false}, firstReturned{false};
  std::vector<std::pair<uint64_t, bool>> delivered;
  {
    Previewer<int> previewer(
        [&](const int& job, const std::atomic<bool>& cancelled, Image& out,
            const Previewer<int>::Sketch& sketch) {
          Image image;
          image.width = image.height = 1;
          image.pixels = {static_cast<uint32_t>(job)};
          if (job == 1) {
            firstStarted = true;
            while (!cancelled) std::this_thread::yield();
            firstCancelled = true;
            sketch(image);  // too late: nothing of a cancelled preview shows
            firstReturned = true;
            return true;
          }
          sketch(image);
          out = image;
          return true;
        },
        &receiver,
        [&](uint64_t id, const Image&, bool finished) { delivered.emplace_back(id, finished); });
    previewer.Request(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstStarted.load(); }, 5000));
    previewer.Request(2, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 2; }, 5000));
    // The older job sees its flag on a thread of its own, maybe after the newer one has
    // been delivered; its late sketch must still come to nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstReturned.load(); }, 5000));
    EXPECT_TRUE(firstCancelled);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, (std::vector<std::pair<uint64_t, bool>>{{2, false}, {2, true}}));
}

}  // namespace tess::platform::qt
