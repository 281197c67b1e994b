// Where the settings file lies, and the version date.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "store/location.h"
#include "tests/store/helpers.h"

namespace tess {
namespace {

using storetest::TempDir;
using storetest::WriteBytes;

// One answer everywhere, also for a name without a folder: the current one.
TEST(FolderOf, IsWhatComesBeforeTheLastSlash) {
  // A slash at the very start is the special case: cutting "/TESS0707.ini" before its last slash
  // would leave an empty name, so the root comes back as "/". A path with no slash gives ".", and
  // so does the empty one.
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/TESS0707.ini", "/a/b"}, {"/TESS0707.ini", "/"}, {"TESS0707.ini", "."},
      {"a/TESS0707.ini", "a"},       {"", "."},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(FolderOf(path), folder) << path;
}

TEST(SettingsPath, IsTheProgramsBaseNameBesideIt) {
  EXPECT_EQ(SettingsPath({"/opt/tess", "TESS0707", "/opt/tess/TESS0707"}),
            "/opt/tess/TESS0707.ini");
  // The root folder already ends in a slash, so joining must not add a second one.
  EXPECT_EQ(SettingsPath({"/", "TESS0707", "/TESS0707"}), "/TESS0707.ini");
}

TEST(SettingsPath, FollowsLinksToTheRealProgramFile) {
  TempDir dir;
  // The temporary folder may itself be reached through a link. The expected paths start from its
  // canonical form because LocateProgramFile resolves links.
  const std::string real = std::filesystem::canonical(dir.path()).string();
  std::filesystem::create_directory(real + "/bin");
  std::filesystem::create_directory(real + "/links");
  WriteBytes(real + "/bin/TESS0707.EXE", "");
  // The target is relative to the folder that holds the link. The link has a different name from
  // the program, so a base name taken from the link would show up as "tess".
  std::filesystem::create_symlink("../bin/TESS0707.EXE", real + "/links/tess");
  const ProgramLocation where = LocateProgramFile(real + "/links/tess");
  EXPECT_EQ(where.folder, real + "/bin");
  EXPECT_EQ(where.baseName, "TESS0707");
  EXPECT_EQ(where.programFile, real + "/bin/TESS0707.EXE");
  EXPECT_EQ(SettingsPath(where), real + "/bin/TESS0707.ini");

  // A program at the root of the file system.
  const ProgramLocation root = LocateProgramFile("/tess-no-such-program");
  EXPECT_EQ(root.folder, "/");
  EXPECT_EQ(SettingsPath(root), "/tess-no-such-program.ini");
}

TEST(SettingsPath, TheRunningProgramFindsItself) {
  const ProgramLocation where = LocateProgram();
  // This ties the test to the name of its own executable: building it under another name makes it
  // fail.
  EXPECT_EQ(where.baseName, "test_store");
  EXPECT_TRUE(std::filesystem::is_regular_file(where.programFile)) << where.programFile;
  EXPECT_EQ(SettingsPath(where), where.folder + "/test_store.ini");
}

void SetModified(const std::string& path, time_t when) {
  // utimensat takes the access time first and the modification time second. A failed ASSERT leaves
  // only this helper, not the test that called it.
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Local time three hours east of UTC, for the length of one test.
class LocalZone {
 public:
  LocalZone() {
    // The value is copied before setenv, which may invalidate the pointer getenv returned. In a
    // POSIX zone string the offset counts westward, so "XYZ-3" is three hours east of UTC.
    if (const char* tz = ::getenv("TZ")) saved_ = tz, had_ = true;
    ::setenv("TZ", "XYZ-3", 1);
    ::tzset();
  }
  // A TZ that was unset must be unset again, not set to an empty string. The tzset at the end
  // makes the C library take up the restored zone.
  ~LocalZone() {
    if (had_) {
      ::setenv("TZ", saved_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

TEST(VersionDate, FromTheFrmFileElseFromTheProgramFile) {
  LocalZone zone;
  TempDir dir;
  const ProgramLocation where{dir.path(), "TESS0707", dir / "TESS0707.EXE"};
  // Neither file exists yet, which gives an empty date and no error.
  EXPECT_EQ(VersionDate(where), "");

  WriteBytes(where.programFile, "");
  // Three hours east, 22:30 becomes 01:30 on the next day, so a date taken in UTC would show the
  // wrong year.
  SetModified(where.programFile, 946679400);  // 31.12.1999 22:30 UTC
  EXPECT_EQ(VersionDate(where), "01.01.2000  01:30");

  WriteBytes(dir / "TESS0707.frm", "");
  // The program file is still there, so this also shows that the .frm file goes first. Its time
  // stands in parentheses, and 10:08:09 loses its seconds.
  SetModified(dir / "TESS0707.frm", 1709622489);  // 05.03.2024 07:08:09 UTC
  EXPECT_EQ(VersionDate(where), "05.03.2024  (10:08)");
}

}  // namespace
}  // namespace tess
