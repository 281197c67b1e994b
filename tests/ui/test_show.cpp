// The show entered from the window, through the stand-ins for the monitors, the screen's
// wakefulness and the painting in the background, on a clock of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "show/clock.h"
#include "show/keys.h"
#include "show/settings.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_show_surfaces.h"
#include "tests/ui/window_fixture.h"
#include "ui/main_window.h"
#include "ui/show_controller.h"

namespace tess {
namespace {

namespace keys = show::keys;

struct ShowWindow : Window {
  testing::FakeShowSurfaces screens{{{32, 24}, {20, 10}}};
  testing::FakeAwakeKeeper awake;
  show::ManualClock clock;
  std::string showPath;

  ShowWindow() {
    sys.surfaces = &screens;
    sys.keeper = &awake;
    w->show().UseClock(clock);
    showPath = show::ShowSettingsPath(path);
    std::remove(showPath.c_str());
  }
  // The window goes before the stand-ins it may still show on.
  ~ShowWindow() {
    w.reset();
    std::remove(showPath.c_str());
  }
  ShowController& show() { return w->show(); }
  // Frames of the display until `us` have passed, one every 50 ms.
  void Run(int64_t us) {
    for (int64_t t = 0; t < us; t += 50000) {
      clock.Advance(50000);
      sys.RunPaintings();
      screens.Tick(clock.now());
    }
  }
};

TEST(Show, EntersOnEveryMonitorAndShowsOnlyPaintedPictures) {
  ShowWindow win;
  win.sys.holdPaintings = true;
  win->commands.Run(Command::Show);
  ASSERT_TRUE(win.show().running());
  ASSERT_EQ(win.screens.surfaces().size(), 2u);
  EXPECT_EQ(win.awake.calls, (std::vector<std::string>{"Hold: Показ узоров"}));

  // Nothing is shown until the first picture is painted: no black frame, no half picture.
  win.screens.Tick(1);
  for (const auto* s : win.screens.surfaces()) EXPECT_TRUE(s->frames.empty());
  win.sys.RunPaintings();
  win.screens.Tick(2);
  for (const auto* s : win.screens.surfaces()) {
    ASSERT_FALSE(s->frames.empty());
    EXPECT_EQ(s->lastFrame().width, s->monitor().width);
    EXPECT_EQ(s->lastFrame().height, s->monitor().height);
  }
  // The window's pattern and palette come first.
  EXPECT_EQ(win.show().player()->shown().front(), (show::ShowPicture{1, 1}));
}

TEST(Show, KeysMoveOnAndShowTheNames) {
  ShowWindow win;
  win.show().Enter();
  win.Run(50000);
  const show::ShowStep first = win.show().player()->shown();
  win.screens.surfaces()[0]->Key(keys::kRight);
  win.Run(3 * show::kSecond);  // longer than the fade
  EXPECT_NE(win.show().player()->shown(), first);

  win.screens.surfaces()[1]->Key(keys::kI);
  const show::ShowPicture p = win.show().player()->shown().front();
  const std::string names = win.show().player()->sequence().PatternName(p) + "\n" +
                            win.show().player()->sequence().PaletteName(p);
  for (const auto* s : win.screens.surfaces()) {
    ASSERT_EQ(s->texts.size(), 1u);
    EXPECT_EQ(s->texts[0].text, names);
  }
}

TEST(Show, LeavingRestoresTheWindowAndKeepsOnlyChangedSettings) {
  struct Case {
    int leaveKey;
    bool changeSetting;
  };
  for (const Case k : {Case{keys::kEscape, false}, Case{keys::kF11, true}}) {
    SCOPED_TRACE(k.leaveKey);
    ShowWindow win;
    const Database before = win->tables();
    const int pattern = win.c().CboFunction->selected();
    const int palette = win.c().CboSpectr->selected();
    const bool edited = win->tables().edits.edited();
    win.show().Enter();
    win.Run(25 * show::kSecond);  // a change of picture along the way
    if (k.changeSetting) win.screens.surfaces()[0]->Key(keys::kPlus);
    win.screens.surfaces()[0]->Key(k.leaveKey);

    EXPECT_FALSE(win.show().running());
    EXPECT_TRUE(win.screens.surfaces().empty());
    EXPECT_FALSE(win.awake.held);
    EXPECT_EQ(win->tables().patterns, before.patterns);
    EXPECT_EQ(win->tables().palettes, before.palettes);
    EXPECT_EQ(win->tables().settings.InxFn, before.settings.InxFn);
    EXPECT_EQ(win.c().CboFunction->selected(), pattern);
    EXPECT_EQ(win.c().CboSpectr->selected(), palette);
    EXPECT_EQ(win->tables().edits.edited(), edited);
    EXPECT_EQ(std::filesystem::exists(win.showPath), k.changeSetting);
    if (k.changeSetting) {
      EXPECT_EQ(show::ReadShowSettings(win.showPath).settings.hold,
                show::LongerHold(show::ShowSettings{}.hold));
    }
  }
}

TEST(Show, ShowsOnTheChosenMonitorAndEndsWhenItsMonitorGoes) {
  ShowWindow win;
  show::ShowSettings one;
  one.monitors = show::MonitorChoice::One;
  one.monitor = 1;
  ASSERT_EQ(show::WriteShowSettings(win.showPath, one), 0);
  win.show().Enter();
  ASSERT_EQ(win.screens.surfaces().size(), 1u);
  EXPECT_EQ(win.screens.surfaces()[0]->monitor().width, 20);

  win.screens.Unplug(1);
  EXPECT_FALSE(win.show().running());
  EXPECT_FALSE(win.awake.held);
  EXPECT_EQ(show::ReadShowSettings(win.showPath).settings, one);  // unchanged, not rewritten
}

TEST(Show, GoesOnOnTheMonitorsLeft) {
  ShowWindow win;
  win.show().Enter();
  win.Run(100000);
  auto* left = win.screens.surfaces()[0];
  win.screens.Unplug(1);
  ASSERT_TRUE(win.show().running());
  // The picture after next is the first painted without the monitor that went.
  for (int k = 0; k < 2; ++k) {
    const show::ShowStep before = win.show().player()->shown();
    left->Key(keys::kRight);
    const size_t frames = left->frames.size();
    win.Run(3 * show::kSecond);
    EXPECT_NE(win.show().player()->shown(), before);
    EXPECT_GT(left->frames.size(), frames);
  }
}

// A window resized while its picture is held, and again just as the next picture is
// wanted: the picture shown is painted again at the new size, and the show goes on.
TEST(Show, AResizedSurfaceGetsItsPictureAtItsNewSize) {
  ShowWindow win;
  win.show().Enter();
  win.Run(100000);
  auto* resized = win.screens.surfaces()[0];
  const show::ShowStep held = win.show().player()->shown();
  resized->Resize(40, 30);
  win.Run(100000);
  EXPECT_EQ(win.show().player()->shown(), held);
  EXPECT_EQ(resized->lastFrame().width, 40);
  EXPECT_EQ(resized->lastFrame().height, 30);
  EXPECT_EQ(win.screens.surfaces()[1]->lastFrame().width, 20);

  resized->Resize(24, 18);
  resized->Key(keys::kRight);
  win.Run(3 * show::kSecond);
  EXPECT_NE(win.show().player()->shown(), held);
  EXPECT_EQ(resized->lastFrame().width, 24);
  EXPECT_EQ(resized->lastFrame().height, 18);
}

TEST(Show, DoesNotStartWithoutAScreen) {
  Window win;  // services with no show surfaces
  EXPECT_FALSE(win->show().Enter());
  EXPECT_FALSE(win->show().running());
}

}  // namespace
}  // namespace tess
