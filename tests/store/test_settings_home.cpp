// Where an installed program keeps its settings file, and the first copy it makes there.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "store/formulas_file.h"
#include "store/settings_home.h"
#include "tests/store/helpers.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using storetest::FilesIn;
using storetest::ReadBytes;
using storetest::TempDir;
using storetest::WriteBytes;

// An installed layout in a folder of its own: prefix/bin/TESS0707, the default database in
// prefix/share/tessora, and the user's data folder (not made yet) in home/.local/share.
struct Installed {
  TempDir dir;
  std::string bin = dir / "prefix/bin";
  std::string shared = dir / "prefix/share/tessora";
  std::string user = dir / "home/.local/share/tessora";
  SettingsHome home;

  explicit Installed(bool writable) {
    fs::create_directories(bin);
    fs::create_directories(shared);
    WriteBytes(bin + "/TESS0707", "");
    home.program = LocateProgramFile(bin + "/TESS0707");
    home.programFolderWritable = writable;
    home.userFolder = user;
    home.installedDefault = InstalledDefaultPath(home.program, "../share/tessora", "TESS0707");
    home.builtInDefault = "built-in database";
  }
  std::string beside() const { return SettingsPath(home.program); }
  std::string inUserFolder() const { return user + "/TESS0707.ini"; }
};

TEST(SettingsHome, AWritableProgramFolderKeepsTheFileBesideTheProgram) {
  Installed in(true);
  EXPECT_EQ(in.home.installedDefault, in.bin + "/../share/tessora/TESS0707.ini");

  // A build folder: no installed default, and a missing file is left to the start-up.
  SettingsPlace place = PlaceSettingsFile(in.home);
  EXPECT_EQ(place.path, in.beside());
  EXPECT_EQ(place.madeFrom, "");
  EXPECT_FALSE(fs::exists(in.beside()));

  // Installed: the default database is copied beside the program, once.
  WriteBytes(in.shared + "/TESS0707.ini", "installed database");
  place = PlaceSettingsFile(in.home);
  EXPECT_EQ(place.path, in.beside());
  EXPECT_EQ(place.madeFrom, in.home.installedDefault);
  EXPECT_EQ(ReadBytes(in.beside()), "installed database");

  WriteBytes(in.beside(), "saved by the user");
  place = PlaceSettingsFile(in.home);
  EXPECT_EQ(place.madeFrom, "");
  EXPECT_EQ(ReadBytes(in.beside()), "saved by the user");
  EXPECT_FALSE(fs::exists(in.user));
  EXPECT_EQ(FilesIn(in.bin), 2u);  // the program and its settings file, no leftovers
}

TEST(SettingsHome, AReadOnlyProgramFolderSendsTheFileToTheUsersFolder) {
  Installed in(false);
  WriteBytes(in.shared + "/TESS0707.ini", "installed database");

  SettingsPlace place = PlaceSettingsFile(in.home);
  EXPECT_EQ(place.path, in.inUserFolder());
  EXPECT_EQ(place.error, 0);
  EXPECT_EQ(place.madeFrom, in.home.installedDefault);
  EXPECT_EQ(ReadBytes(in.inUserFolder()), "installed database");
  EXPECT_EQ(fs::status(in.user).permissions(), fs::perms::owner_all);
  EXPECT_EQ(FilesIn(in.user), 1u);
  // The companion file follows the settings file.
  EXPECT_EQ(FormulasPath(place.path), in.user + "/TESS0707.formulas");

  // Later starts read what the user saved, whatever the installed default is now.
  WriteBytes(in.inUserFolder(), "saved by the user");
  WriteBytes(in.shared + "/TESS0707.ini", "a newer default");
  place = PlaceSettingsFile(in.home);
  EXPECT_EQ(place.path, in.inUserFolder());
  EXPECT_EQ(place.madeFrom, "");
  EXPECT_EQ(ReadBytes(in.inUserFolder()), "saved by the user");
}

