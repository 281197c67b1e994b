// "Настройка показа…": the settings made into the dialog's fields and back, the values it
// refuses, and the command through the window: NAME.show read, written on OK and left alone
// on cancel, a damaged file written whole again, a failed write reported, and the show and
// the dialog agreeing on what the settings are.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "show/clock.h"
#include "show/keys.h"
#include "show/settings.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_show_surfaces.h"
#include "tests/ui/window_fixture.h"
#include "ui/main_window.h"
#include "ui/show_controller.h"
#include "ui/show_setup.h"

namespace tess {
namespace {

using platform::ShowSetupField;
using platform::ShowSetupValues;

std::vector<platform::Monitor> TwoMonitors() {
  testing::FakeShowSurfaces screens({{1920, 1080}, {1280, 1024}});
  return screens.Monitors();
}

TEST(ShowSetup, SettingsMakeTheFieldsAndTheFieldsMakeThemBack) {
  show::ShowSettings s;
  s.hold = 1234567;  // shown to the microsecond
  s.fade = 0;
  s.cycling = true;
  s.cycleSpeed = 1.0 / 3;  // more decimals than shown
  s.cycleDirection = -1;
  s.cycleFirst = 3;
  s.cycleLast = 12;
  s.monitors = show::MonitorChoice::One;
  s.monitor = 1;
  s.pictures = show::PictureChoice::Different;
  const ShowSetup setup(s, TwoMonitors());
  const platform::ShowSetupRequest r = setup.Request();
  EXPECT_EQ(r.title, "Настройка показа");
  EXPECT_EQ(r.monitors, (std::vector<std::string>{"1. screen-1, 1920 × 1080 (основной)",
                                                  "2. screen-2, 1280 × 1024"}));
  const ShowSetupValues& v = r.initial;
  EXPECT_EQ(v.hold, "1,234567");
  EXPECT_EQ(v.fade, "0");
  EXPECT_EQ(v.cycleSpeed, "0,333333");
  EXPECT_TRUE(v.cycling);
  EXPECT_TRUE(v.backward);
  EXPECT_FALSE(v.allSlots);
  EXPECT_EQ(v.firstSlot, 3);
  EXPECT_EQ(v.lastSlot, 12);
  EXPECT_EQ(v.monitor, 1);
  EXPECT_TRUE(v.differentPictures);
  // Left as shown, every setting comes back exactly.
  EXPECT_EQ(setup.SettingsOf(v), s);
  EXPECT_EQ(r.check(v).field, ShowSetupField::None);

  // Typed anew, with a point or a comma and blanks around.
  ShowSetupValues typed = v;
  typed.hold = " 2.5 ";
  typed.fade = "2,5";  // as long as the hold, no longer
  typed.cycleSpeed = ",5";
  typed.cycling = false;
  typed.backward = false;
  typed.allSlots = true;
  typed.monitor = -1;
  typed.differentPictures = false;
  show::ShowSettings want;
  want.hold = 2500000;
  want.fade = 2500000;
  want.cycleSpeed = 0.5;
  EXPECT_EQ(setup.SettingsOf(typed), want);

  // A monitor chosen that is not there now keeps an entry of its own and stays chosen; a
  // fade longer than its hold shows as the hold.
  show::ShowSettings away;
  away.monitors = show::MonitorChoice::One;
  away.monitor = 5;
  away.hold = 3 * show::kSecond;
  away.fade = 10 * show::kSecond;
  const ShowSetup absent(away, TwoMonitors());
  const platform::ShowSetupRequest a = absent.Request();
  ASSERT_EQ(a.monitors.size(), 3u);
  EXPECT_EQ(a.monitors[2], "6. Сейчас не подключён");
  EXPECT_EQ(a.initial.monitor, 2);
  EXPECT_EQ(a.initial.fade, "3");
  const std::optional<show::ShowSettings> back = absent.SettingsOf(a.initial);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->monitors, show::MonitorChoice::One);
  EXPECT_EQ(back->monitor, 5);
  ShowSetupValues other = a.initial;
  other.monitor = 0;
  EXPECT_EQ(absent.SettingsOf(other)->monitor, 0);
}

TEST(ShowSetup, RefusesValuesOutOfRangeNamingTheFieldAndTheRange) {
  const ShowSetup setup(show::ShowSettings{}, TwoMonitors());
  const ShowSetupValues shown = setup.Request().initial;
  struct Case {
    const char* hold;
    const char* fade;
    const char* speed;
    int first, last;  // -1: all slots
    ShowSetupField refused;
    const char* said;  // part of the message
  };
  const Case cases[] = {
      {"1", "0", "0,25", -1, -1, ShowSetupField::None, ""},
      {"86400", "86400", "32", 14, 15, ShowSetupField::None, ""},
      {"5,", "0.", "32.0", 0, 1, ShowSetupField::None, ""},
      {"0,5", "0", "2", -1, -1, ShowSetupField::Hold,
       "Показ картинки: от 1 до 86400 секунд, а введено «0,5»."},
      {"", "0", "2", -1, -1, ShowSetupField::Hold,
       "Показ картинки: от 1 до 86400 секунд, а поле пусто."},
      {"86400,5", "2", "2", -1, -1, ShowSetupField::Hold, "«86400,5»"},
      {"-3", "2", "2", -1, -1, ShowSetupField::Hold, "«-3»"},
      {"2,,5", "2", "2", -1, -1, ShowSetupField::Hold, "«2,,5»"},
      {"1e3", "2", "2", -1, -1, ShowSetupField::Hold, "«1e3»"},
      {"20 с", "2", "2", -1, -1, ShowSetupField::Hold, "«20 с»"},
      // The first field refused is told, in the order they stand.
      {"0", "2", "0", -1, -1, ShowSetupField::Hold, "Показ картинки"},
      {"20", "21", "2", -1, -1, ShowSetupField::Fade,
       "Переход: от 0 секунд, не дольше показа картинки (20 с), а введено «21»."},
      // The fade left as it was is too long for a shorter hold.
      {"1", "2", "2", -1, -1, ShowSetupField::Fade,
       "не дольше показа картинки (1 с), а введено «2»."},
      {"20", "2", "0,2", -1, -1, ShowSetupField::CycleSpeed,
       "Скорость смены цветов: от 0,25 до 32 цветов в секунду, а введено «0,2»."},
      {"20", "2", "33", -1, -1, ShowSetupField::CycleSpeed, "«33»"},
      {"20", "2", "2", 5, 5, ShowSetupField::Slots, "а выбрано с 5 по 5."},
      {"20", "2", "2", 7, 3, ShowSetupField::Slots, "Цвета по кругу: номера от 0 до 15"},
      {"20", "2", "2", 0, 16, ShowSetupField::Slots, "с 0 по 16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hold) + " | " + c.fade + " | " + c.speed);
    ShowSetupValues v = shown;
    v.hold = c.hold;
    v.fade = c.fade;
    v.cycleSpeed = c.speed;
    v.allSlots = c.first < 0;
    if (c.first >= 0) {
      v.firstSlot = c.first;
      v.lastSlot = c.last;
    }
    const platform::ShowSetupFault f = setup.Check(v);
    EXPECT_EQ(f.field, c.refused);
    EXPECT_NE(f.message.find(c.said), std::string::npos) << f.message;
    EXPECT_EQ(setup.SettingsOf(v).has_value(), c.refused == ShowSetupField::None);
  }
  ShowSetupValues v = shown;
  v.monitor = 2;  // beyond the list
  EXPECT_EQ(setup.Check(v).field, ShowSetupField::Monitor);
}

// The window with two monitors of the show and NAME.show of its own.
struct SetupWindow : Window {
  testing::FakeShowSurfaces screens{{{32, 24}, {20, 10}}};
  testing::FakeAwakeKeeper awake;
  show::ManualClock clock;
  std::string showPath;

  SetupWindow() {
    sys.surfaces = &screens;
    sys.keeper = &awake;
    w->show().UseClock(clock);
    showPath = show::ShowSettingsPath(path);
    std::filesystem::remove_all(showPath);
  }
  ~SetupWindow() {
    w.reset();
    std::filesystem::remove_all(showPath);
  }
  // The dialog answered with its fields as `edit` leaves them; no edit: cancelled.
  const platform::ShowSetupRequest& Configure(
      const std::function<void(ShowSetupValues&)>& edit = nullptr) {
    sys.showSetupAnswer = nullptr;
    if (edit) {
      sys.showSetupAnswer = [edit](const platform::ShowSetupRequest& r) {
        ShowSetupValues v = r.initial;
        edit(v);
        return std::optional(v);
      };
    }
    const size_t before = sys.showSetupRequests.size();
    w->commands.Run(Command::ShowSetup);
    EXPECT_EQ(sys.showSetupRequests.size(), before + 1);
    return sys.showSetupRequests.back();
  }
};

TEST(ShowSetupCommand, OkWritesTheFileAndCancelChangesNothing) {
  SetupWindow win;
  const platform::ShowSetupRequest& first = win.Configure();
  EXPECT_EQ(first.initial,
            ShowSetup(show::ShowSettings{}, win.screens.Monitors()).Request().initial);
  EXPECT_EQ(first.monitors.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(win.showPath));  // cancelled

  win.Configure([](ShowSetupValues& v) { v.monitor = 1; });  // nothing else changed
  show::ShowSettings want;
  want.monitors = show::MonitorChoice::One;
  want.monitor = 1;
  EXPECT_EQ(show::ReadShowSettings(win.showPath).settings, want);
  EXPECT_TRUE(win.sys.boxes.empty());

  // OK with nothing changed leaves the file as it is.
  std::filesystem::remove(win.showPath);
  win.Configure([](ShowSetupValues&) {});
  EXPECT_FALSE(std::filesystem::exists(win.showPath));

  // A value no dialog should have let through is refused all the same, and nothing is written.
  win.Configure([](ShowSetupValues& v) { v.hold = "0"; });
  EXPECT_FALSE(std::filesystem::exists(win.showPath));
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_EQ(win.sys.boxes[0].text.rfind("Показ картинки: от 1 до 86400 секунд", 0), 0u);
}

TEST(ShowSetupCommand, ADamagedFileOpensWithWhatCouldBeReadAndOkWritesItWhole) {
  SetupWindow win;
  std::ofstream(win.showPath) << "hold=7\ncycling=maybe\nspeed=8\nfade=\n";
  win.Configure([](ShowSetupValues& v) {
    EXPECT_EQ(v.hold, "7");
    EXPECT_EQ(v.cycleSpeed, "8");
    EXPECT_EQ(v.fade, "2");  // the default
    EXPECT_FALSE(v.cycling);
  });
  show::ShowSettings want;
  want.hold = 7 * show::kSecond;
  want.cycleSpeed = 8;
  const show::ShowSettingsRead read = show::ReadShowSettings(win.showPath);
  EXPECT_TRUE(read.problems.empty());
  EXPECT_EQ(read.settings, want);
}

TEST(ShowSetupCommand, AFailedWriteIsReportedAndTheNewSettingsStayForTheRun) {
  SetupWindow win;
  // A folder where the file should be: it can be neither read nor replaced.
  ASSERT_TRUE(std::filesystem::create_directory(win.showPath));
  const int beeps = win.sys.beeps;
  win.Configure([](ShowSetupValues& v) { v.hold = "9"; });
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  const platform::MessageBoxRequest& box = win.sys.boxes[0];
  const std::string name = win.showPath.substr(win.showPath.find_last_of('/') + 1);
  EXPECT_EQ(box.title, "Ошибка в модуле WriteShowSettings: " + name);
  EXPECT_NE(box.text.find("ПРОГРАММНАЯ ОШИБКА"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("Файл настроек показа " + win.showPath + " не записан"),
            std::string::npos)
      << box.text;
  EXPECT_EQ(win.sys.beeps, beeps + 1);

  // The dialog and the show go on with them.
  EXPECT_EQ(win.Configure().initial.hold, "9");
  ASSERT_TRUE(win->show().Enter());
  EXPECT_EQ(win->show().player()->settings().hold, 9 * show::kSecond);
  win->show().Leave();
}

TEST(ShowSetupCommand, TheShowAndTheDialogAgree) {
  SetupWindow win;
  // Keys of the show change its settings; the dialog opened afterwards shows them.
  win->show().Enter();
  win.sys.RunPaintings();
  win.screens.Tick(1);
  win.screens.surfaces()[0]->Key(show::keys::kPlus);
  win.screens.surfaces()[0]->Key(show::keys::kC);
  win.screens.surfaces()[0]->Key(show::keys::kEscape);
  ASSERT_FALSE(win->show().running());
  const platform::ShowSetupRequest& r = win.Configure();
  EXPECT_EQ(r.initial.hold,
            DecimalText(static_cast<double>(show::LongerHold(20 * show::kSecond)) / show::kSecond));
  EXPECT_TRUE(r.initial.cycling);

  // And the next show runs with what the dialog wrote.
  win.Configure([](ShowSetupValues& v) {
    v.hold = "7,5";
    v.monitor = 1;
  });
  ASSERT_TRUE(win->show().Enter());
  EXPECT_EQ(win->show().player()->settings().hold, 7500000);
  EXPECT_EQ(win.screens.surfaces().size(), 1u);
  win->show().Leave();
}

}  // namespace
}  // namespace tess
