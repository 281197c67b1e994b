// The save of the settings file and its formulas file together: the pair start-up reads is
// always one save's, what no write would replace is refused before any question, and the
// advice after a failed save fits its cause.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "store/editing.h"
#include "store/formulas_file.h"
#include "tests/store/helpers.h"
#include "tests/support/fake_services.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using storetest::FilesIn;
using storetest::ReadBytes;
using storetest::SampleDatabase;
using storetest::TempDir;
using storetest::WriteBytes;

UserFormulas Formulas(const std::string& text) {
  UserFormulas f;
  f.text[101] = text;
  return f;
}

// A settings file and its formulas file as one save leaves them, and what a save killed
// between the two renames leaves: the new settings file, the old formulas file, and the new
// formulas file as the leftover of its write.
struct Pair {
  TempDir dir;
  std::string ini = dir / "db.ini";
  std::string formulas = dir / "db.formulas";
  std::string oldSettings = FormatINIFile(SampleDatabase(), {2024, 3, 5, 0, 0});
  std::string newSettings = FormatINIFile(SampleDatabase(), {2024, 3, 6, 0, 0});
  std::string oldFormulas = FormatFormulasFile(Formulas("Z = X"), "db.ini", oldSettings);
  std::string newFormulas = FormatFormulasFile(Formulas("Z = Y"), "db.ini", newSettings);

  std::string Read() {
    UserFormulas f;
    const FormulasRead r = ReadFormulasBeside(ini, f);
    EXPECT_EQ(r.message, "");
    return f.text[101];
  }
};

TEST(SavedPair, AKillBetweenTheRenamesIsFinishedAtStartUp) {
  Pair p;
  WriteBytes(p.ini, p.newSettings);
  WriteBytes(p.formulas, p.oldFormulas);
  WriteBytes(p.formulas + ".tmp", p.newFormulas);
  EXPECT_EQ(p.Read(), "Z = Y");
  EXPECT_EQ(ReadBytes(p.formulas), p.newFormulas);
  EXPECT_EQ(FilesIn(p.dir.path()), 2u);
  // Also where the formulas file was still missing, or had been written by an older version
  // without the fingerprint.
  for (const std::string& before : {std::string("-"), std::string("[101]\nZ = X\n")}) {
    fs::remove(p.formulas);
    if (before != "-") WriteBytes(p.formulas, before);
    WriteBytes(p.formulas + ".tmp", p.newFormulas);
    EXPECT_EQ(p.Read(), "Z = Y");
    EXPECT_FALSE(fs::exists(p.formulas + ".tmp"));
  }
}

