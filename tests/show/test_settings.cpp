/*
 * Checks the show settings as values, as text and as a file on disk. Most tests go round a loop:
 * settings are formatted or written, parsed or read back, and compared as whole structs, so a
 * field lost on the way shows up. The rest feed in bad text, a missing file or a folder, where the
 * defaults must survive, and try the limits of the hold and speed steps.
 */
#include "show/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "image/temp_dir.h"

namespace tess::show {
namespace {

// Binary mode keeps the line ends as they are, so the comparison with the formatted text is byte
// for byte.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ShowSettings, DefaultsAndTheirText) {
  const ShowSettings s;
  EXPECT_EQ(s.hold, 20 * kSecond);
  EXPECT_EQ(s.fade, 2 * kSecond);
  EXPECT_EQ(FormatShowSettings(s),
            "format=1\nhold=20\nfade=2\ncycling=off\nspeed=2\ndirection=forward\nslots=all\n"
            "monitors=all\npictures=same\n");
}

TEST(ShowSettings, EverySettingComesBack) {
  ShowSettings s;
  s.hold = 86400 * kSecond;
  s.fade = 0;
  s.cycling = true;
  s.cycleSpeed = 0.25;
  s.cycleDirection = -1;
  s.cycleFirst = 3;
  s.cycleLast = 12;
  s.monitors = MonitorChoice::One;
  s.monitor = 2;
  s.pictures = PictureChoice::Different;
  const ShowSettingsRead r = ParseShowSettings(FormatShowSettings(s));
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.settings, s);
  // Times count in microseconds: this is 1.234567 s, so the text must carry six decimals.
  s.hold = 1234567;  // not a whole number of milliseconds
  EXPECT_EQ(ParseShowSettings(FormatShowSettings(s)).settings, s);
  // A later line wins; "all" after a number leaves no chosen monitor behind.
  const ShowSettings twice = ParseShowSettings("monitors=1\nmonitors=all\n").settings;
  // The text for all monitors holds no number. Had the 1 stayed in the struct, it would be lost in
  // the text and the two would differ.
  EXPECT_EQ(ParseShowSettings(FormatShowSettings(twice)).settings, twice);
}

// Each bad line costs only itself: the lines around it still count, the setting keeps the
// default, and the reader says which line it passed over.
TEST(ShowSettings, ABadLineCostsOnlyItself) {
  const ShowSettingsRead r = ParseShowSettings(
      "# written by hand\r\n"
      "format=2\r\n"          // newer: the keys we know are read all the same
      "hold=0.5\r\n"          // below a second
      "fade = 3 \r\n"
      "colour=red\r\n"        // unknown
      "cycling=yes\n"         // bad
      "speed=33\n"            // above 32
      "speed=8\n"
      "slots=12-3\n"          // first after last
      "slots=15-16\n"         // beyond the palette's 16 colours
      "direction=backward\n"
      "monitors=-1\n"         // bad
      "monitors=1\n"
      "just text\n"           // bad
      "hold=+20\n"            // bad
      "pictures=different");  // no line end at the end
  EXPECT_EQ(r.settings.hold, 20 * kSecond);
  // Blanks around the equals sign and before the CR LF do not spoil the value.
  EXPECT_EQ(r.settings.fade, 3 * kSecond);
  EXPECT_FALSE(r.settings.cycling);
  EXPECT_EQ(r.settings.cycleSpeed, 8);
  // Both slots lines are refused, so the default, the whole cycle, stands.
  EXPECT_TRUE(r.settings.allSlotsCycle());
  EXPECT_EQ(r.settings.cycleDirection, -1);
  EXPECT_EQ(r.settings.monitors, MonitorChoice::One);
  EXPECT_EQ(r.settings.monitor, 1);
  EXPECT_EQ(r.settings.pictures, PictureChoice::Different);
  std::vector<int> lines;
  for (const auto& p : r.problems) lines.push_back(p.line);
  EXPECT_EQ(lines, (std::vector<int>{3, 5, 6, 7, 9, 10, 12, 14, 15}));
  EXPECT_EQ(r.problems[1].text, "неизвестный параметр");
}

