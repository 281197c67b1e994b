// The show's windows: each covers its screen at the screen's resolution and shows a frame
// exactly as it was painted, reports keys as the program's key codes, hides a resting
// pointer, and closes with its screen. The tests named TwoScreens run on a desktop of two
// screens of different ratios and skip themselves elsewhere.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/qt/show_window.h"

namespace tess::platform::qt {
namespace {

using namespace std::chrono_literals;

// Every pixel different from its neighbours and from every other, so that a frame shifted,
// scaled or smoothed by a single pixel shows.
Image Numbered(int width, int height, uint32_t salt = 0) {
  Image f{width, height, {}};
  f.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      f.pixels[static_cast<size_t>(y) * width + x] =
          0xFF000000u |
          ((static_cast<uint32_t>(x) * 4099u + static_cast<uint32_t>(y) * 8191u + salt) &
           0xFFFFFFu);
    }
  }
  return f;
}

QImage AsQImage(const Image& f) {
  QImage out(f.width, f.height, QImage::Format_RGB32);
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x)
      out.setPixel(x, y, f.pixels[static_cast<size_t>(y) * f.width + x]);
  }
  return out;
}

QImage Shown(ShowWindow& w) {
  w.repaint();
  QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  shot.setDevicePixelRatio(1);
  return shot;
}

ShowWindow& WindowOf(const std::unique_ptr<ShowSurface>& s) {
  return *static_cast<QtShowSurface&>(*s).window();
}

// Checks that the surface is its monitor's full-screen window and shows a frame of its
// size pixel for pixel.
void ExpectCoversItsScreen(const std::unique_ptr<ShowSurface>& s, QScreen* screen, uint32_t salt) {
  ShowWindow& w = WindowOf(s);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.screen(), screen);
  EXPECT_TRUE(w.isFullScreen());
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(w.geometry(), screen->geometry());
  const QSize device(qRound(screen->geometry().width() * screen->devicePixelRatio()),
                     qRound(screen->geometry().height() * screen->devicePixelRatio()));
  EXPECT_EQ(QSize(s->width(), s->height()), device);
  EXPECT_EQ(QSize(s->monitor().width, s->monitor().height), device);

  const Image frame = Numbered(s->width(), s->height(), salt);
  s->Present(frame);
  EXPECT_EQ(Shown(w), AsQImage(frame));

  // A frame handed over whole shows as exactly, and stays so while the memory handed back
  // is painted over for the next one.
  Image next = Numbered(s->width(), s->height(), salt + 1);
  const QImage expected = AsQImage(next);
  s->PresentTaking(next);
  EXPECT_EQ(Shown(w), expected);
  std::fill(next.pixels.begin(), next.pixels.end(), 0xFF123456u);
  EXPECT_EQ(Shown(w), expected);
}

