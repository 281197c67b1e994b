// The stand-in for the show's monitors keeps the promises the Qt windows keep, where the
// show's tests will rely on them: a monitor unplugged has closed its surface by the time
// the show hears of it, a full-screen surface follows its monitor's mode, and the clock
// stands still while no surface is open.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "tests/support/fake_show_surfaces.h"

namespace tess::testing {
namespace {

TEST(FakeShowSurfacesTest, FollowsMonitorsAndTicksOnlyWhileShowing) {
  FakeShowSurfaces screens({{64, 48}, {32, 16}});
  ASSERT_EQ(screens.Monitors().size(), 2u);
  std::vector<int64_t> ticks;
  screens.onFrame = [&](int64_t us) { ticks.push_back(us); };
  EXPECT_FALSE(screens.Tick(1));

  auto open = screens.Open({1, 0, 5});
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0]->width(), 32);
  EXPECT_EQ(open[1]->monitor().name, screens.Monitors()[0].name);
  EXPECT_TRUE(screens.Tick(2));

  std::vector<bool> openWhenTold;
  screens.onMonitorsChanged = [&] { openWhenTold = {open[0]->open(), open[1]->open()}; };
  screens.Unplug(1);
  EXPECT_EQ(openWhenTold, (std::vector<bool>{false, true}));
  EXPECT_EQ(open[0]->width(), 0);
  open[0]->Present({2, 2, {0, 0, 0, 0}});
  EXPECT_TRUE(screens.surfaces()[0]->frames.empty());
  EXPECT_EQ(screens.Monitors()[0].index, 0);
  EXPECT_TRUE(screens.Tick(3));

  open.erase(open.begin() + 1);  // the surface still open goes
  EXPECT_FALSE(screens.Tick(4));
  EXPECT_EQ(ticks, (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(screens.surfaces().size(), 1u);
}

TEST(FakeShowSurfacesTest, SurfacesFollowTheirMonitorsMode) {
  FakeShowSurfaces screens({{64, 48}, {32, 16}});
  auto open = screens.Open({0, 1, 1});
  std::vector<std::pair<int, int>> resized;
  for (auto& s : open) s->onResize = [&](int w, int h) { resized.emplace_back(w, h); };
  screens.SetMode(1, 40, 30, 2);
  EXPECT_EQ(resized, (std::vector<std::pair<int, int>>{{40, 30}, {40, 30}}));
  EXPECT_EQ(open[0]->width(), 64);
  EXPECT_EQ(open[2]->width(), 40);
  EXPECT_EQ(open[2]->height(), 30);
  EXPECT_EQ(screens.Monitors()[1].ratio, 2);
}

TEST(FakeShowSurfacesTest, SurfacesMayOutliveTheirMonitors) {
  std::vector<std::unique_ptr<platform::ShowSurface>> open;
  {
    FakeShowSurfaces screens;
    open = screens.Open({0});
    auto& s = static_cast<FakeShowSurface&>(*open[0]);
    int key = 0;
    s.onKey = [&](int code, int) { key = code; };
    s.Key(39);
    EXPECT_EQ(key, 39);
  }
  open.clear();  // after the monitors: nothing to tell
}

}  // namespace
}  // namespace tess::testing