TEST(SavedPair, ALeftoverThatDoesNotBelongIsNotTaken) {
  struct Case {
    const char* what;
    std::function<void(Pair&)> make;
  };
  const Case cases[] = {
      {"killed before the settings file was renamed",
       [](Pair& p) { WriteBytes(p.ini, p.oldSettings); }},
      {"cut short", [](Pair& p) {
         WriteBytes(p.formulas + ".tmp", p.newFormulas.substr(0, p.newFormulas.size() - 3));
       }},
      {"without a fingerprint", [](Pair& p) { WriteBytes(p.formulas + ".tmp", "[101]\nZ = Y\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pair p;
    WriteBytes(p.ini, p.newSettings);
    WriteBytes(p.formulas, p.oldFormulas);
    WriteBytes(p.formulas + ".tmp", p.newFormulas);
    c.make(p);
    EXPECT_EQ(p.Read(), "Z = X");
    EXPECT_EQ(ReadBytes(p.formulas), p.oldFormulas);
  }
  // Held by a write in progress: not a leftover, and not touched.
  Pair p;
  WriteBytes(p.ini, p.newSettings);
  WriteBytes(p.formulas, p.oldFormulas);
  WriteBytes(p.formulas + ".tmp", p.newFormulas);
  const int held = ::open((p.formulas + ".tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_EQ(p.Read(), "Z = X");
  ::close(held);
  EXPECT_EQ(ReadBytes(p.formulas + ".tmp"), p.newFormulas);
}

// A formulas file of an older version, or one beside a settings file edited by hand, is read
// as it is.
TEST(SavedPair, AFormulasFileThatMatchesNoSettingsFileIsReadAsItIs) {
  Pair p;
  WriteBytes(p.ini, p.newSettings);
  WriteBytes(p.formulas, "# written by hand\n[101]\nZ = X\n");
  EXPECT_EQ(p.Read(), "Z = X");
  WriteBytes(p.formulas, p.oldFormulas);
  EXPECT_EQ(p.Read(), "Z = X");
}

// A save ties the formulas file to the settings file it writes.
TEST(SavedPair, ASaveWritesTheFingerprintOfItsSettingsFile) {
  TempDir dir;
  testing::FakeServices sys;
  const UserFormulas formulas = Formulas("Z = X * Y");
  SettingsFile file;
  file.path = dir / "db.ini";
  file.formulas = &formulas;
  ASSERT_TRUE(SaveDatabase(sys, file, SampleDatabase()));
  EXPECT_EQ(ReadBytes(dir / "db.formulas"),
            FormatFormulasFile(formulas, "db.ini", ReadBytes(file.path)));
  EXPECT_TRUE(sys.boxes.empty());
}

// What no write would replace is refused at once with its reason, without the question
// asked before an unreadable file is replaced, and stays as it is.
TEST(SaveRefusesWithoutAsking, WhatNoWriteWouldReplace) {
  struct Case {
    const char* what;
    bool formulasFile;
    std::function<void(const std::string&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a pipe", false, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "на этом месте находится именованный канал, а не файл"},
      {"a folder", false, [](const std::string& p) { fs::create_directory(p); },
       "на этом месте находится папка"},
      {"a folder for the formulas", true, [](const std::string& p) { fs::create_directory(p); },
       "на этом месте находится папка"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testing::FakeServices sys;
    const UserFormulas formulas = Formulas("Z = X");
    SettingsFile file;
    file.path = dir / "db.ini";
    file.formulas = &formulas;
    const std::string target = c.formulasFile ? dir / "db.formulas" : file.path;
    c.make(target);
    if (c.formulasFile) {
      file.formulasUnreadable = true;
    } else {
      file.origin = SettingsFile::Origin::DefaultOverUnusable;
    }
    sys.answers = {platform::Answer::Yes};
    EXPECT_FALSE(SaveDatabase(sys, file, SampleDatabase()));
    ASSERT_EQ(sys.boxes.size(), 1u);
    const std::string& told = sys.boxes[0].text;
    EXPECT_EQ(told.find("безвозвратно"), std::string::npos) << told;
    EXPECT_NE(told.find(target + " не записан: " + c.reason + "."), std::string::npos) << told;
    EXPECT_NE(told.find("никогда не заменяет"), std::string::npos) << told;
    EXPECT_EQ(FilesIn(dir.path()), 1u);
    EXPECT_FALSE(fs::is_regular_file(target));
  }
}

// The advice under a failed save is the one that fits its cause.
TEST(SaveFailureAdvice, FitsTheCause) {
  const auto failing = [](int error) {
    return [error](const std::string& path, const Database&,
                   const DateTime&) -> std::optional<Problem> {
      return Problem{Problem::Kind::WriteFailed, error, "Файл " + path + " не записан."};
    };
  };
  struct Case {
    const char* what;
    std::function<void(SettingsFile&)> make;
    const char* advice;
  };
  int held = -1;  // the lock of the other program
  const Case cases[] = {
      {"no room", [&](SettingsFile& f) { f.write = failing(ENOSPC); },
       "Освободите место на диске и запишите изменения снова."},
      {"no access", [&](SettingsFile& f) { f.write = failing(EACCES); },
       "Проверьте права доступа к файлу и к его папке и запишите изменения снова."},
      {"a read-only disk", [&](SettingsFile& f) { f.write = failing(EROFS); },
       "Снимите с диска или папки защиту от записи и запишите изменения снова."},
      {"a folder gone", [](SettingsFile& f) { f.path += "/gone/db.ini"; },
       "Проверьте, что папка файла есть на диске, и запишите изменения снова."},
      {"another program saving",
       [&](SettingsFile& f) {
         WriteBytes(f.path + ".tmp", "");
         held = ::open((f.path + ".tmp").c_str(), O_RDONLY | O_CLOEXEC);
         ASSERT_EQ(::flock(held, LOCK_EX), 0);
       },
       "Подождите, пока другая программа закончит запись этого файла, и запишите изменения "
       "снова."},
      {"a hard link",
       [](SettingsFile& f) {
         WriteBytes(f.path, "old");
         fs::create_hard_link(f.path, f.path + ".copy");
       },
       "Программа никогда не заменяет файл с несколькими именами: удалите лишние имена "
       "(жёсткие ссылки) и запишите изменения снова."},
      {"a folder", [](SettingsFile& f) { fs::create_directory(f.path); },
       "Программа никогда не заменяет то, что не является обычным файлом: уберите это с места "
       "файла и запишите изменения снова."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testing::FakeServices sys;
    SettingsFile file;
    file.path = dir / "db.ini";
    c.make(file);
    EXPECT_FALSE(SaveDatabase(sys, file, SampleDatabase()));
    ASSERT_EQ(sys.boxes.size(), 1u);
    const std::string& told = sys.boxes[0].text;
    EXPECT_EQ(told.substr(told.size() - std::string(c.advice).size()), c.advice) << told;
    if (held >= 0) ::close(held);
    held = -1;
  }
}

}  // namespace
}  // namespace tess