TEST(ShowWindowTest, CoversItsScreenAndShowsTheFramePixelForPixel) {
  QtShowSurfaces surfaces;
  const std::vector<Monitor> monitors = surfaces.Monitors();
  ASSERT_EQ(monitors.size(), static_cast<size_t>(QGuiApplication::screens().size()));
  EXPECT_EQ(monitors[0].name, QGuiApplication::primaryScreen()->name().toStdString());
  auto open = surfaces.Open({0});
  ASSERT_EQ(open.size(), 1u);
  ExpectCoversItsScreen(open[0], QGuiApplication::primaryScreen(), 0);

  // Resized, say by a window manager: the show hears the new size in device pixels, and
  // until it paints for it the last frame is stretched over the window, pixels sharp.
  ShowWindow& w = WindowOf(open[0]);
  const Image old = Numbered(open[0]->width(), open[0]->height(), 1);  // the last one shown
  std::vector<std::pair<int, int>> resized;
  open[0]->onResize = [&](int width, int height) { resized.emplace_back(width, height); };
  w.setWindowState(Qt::WindowNoState);
  w.setGeometry(QRect(w.geometry().topLeft(), w.size() / 2));
  const QSize half = w.size() * w.devicePixelRatioF();
  ASSERT_FALSE(resized.empty());
  EXPECT_EQ(resized.back(), std::make_pair(half.width(), half.height()));
  EXPECT_EQ(QSize(open[0]->width(), open[0]->height()), half);
  const QImage shown = Shown(w);
  ASSERT_EQ(shown.size(), half);
  const QImage expected = AsQImage(old).scaled(half, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  EXPECT_EQ(shown, expected);
}

TEST(ShowWindowTest, KeysArriveAsTheProgramsKeyCodes) {
  QtShowSurfaces surfaces;
  auto open = surfaces.Open({0});
  ASSERT_EQ(open.size(), 1u);
  ShowWindow& w = WindowOf(open[0]);
  std::vector<std::pair<int, int>> keys;
  open[0]->onKey = [&](int code, int modifiers) { keys.emplace_back(code, modifiers); };
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int code, bits;
  } cases[] = {
      {Qt::Key_Space, {}, 32, 0},
      {Qt::Key_Right, {}, 39, 0},
      {Qt::Key_Left, {}, 37, 0},
      {Qt::Key_Plus, Qt::KeypadModifier, 107, 0},
      {Qt::Key_Minus, {}, 189, 0},
      {Qt::Key_BracketLeft, {}, 219, 0},
      {Qt::Key_BracketRight, {}, 221, 0},
      {Qt::Key_C, {}, 67, 0},
      {Qt::Key_R, Qt::ShiftModifier, 82, kShift},
      {Qt::Key_S, Qt::ControlModifier, 83, kCtrl},
      {Qt::Key_F11, {}, 122, 0},
      {Qt::Key_Tab, {}, 9, 0},  // not a move of the focus in a window without controls
      {Qt::Key_Escape, {}, 27, 0},
  };
  for (const auto& c : cases) {
    keys.clear();
    QTest::keyClick(&w, c.key, c.modifiers);
    ASSERT_EQ(keys.size(), 1u) << c.code;
    EXPECT_EQ(keys[0], std::make_pair(c.code, c.bits));
  }

  // The window manager's close is the show's to decide: the window stays until it is let go.
  int closeRequests = 0;
  open[0]->onCloseRequest = [&] { ++closeRequests; };
  w.close();
  EXPECT_EQ(closeRequests, 1);
  EXPECT_TRUE(w.isVisible());

  // A key that ends the show lets the surface go in the middle of the window's own event.
  QPointer<ShowWindow> window(&w);
  open[0]->onKey = [&](int, int) { open.clear(); };
  QTest::keyClick(&w, Qt::Key_Escape);
  ASSERT_TRUE(open.empty());
  ASSERT_TRUE(window);  // until the event is over
  EXPECT_FALSE(window->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window);
}

TEST(ShowWindowTest, ThePointerHidesWhenItRestsAndComesBackWhenMoved) {
  QtShowSurfaces surfaces(20ms);
  auto open = surfaces.Open({0});
  ASSERT_EQ(open.size(), 1u);
  ShowWindow& w = WindowOf(open[0]);
  const auto hidden = [&] { return w.cursor().shape() == Qt::BlankCursor; };
  ASSERT_TRUE(QTest::qWaitFor(hidden, 10000));

  const auto move = [&](QPoint at) {
    QMouseEvent e(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
  };
  move(QPoint(10, 10));
  EXPECT_FALSE(hidden());
  ASSERT_TRUE(QTest::qWaitFor(hidden, 10000));  // and rests again
  // A move event where the pointer already was is no movement.
  move(QPoint(10, 10));
  EXPECT_TRUE(hidden());
  move(QPoint(11, 10));
  EXPECT_FALSE(hidden());
}

TEST(ShowWindowTest, TextLiesInACornerForItsTimeOnly) {
  QtShowSurfaces surfaces;
  auto open = surfaces.Open({0});
  ASSERT_EQ(open.size(), 1u);
  ShowWindow& w = WindowOf(open[0]);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const Image frame = Numbered(open[0]->width(), open[0]->height());
  open[0]->Present(frame);
  const QImage plain = AsQImage(frame);
  ASSERT_EQ(Shown(w), plain);

  // Rows that differ from the plain frame, within the left and the right half.
  const auto changed = [&](const QImage& shot, bool left) {
    const int from = left ? 0 : shot.width() / 2, to = left ? shot.width() / 2 : shot.width();
    int top = shot.height(), bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = from; x < to; ++x) {
        if (shot.pixel(x, y) != plain.pixel(x, y)) {
          top = std::min(top, y);
          bottom = y;
          break;
        }
      }
    }
    return std::make_pair(top, bottom);
  };
  open[0]->ShowText("Узор: Ковёр\nПалитра: Осень", 3600);
  const QImage shot = Shown(w);
  const auto [top, bottom] = changed(shot, true);
  EXPECT_GT(top, shot.height() / 2);  // the lower left corner, nowhere else
  EXPECT_GE(bottom, top);
  EXPECT_EQ(changed(shot, false).second, -1);

  open[0]->ShowText("", 3600);  // taken away at once
  EXPECT_EQ(Shown(w), plain);
  open[0]->ShowText("Узор: Ковёр", 0.02);  // and after its time
  EXPECT_NE(Shown(w), plain);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(w) == plain; }, 10000));
}

