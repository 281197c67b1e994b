#include "show/player.h"

#include <gtest/gtest.h>

namespace tess::show {
namespace {

constexpr int64_t kMs = 1000;

// Five patterns in their palettes: from pattern 2 the show goes 2, 3, 4, 1, 2, ...
struct Player : ::testing::Test {
  PatternTable patterns;
  PaletteTable palettes;
  ManualClock clock;
  ShowSettings settings;
  std::optional<ShowPlayer> player;

  Player() {
    patterns.InxFns = 4;
    palettes.InxSpectrs = 3;
    settings.hold = 1000 * kMs;
    settings.fade = 250 * kMs;
    player.emplace(clock, settings,
                   ShowSequence(patterns, palettes, {ShowOrder::Patterns, 2, 0}, 1));
  }
  void At(int64_t ms) {
    clock.Set(ms * kMs);
    player->Frame();
  }
  int Shown() const { return player->shown()[0].InxFn; }
  // Paints what is ordered at once; the pattern it was for.
  int PaintOrdered() {
    std::optional<PaintOrder> o = player->TakeOrder();
    if (!o) return -1;
    player->Painted(o->id);
    return o->step[0].InxFn;
  }
};

TEST_F(Player, PicturesFollowAtTheirPace) {
  player->Start();
  EXPECT_EQ(Shown(), 2);
  EXPECT_EQ(PaintOrdered(), 3);
  EXPECT_EQ(PaintOrdered(), -1);  // once per order
  At(1100);
  EXPECT_EQ(player->state(), ShowState::Fading);
  ASSERT_NE(player->fadingInto(), nullptr);
  EXPECT_EQ((*player->fadingInto())[0].InxFn, 3);
  At(1250);
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(player->fadingInto(), nullptr);
  EXPECT_EQ(PaintOrdered(), 4);
}

// ←: the picture before comes back, painted anew, and the one it came from is next again; a
// painting that was ordered before the key and ends after it is passed over.
TEST_F(Player, BackAndForward) {
  player->Start();
  PaintOrdered();
  At(1250);
  ASSERT_EQ(Shown(), 3);
  const std::optional<PaintOrder> forward = player->TakeOrder();  // 4, being painted
  ASSERT_TRUE(forward);
  At(1300);
  EXPECT_EQ(player->Key(keys::kLeft), ShowAction::Previous);
  EXPECT_EQ(player->state(), ShowState::Waiting);
  player->Painted(forward->id);  // too late: not wanted any more
  EXPECT_EQ(player->state(), ShowState::Waiting);
  player->Key(keys::kLeft);  // one step back at a time
  EXPECT_EQ(PaintOrdered(), 2);
  At(1550);
  EXPECT_EQ(Shown(), 2);
  EXPECT_EQ(player->sequence().behind(), 0);
  EXPECT_EQ(PaintOrdered(), 3);
  player->Key(keys::kRight);
  At(1800);
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(PaintOrdered(), 4);
  player->Key(keys::kLeft);
  player->Key(keys::kLeft);
  EXPECT_EQ(PaintOrdered(), 2);
}

TEST_F(Player, KeysChangeTheSettings) {
  player->Start();
  EXPECT_FALSE(player->settingsChanged());
  player->Key(keys::kPlus);
  EXPECT_EQ(player->settings().hold, 1250 * kMs);
  EXPECT_EQ(player->timeline().hold(), 1250 * kMs);
  player->Key(keys::kMinus);
  player->Key(keys::kNumpadSubtract);
  EXPECT_EQ(player->settings().hold, kMinHold);
  EXPECT_TRUE(player->settingsChanged());

  player->Key(keys::kC);
  EXPECT_TRUE(player->cycle().on);
  player->Key(keys::kCloseBracket);  // 4 slots a second
  At(500);
  EXPECT_DOUBLE_EQ(player->cycle().phase, 2);
  player->Key(keys::kR);
  player->Key(keys::kOpenBracket);  // 2 a second, backwards
  At(1000);
  EXPECT_DOUBLE_EQ(player->cycle().phase, 1);
  EXPECT_EQ(player->settings().cycleDirection, -1);
  player->Key(keys::kC);
  At(2000);
  EXPECT_DOUBLE_EQ(player->cycle().phase, 1);

  player->Key(keys::kI);
  At(5999);
  EXPECT_TRUE(player->namesShown());
  At(6000);
  EXPECT_FALSE(player->namesShown());
}

TEST_F(Player, SpaceHoldsThePicture) {
  player->Start();
  PaintOrdered();
  EXPECT_EQ(player->Key(keys::kSpace), ShowAction::HoldOrResume);
  At(60000);
  EXPECT_EQ(Shown(), 2);
  player->Key(keys::kSpace);
  At(61250);
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(player->Key(keys::kEscape), ShowAction::Leave);
  EXPECT_EQ(player->Key(keys::kS), ShowAction::SavePicture);
}

}  // namespace
}  // namespace tess::show
