// The show entered from the window, through the stand-ins for the monitors, the screen's
// wakefulness and the painting in the background, on a clock of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "image/export.h"
#include "image/recipe.h"
#include "render/frame.h"
#include "show/clock.h"
#include "show/keys.h"
#include "show/settings.h"
#include "tests/image/decoded_png.h"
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

// F1 puts the keys over the picture of the monitor it was pressed on.
TEST(Show, F1ShowsTheKeys) {
  ShowWindow win;
  win.show().Enter();
  win.Run(50000);
  win.screens.surfaces()[1]->Key(keys::kF1);
  ASSERT_EQ(win.screens.surfaces()[1]->texts.size(), 1u);
  EXPECT_EQ(win.screens.surfaces()[1]->texts[0].text, show::ShowKeysHelp());
  EXPECT_TRUE(win.screens.surfaces()[0]->texts.empty());
  EXPECT_TRUE(win.show().running());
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

// The row of slide buttons pressed last decides what changes from picture to picture: a
// slide of several patterns lays out as many palette names as cells, which is not a
// palette slide.
TEST(Show, ChangesWhatTheLastSlidePressedChanges) {
  struct Case {
    const char* slide;
    bool palettes;
  };
  for (const Case k : {Case{"patterns", false}, Case{"palettes", true}}) {
    SCOPED_TRACE(k.slide);
    ShowWindow win;
    auto& button = k.palettes ? win.c().GP3DSps[2] : win.c().GP3DFns[2];
    button->Click();
    button->Click();  // up again
    win.show().Enter();
    win.Run(50000);
    const show::ShowPicture first = win.show().player()->shown().front();
    win.screens.surfaces()[0]->Key(keys::kRight);
    win.Run(3 * show::kSecond);
    const show::ShowPicture next = win.show().player()->shown().front();
    EXPECT_EQ(next.InxFn == first.InxFn, k.palettes);
    EXPECT_NE(next.InxSpectr, first.InxSpectr);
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

  // Another monitor plugged in is left alone.
  win.screens.Plug(16, 16);
  EXPECT_EQ(win.screens.surfaces().size(), 1u);
  EXPECT_EQ(win.screens.opens, 1);

  win.screens.Unplug(1);
  EXPECT_FALSE(win.show().running());
  EXPECT_FALSE(win.awake.held);
  EXPECT_EQ(show::ReadShowSettings(win.showPath).settings, one);  // unchanged, not rewritten
}

// A monitor set to another resolution: until its pictures are painted again for the new
// size the old frame stands (the surface stretches it); then every frame has the new size,
// the next picture's too, and the pictures keep their time.
TEST(Show, AResizedWindowGetsItsPicturesPaintedAgainWithoutLosingTime) {
  ShowWindow win;
  win.show().Enter();
  win.Run(100000);
  const show::ShowTimeline& timeline = win.show().player()->timeline();
  ASSERT_TRUE(timeline.nextReady());
  const int64_t began = timeline.holdBegan();
  const show::ShowStep shown = win.show().player()->shown();
  auto* resized = win.screens.surfaces()[0];
  auto* other = win.screens.surfaces()[1];

  win.sys.holdPaintings = true;
  win.screens.SetMode(0, 16, 12);
  win.clock.Advance(50000);
  win.screens.Tick(win.clock.now());
  EXPECT_EQ(resized->lastFrame().width, 32);
  EXPECT_EQ(win.sys.paintings.size(), 1u);
  win.sys.RunPaintings();
  win.clock.Advance(50000);
  win.screens.Tick(win.clock.now());
  EXPECT_EQ(resized->lastFrame().width, 16);
  EXPECT_EQ(resized->lastFrame().height, 12);
  EXPECT_EQ(other->lastFrame().width, 20);
  EXPECT_EQ(timeline.holdBegan(), began);
  EXPECT_EQ(win.show().player()->shown(), shown);

  // On to the next picture, nothing more painted: it was painted again as well.
  const size_t from = resized->frames.size();
  for (int k = 0; k < 600 && timeline.changes() == 0; ++k) {
    win.clock.Advance(50000);
    win.screens.Tick(win.clock.now());
  }
  ASSERT_EQ(timeline.changes(), 1);
  for (size_t k = from; k < resized->frames.size(); ++k) {
    ASSERT_EQ(resized->frames[k].width, 16) << k;
    ASSERT_EQ(resized->frames[k].height, 12) << k;
  }
  EXPECT_EQ(timeline.holdBegan() - began, timeline.hold() + timeline.fade());
}

// Shown on all monitors, each with a picture of its own: a monitor plugged in gets a window
// and the first picture of the step on the screen, painted at its size, and a picture of its
// own from the steps chosen after it came.
TEST(Show, AMonitorPluggedInGetsAWindowAndInTimeAPictureOfItsOwn) {
  ShowWindow win;
  show::ShowSettings different;
  different.pictures = show::PictureChoice::Different;
  ASSERT_EQ(show::WriteShowSettings(win.showPath, different), 0);
  win.show().Enter();
  win.Run(100000);
  ASSERT_EQ(win.show().player()->shown().size(), 2u);

  win.screens.Plug(24, 18, 52, 0);
  ASSERT_EQ(win.screens.surfaces().size(), 3u);
  auto* added = win.screens.surfaces()[2];
  EXPECT_EQ(added->monitor().name, "screen-3");
  win.Run(50000);
  ASSERT_FALSE(added->frames.empty());
  EXPECT_EQ(added->lastFrame().width, 24);
  EXPECT_EQ(added->lastFrame().height, 18);

  const auto names = [&](const show::ShowPicture& p) {
    return win.show().player()->sequence().PatternName(p) + "\n" +
           win.show().player()->sequence().PaletteName(p);
  };
  const auto namesShown = [&](const testing::FakeShowSurface* s) { return s->texts.back().text; };
  added->Key(keys::kI);
  EXPECT_EQ(namesShown(added), names(win.show().player()->shown()[0]));
  // The step after next is the first chosen for three.
  for (size_t size : {2u, 3u}) {
    added->Key(keys::kRight);
    win.Run(3 * show::kSecond);
    const show::ShowStep step = win.show().player()->shown();
    ASSERT_EQ(step.size(), size);
    added->Key(keys::kI);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(namesShown(win.screens.surfaces()[i]), names(step[i < size ? i : 0])) << i;
    }
  }
  EXPECT_EQ(added->lastFrame().width, 24);

  // A monitor unplugged leaves its place to the last one, and one plugged in takes the last
  // place: after the next step each shows its own picture again.
  win.screens.Unplug(1);
  win.Run(50000);
  win.screens.Plug(40, 30, 20, 0);
  ASSERT_EQ(win.screens.surfaces().size(), 4u);  // the closed one held until the show ends
  auto* back = win.screens.surfaces()[3];
  win.Run(50000);
  ASSERT_FALSE(back->frames.empty());
  EXPECT_EQ(back->lastFrame().width, 40);
  back->Key(keys::kRight);
  win.Run(3 * show::kSecond);
  const show::ShowStep step = win.show().player()->shown();
  ASSERT_EQ(step.size(), 3u);
  back->Key(keys::kI);
  EXPECT_EQ(namesShown(win.screens.surfaces()[0]), names(step[0]));
  EXPECT_EQ(namesShown(win.screens.surfaces()[2]), names(step[1]));
  EXPECT_EQ(namesShown(back), names(step[2]));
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

// S writes the picture a monitor shows as an indexed PNG in the pictures folder, with the
// recipe while its colours are the palette's own; cycled, it keeps the colours shown and no
// recipe, since painting the recipe again would not give them.
TEST(Show, SavesThePictureAsShownWithItsRecipeOnlyWhereExact) {
  ShowWindow win;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tess-show-saved-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  win.sys.picturesFolder = folder.string();
  win.show().Enter();
  win.Run(50000);
  auto* second = win.screens.surfaces()[1];

  struct Case {
    bool cycled;
    std::string file;
  };
  for (Case k : {Case{false, ""}, Case{true, ""}}) {
    SCOPED_TRACE(k.cycled);
    if (k.cycled) {
      second->Key(keys::kC);
      win.Run(300000);  // part of the way to the next colour
    }
    second->Key(keys::kS);
    ASSERT_FALSE(second->texts.empty());
    const std::string said = second->texts.back().text;
    ASSERT_EQ(said.rfind("Картинка сохранена: ", 0), 0u) << said;
    k.file = said.substr(std::string("Картинка сохранена: ").size());
    EXPECT_EQ(std::filesystem::path(k.file).parent_path(), folder);

    const testing::DecodedPng png = testing::DecodePng(k.file);
    ASSERT_TRUE(png.ok);
    const platform::Image& shown = second->lastFrame();
    ASSERT_EQ(png.width, shown.width);
    ASSERT_EQ(png.height, shown.height);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
      const uint32_t px = shown.pixels[i];
      ASSERT_EQ(png.rgb[3 * i], (px >> 16) & 0xFF) << i;
      ASSERT_EQ(png.rgb[3 * i + 1], (px >> 8) & 0xFF) << i;
      ASSERT_EQ(png.rgb[3 * i + 2], px & 0xFF) << i;
    }
    EXPECT_EQ(png.texts.count(kRecipeKeyword), k.cycled ? 0u : 1u);
    if (!k.cycled) {
      const RecipeResult recipe = ReadRecipeFromPng(k.file);
      ASSERT_TRUE(recipe.ok());
      const show::ShowPicture p = win.show().player()->shown()[0];
      EXPECT_EQ(recipe.recipe.formula, p.InxFn);
      // Painted again from the recipe alone, as tessora-render would: the same pixels.
      PatternTable patterns;
      PaletteTable palettes;
      ApplyRecipe(recipe.recipe, patterns, palettes, 0);
      FrameRequest again;
      again.library = win->edition().library;
      again.patterns = &patterns;
      again.palettes = &palettes;
      again.InxFn = recipe.recipe.formula;
      again.InxRange = recipe.recipe.range;
      again.T2 = recipe.recipe.T2;
      again.width = recipe.recipe.width;
      again.height = recipe.recipe.height;
      std::vector<uint8_t> rgb;
      RenderFrame(again, rgb);
      EXPECT_EQ(rgb, png.rgb);
    }
  }
  // A second save of the same picture does not replace the first.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            2);
  std::filesystem::remove_all(folder);
  // A folder that cannot take it: said so, and the show goes on.
  second->Key(keys::kS);
  EXPECT_EQ(second->texts.back().text.rfind("Картинка не сохранена: ", 0), 0u)
      << second->texts.back().text;
  EXPECT_TRUE(win.show().running());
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