TEST(ShowWindowTest, TheClockTicksWhileASurfaceIsOpen) {
  QtShowSurfaces surfaces;
  std::vector<int64_t> ticks;
  surfaces.onFrame = [&](int64_t us) { ticks.push_back(us); };
  EXPECT_FALSE(surfaces.ticking());
  auto open = surfaces.Open({0});
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 3; }, 10000));
  EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
  EXPECT_LT(ticks.front(), ticks.back());
  // At the display's rate (the offscreen screens say 60 a second).
  const qreal rate = QGuiApplication::primaryScreen()->refreshRate();
  EXPECT_NEAR(surfaces.FramePeriod(), 1e6 / rate, 1);
  open.clear();
  EXPECT_FALSE(surfaces.ticking());
}

TEST(TwoScreens, EachMonitorGetsItsOwnFullScreenWindow) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.size() < 2) GTEST_SKIP() << "a desktop of one screen";
  QtShowSurfaces surfaces;
  const std::vector<Monitor> monitors = surfaces.Monitors();
  ASSERT_EQ(monitors.size(), 2u);
  for (const Monitor& m : monitors) {
    const QScreen* s = screens[m.index];
    EXPECT_EQ(m.name, s->name().toStdString());
    EXPECT_EQ(m.ratio, s->devicePixelRatio());
    EXPECT_EQ(m.width, qRound(s->geometry().width() * m.ratio));
    EXPECT_EQ(m.height, qRound(s->geometry().height() * m.ratio));
  }
  // The screens differ in size and ratio, or the test would not tell them apart.
  ASSERT_NE(monitors[0].ratio, monitors[1].ratio);

  auto open = surfaces.Open({0, 1});
  ASSERT_EQ(open.size(), 2u);
  for (size_t i = 0; i < open.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(open[i]->monitor().name, monitors[i].name);
    ExpectCoversItsScreen(open[i], screens[static_cast<int>(i)], static_cast<uint32_t>(i) * 77);
  }
  // One monitor alone, the other left as it is.
  auto second = surfaces.Open({1, 7});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(WindowOf(second[0]).screen(), screens[1]);
}

TEST(TwoScreens, AScreenThatGoesTakesItsWindowWithIt) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.size() < 2) GTEST_SKIP() << "a desktop of one screen";
  QtShowSurfaces surfaces;
  auto open = surfaces.Open({0, 1});
  ASSERT_EQ(open.size(), 2u);
  QPointer<ShowWindow> first(&WindowOf(open[0])), second(&WindowOf(open[1]));
  std::vector<bool> openWhenTold;
  surfaces.onMonitorsChanged = [&] { openWhenTold = {open[0]->open(), open[1]->open()}; };

  // Qt tells of a screen going before it moves the screen's windows to another one. The
  // offscreen platform cannot unplug a screen, so the test tells it as Qt would.
  emit qApp->screenRemoved(screens[1]);
  EXPECT_EQ(openWhenTold, (std::vector<bool>{true, false}));
  EXPECT_FALSE(second);
  EXPECT_EQ(open[1]->width(), 0);
  EXPECT_EQ(open[1]->height(), 0);
  open[1]->Present(Numbered(4, 4));  // dropped
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(surfaces.ticking());

  emit qApp->screenRemoved(screens[0]);
  EXPECT_FALSE(first);
  EXPECT_FALSE(surfaces.ticking());  // nothing left to paint for
}

}  // namespace
}  // namespace tess::platform::qt
