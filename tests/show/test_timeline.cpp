#include "show/timeline.h"

#include <gtest/gtest.h>

#include "show/settings.h"

namespace tess::show {
namespace {

constexpr int64_t kMs = 1000;

struct Timeline : ::testing::Test {
  ManualClock clock;
  ShowTimeline t{clock, 1000 * kMs, 250 * kMs};
  void At(int64_t ms) { clock.Set(ms * kMs); }
};

// Holding, the fade at its time, the blend across it, and the next hold from the fade's end.
TEST_F(Timeline, HoldFadeHold) {
  At(100);
  t.Start();
  EXPECT_EQ(t.Update(), (ShowEvents{true, false}));
  EXPECT_EQ(t.state(), ShowState::Holding);
  t.NextReady();
  At(1099);
  EXPECT_EQ(t.Update(), ShowEvents{});
  EXPECT_EQ(t.state(), ShowState::Holding);
  EXPECT_EQ(t.blend(), 0);
  At(1100);
  t.Update();
  EXPECT_EQ(t.state(), ShowState::Fading);
  EXPECT_EQ(t.blend(), 0);
  At(1200);
  t.Update();
  EXPECT_DOUBLE_EQ(t.blend(), 0.4);
  At(1350);
  EXPECT_EQ(t.Update(), (ShowEvents{true, true}));
  EXPECT_EQ(t.state(), ShowState::Holding);
  EXPECT_EQ(t.holdBegan(), 1350 * kMs);
  EXPECT_EQ(t.changes(), 1);
}

// A picture not ready when its hold ends: the current one stays, however long; the fade
// begins the moment it is ready and the schedule counts on from there.
TEST_F(Timeline, ALatePictureKeepsTheCurrentOne) {
  t.Start();
  At(5000);
  EXPECT_EQ(t.Update(), (ShowEvents{true, false}));
  EXPECT_EQ(t.state(), ShowState::Waiting);
  EXPECT_EQ(t.blend(), 0);
  EXPECT_EQ(t.changes(), 0);
  At(5100);
  t.NextReady();
  EXPECT_EQ(t.state(), ShowState::Fading);
  At(5350);
  EXPECT_TRUE(t.Update().changed);
  EXPECT_EQ(t.holdBegan(), 5350 * kMs);
}

// A late look at the clock changes nothing: the transitions fall at their own times, so 200
// pictures at 1 s and 0.25 s take exactly 200 × 1.25 s whenever the display looks.
TEST_F(Timeline, DoesNotDrift) {
  t.Start();
  int64_t now = 0;
  int requests = 0;
  while (t.changes() < 200) {
    now += 16667 + (now / 7) % 5000;  // a display that looks now and then, unevenly
    clock.Set(now);
    const ShowEvents e = t.Update();
    if (e.requestNext) {
      ++requests;
      t.NextReady();  // painted within the frame
    }
  }
  EXPECT_EQ(t.holdBegan(), 200 * 1250 * kMs);
  EXPECT_EQ(requests, 201);
}

TEST_F(Timeline, ACutHasNoFade) {
  ShowTimeline cut(clock, 1000 * kMs, 0);
  cut.Start();
  cut.NextReady();
  At(1000);
  EXPECT_TRUE(cut.Update().changed);
  EXPECT_EQ(cut.state(), ShowState::Holding);
  EXPECT_EQ(cut.holdBegan(), 1000 * kMs);
}

// Space holds the picture and a fade where it is; the time paused does not count.
TEST_F(Timeline, PauseAndResume) {
  t.Start();
  t.NextReady();
  At(600);
  t.Pause();
  At(60000);
  EXPECT_EQ(t.Update(), (ShowEvents{true, false}));  // the request of the start only
  EXPECT_EQ(t.state(), ShowState::Holding);
  t.Resume();
  EXPECT_EQ(t.holdBegan(), 59400 * kMs);
  At(60500);
  t.Update();
  ASSERT_EQ(t.state(), ShowState::Fading);
  EXPECT_DOUBLE_EQ(t.blend(), 0.4);
  t.TogglePause();
  At(70000);
  t.Update();
  EXPECT_DOUBLE_EQ(t.blend(), 0.4);
  t.TogglePause();
  At(70150);
  EXPECT_TRUE(t.Update().changed);
}

// → ends the hold now: the fade follows at once when the next picture is there, else as soon
// as it comes; during a fade it ends the fade. Paused, the new picture is held.
TEST_F(Timeline, Skip) {
  t.Start();
  At(300);
  t.Skip();
  EXPECT_EQ(t.state(), ShowState::Waiting);
  t.NextReady();
  EXPECT_EQ(t.state(), ShowState::Fading);
  At(400);
  t.Skip();
  EXPECT_EQ(t.state(), ShowState::Holding);
  EXPECT_EQ(t.holdBegan(), 400 * kMs);
  t.Update();
  t.NextReady();
  t.Pause();
  t.Skip();
  EXPECT_EQ(t.changes(), 2);
  At(9000);
  t.Update();
  EXPECT_EQ(t.state(), ShowState::Holding);
  EXPECT_EQ(t.changes(), 2);
}

// ←: the picture on its way is not the next any more; a fade into it goes back, and the
// replacement is asked for.
TEST_F(Timeline, TheNextPictureWithdrawn) {
  t.Start();
  t.Update();
  t.NextReady();
  At(1100);
  t.Update();
  ASSERT_EQ(t.state(), ShowState::Fading);
  t.NextWithdrawn();
  EXPECT_EQ(t.state(), ShowState::Waiting);
  EXPECT_EQ(t.blend(), 0);
  EXPECT_TRUE(t.Update().requestNext);
  At(1200);
  t.NextReady();
  At(1450);
  EXPECT_TRUE(t.Update().changed);
}

// + and −: the hold counts from its beginning; one that is over then ends now. A fade never
// outlasts a shorter hold, and comes back when the hold grows again.
TEST_F(Timeline, HoldChanged) {
  ShowTimeline s(clock, 20000 * kMs, 2000 * kMs);
  s.Start();
  s.NextReady();
  At(10000);
  s.SetHold(ShorterHold(ShorterHold(s.hold())));  // 12.8 s: not over yet
  EXPECT_EQ(s.state(), ShowState::Holding);
  s.SetHold(5000 * kMs);
  EXPECT_EQ(s.state(), ShowState::Fading);
  s.SetHold(1000 * kMs);
  EXPECT_EQ(s.fade(), 1000 * kMs);
  s.SetHold(20000 * kMs);
  EXPECT_EQ(s.fade(), 2000 * kMs);
}

}  // namespace
}  // namespace tess::show