TEST(ShowSettings, AFadeLongerThanTheHoldIsCutToIt) {
  ShowSettings s;
  s.hold = 3 * kSecond;
  s.fade = 5 * kSecond;
  // The shorter of hold and fade applies: 3 s out of 3 and 5.
  EXPECT_EQ(s.effectiveFade(), 3 * kSecond);
}

TEST(ShowSettings, CompanionFileBesideTheSettingsFile) {
  EXPECT_EQ(ShowSettingsPath("/home/u/TESS0707.ini"), "/home/u/TESS0707.show");
  EXPECT_EQ(ShowSettingsPath("/home/u/Tessora.INI"), "/home/u/Tessora.show");
  // Only an .ini ending, in either case, is replaced; after any other name .show is appended.
  EXPECT_EQ(ShowSettingsPath("/home/u/base.db"), "/home/u/base.db.show");
  // A name that is nothing but .ini counts as having no ending, so it is kept whole.
  EXPECT_EQ(ShowSettingsPath("/home/u/.ini"), "/home/u/.ini.show");
}

TEST(ShowSettings, WrittenWholeAndReadBack) {
  testing::TempDir dir;
  const std::string path = dir / "TESS0707.show";
  const ShowSettingsRead none = ReadShowSettings(path);
  EXPECT_TRUE(none.missing);
  EXPECT_EQ(none.settings, ShowSettings{});

  ShowSettings s;
  s.hold = 5 * kSecond;
  s.cycling = true;
  ASSERT_EQ(WriteShowSettings(path, s), 0);
  EXPECT_EQ(FileText(path), FormatShowSettings(s));
  EXPECT_EQ(dir.Entries(), 1u);  // no .tmp left behind
  const ShowSettingsRead back = ReadShowSettings(path);
  EXPECT_FALSE(back.missing);
  EXPECT_EQ(back.settings, s);
}

TEST(ShowSettings, AFolderInItsPlaceIsNeitherReadNorReplaced) {
  testing::TempDir dir;
  const std::string path = dir / "TESS0707.show";
  // A folder blocks reading and writing whoever runs the test, while file permissions would not
  // hold back the superuser.
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  const ShowSettingsRead r = ReadShowSettings(path);
  EXPECT_TRUE(r.unreadable);
  EXPECT_FALSE(r.reason.empty());
  EXPECT_EQ(r.settings, ShowSettings{});
  std::string reason;
  EXPECT_NE(WriteShowSettings(path, ShowSettings{}, &reason), 0);
  EXPECT_FALSE(reason.empty());
}

TEST(ShowSettings, HoldAndSpeedStepsStayWithinTheirLimits) {
  EXPECT_EQ(LongerHold(20 * kSecond), 25 * kSecond);
  EXPECT_EQ(ShorterHold(25 * kSecond), 20 * kSecond);
  // Each step multiplies by 1.25: 20 s, 25 s, 31.25 s.
  EXPECT_EQ(LongerHold(LongerHold(20 * kSecond)), 31250000);
  EXPECT_EQ(ShorterHold(kMinHold), kMinHold);
  // 1.1 s / 1.25 is 0.88 s, below the minimum, so the step stops at the limit.
  EXPECT_EQ(ShorterHold(1100000), kMinHold);
  EXPECT_EQ(LongerHold(kMaxHold), kMaxHold);
  // Speed doubles with each step and stays put at its ends, 32 and 0.25.
  EXPECT_EQ(FasterCycle(2), 4);
  EXPECT_EQ(FasterCycle(32), 32);
  EXPECT_EQ(SlowerCycle(0.25), 0.25);
}

}  // namespace
}  // namespace tess::show