TEST(SettingsHome, TheFirstCopyComesFromBesideTheProgramThenTheInstalledThenTheBuiltIn) {
  {
    // A database put beside a read-only program comes along with its formulas.
    Installed in(false);
    WriteBytes(in.shared + "/TESS0707.ini", "installed database");
    WriteBytes(in.beside(), "database beside");
    WriteBytes(in.bin + "/TESS0707.formulas", "[101]\nZ = X\n");
    const SettingsPlace place = PlaceSettingsFile(in.home);
    EXPECT_EQ(place.madeFrom, in.beside());
    EXPECT_EQ(ReadBytes(place.path), "database beside");
    EXPECT_EQ(ReadBytes(in.user + "/TESS0707.formulas"), "[101]\nZ = X\n");
    EXPECT_EQ(FilesIn(in.user), 2u);
  }
  {
    // Nothing installed: the database compiled into the program.
    Installed in(false);
    const SettingsPlace place = PlaceSettingsFile(in.home);
    EXPECT_EQ(place.madeFrom, "built-in");
    EXPECT_EQ(ReadBytes(place.path), "built-in database");
  }
  {
    // A formulas file already in the user's folder is the user's and stays.
    Installed in(false);
    fs::create_directories(in.user);
    WriteBytes(in.beside(), "database beside");
    WriteBytes(in.bin + "/TESS0707.formulas", "[101]\nZ = X\n");
    WriteBytes(in.user + "/TESS0707.formulas", "[102]\nZ = Y\n");
    const SettingsPlace place = PlaceSettingsFile(in.home);
    EXPECT_EQ(ReadBytes(place.path), "database beside");
    EXPECT_EQ(ReadBytes(in.user + "/TESS0707.formulas"), "[102]\nZ = Y\n");
  }
}

TEST(SettingsHome, AUsersFolderThatCannotBeMadeLeavesThePathForTheStartUpToReport) {
  Installed in(false);
  fs::create_directories(in.dir / "home/.local");
  WriteBytes(in.dir / "home/.local/share", "a file in the folder's place");
  const SettingsPlace place = PlaceSettingsFile(in.home);
  EXPECT_EQ(place.path, in.inUserFolder());
  EXPECT_EQ(place.error, ENOTDIR);
  EXPECT_EQ(place.madeFrom, "");
}

TEST(SettingsHome, ANewFileIsNeverMadeOverOneThatIsThere) {
  TempDir dir;
  const std::string path = dir / "TESS0707.ini";
  EXPECT_EQ(CreateNewFile(path, "first"), 0);
  EXPECT_EQ(CreateNewFile(path, "second"), EEXIST);
  EXPECT_EQ(ReadBytes(path), "first");
  fs::create_directory(dir / "folder.ini");
  EXPECT_EQ(CreateNewFile(dir / "folder.ini", "x"), EEXIST);
  EXPECT_EQ(CreateNewFile(dir / "no-such-folder/TESS0707.ini", "x"), ENOENT);
  EXPECT_EQ(FilesIn(dir.path()), 2u);  // no temporary file left behind
}

TEST(SettingsHome, AFolderIsWritableOnlyWhereTheUserMayMakeFilesInIt) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  fs::create_directory(dir / "read-only");
  ASSERT_EQ(::chmod((dir / "read-only").c_str(), 0555), 0);
  EXPECT_TRUE(storetest::AsBoundUser([&] {
    return FolderIsWritable(dir.path()) && !FolderIsWritable(dir / "read-only") &&
           !FolderIsWritable(dir / "missing");
  }));
}

// Sets an environment variable, or unsets it for nullptr, for the length of one test.
class Env {
 public:
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) saved_ = old, had_ = true;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Env() {
    if (had_) {
      ::setenv(name_, saved_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

TEST(SettingsHome, TheToolsFindTheUsersFolderAsTheFreedesktopRulesSay) {
  Env home("HOME", "/home/anna");
  struct Case {
    const char* dataHome;
    const char* folder;
  };
  for (const Case& c :
       {Case{"/data/anna", "/data/anna/tessora"}, Case{"/data/anna/", "/data/anna/tessora"},
        Case{"relative/path", "/home/anna/.local/share/tessora"},
        Case{"", "/home/anna/.local/share/tessora"},
        Case{nullptr, "/home/anna/.local/share/tessora"}}) {
    Env dataHome("XDG_DATA_HOME", c.dataHome);
    EXPECT_EQ(UserDataFolder(), c.folder) << (c.dataHome ? c.dataHome : "unset");
  }
}

}  // namespace
}  // namespace tess
