// Writing the settings file: its exact bytes, the round trip, and a save that never destroys
// the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "data/defaults.h"
#include "store/ini.h"
#include "tests/store/helpers.h"

namespace tess {
namespace {

using storetest::AsBoundUser;
using storetest::ExpectSameDatabase;
using storetest::FilesIn;
using storetest::Fixture;
using storetest::kSampleDate;
using storetest::ReadBytes;
using storetest::SampleDatabase;
using storetest::TempDir;
using storetest::WriteBytes;

// The same database and date are written to disk in the WriteINI tests and compared with this same
// fixture, so a change to the sample or to the format also has to change written.ini.
TEST(FormatINI, WritesTheFileByteForByte) {
  EXPECT_EQ(FormatINIFile(SampleDatabase(), kSampleDate), Fixture("written.ini"));
}

TEST(FormatINI, DateIsDayMonthAndTwoDigitYear) {
  // The first line is eight characters of date and a CR LF, hence the 10. Day 1 is padded to 01,
  // 2007 is cut to 07, and the time 23:59 has no place in it.
  const std::string text = FormatINIFile(Database(), DateTime{2007, 12, 1, 23, 59});
  EXPECT_EQ(text.substr(0, 10), "01.12.07\r\n");
}

TEST(FormatINI, RoundTripKeepsEveryValueAndEveryByte) {
  Database db;
  db.settings = {150, 150, kFalse, kTrue, kFalse};
  // The values where a float is easily lost in text: the largest and the smallest magnitudes, a
  // negative zero, and 16777216 (2^24), above which a float no longer holds every whole number.
  const float floats[] = {0.1f,
                          1e-7f,
                          3.4e38f,
                          -0.0f,
                          FLT_MAX,
                          -FLT_MIN,
                          std::numeric_limits<float>::denorm_min(),
                          16777216.0f,
                          2.7f};
  // The names are chosen to upset a parser: commas, which also separate the fields of a line, a
  // character with no letter of its own, quotation marks of several kinds, and brackets that look
  // like a section heading.
  const std::string names[] = {"Круги, волны, спирали", "\u0098 байт без буквы \u0098",
                               "ЁёЂђЃѓЉљЊњЌќЋћЏџЎўЈҐґЄєЇїІіЅѕ", "№ € ‚„…†‡‰‹›‘’“”•–—™ ©®°±µ¶·«»",
                               "[не заголовок]"};
  // Both indexes name the last slot in use, not a count, so kTableSlots - 1 fills the tables
  // completely.
  db.patterns.InxFns = db.palettes.InxSpectrs = kTableSlots - 1;
  for (int i = 0; i < kTableSlots; ++i) {
    // Five names serve all the slots; the slot number added at the end keeps them distinct, so an
    // entry read into the wrong slot shows up.
    db.patterns.StrNameFn[i] = names[i % 5] + std::to_string(i);
    // Odd slots take the 16-bit minimum here and the maximum in Up; even slots take i and -i.
    db.patterns.Spectr[i] = static_cast<int16_t>(i % 2 ? -32768 : i);
    db.patterns.M[i] = floats[i % 9];
    // The shift by 4 keeps M and Mz different in every slot, so swapped columns are caught: slot 0
    // has M = 0.1 and Mz = FLT_MAX.
    db.patterns.Mz[i] = floats[(i + 4) % 9];
    db.patterns.Up[i] = static_cast<int16_t>(i % 2 ? 32767 : -i);
    db.palettes.StrNameSps[i] = names[(i + 2) % 5] + std::to_string(i);
    for (int k = 0; k < kStoredColours; ++k)
      db.palettes.Pal[i][k] = (static_cast<Colour>(i) * 111111u + k * 7919u) % 0x1000000u;
  }
  // The formula gives 0 for this colour; the largest 24-bit value is put in its place.
  db.palettes.Pal[0][0] = 0xFFFFFF;
  const std::string text = FormatINIFile(db, kSampleDate);
  Database back;
  const std::optional<Problem> r = ReadINIText(text, back, "t.ini");
  ASSERT_FALSE(r) << r->text;
  ExpectSameDatabase(back, db);
  EXPECT_EQ(FormatINIFile(back, kSampleDate), text);
}

TEST(FormatINI, UnencodableNameIsWrittenWithQuestionMarks) {
  Database db;
  db.patterns.InxFns = 0;
  db.patterns.StrNameFn[0] = "日本";
  // Index 0 means one pattern. Each of the two characters becomes one question mark, not one for
  // each of its UTF-8 bytes. The line breaks at both ends of the search text make it match a whole
  // line.
  EXPECT_NE(FormatINIFile(db, kSampleDate).find("\r\n\"??\",0,1,16,0\r\n"), std::string::npos);
}

TEST(WriteINI, ReplacesTheOldFileAndKeepsItsPermissionsAndOwner) {
  TempDir dir;
  const std::string path = dir / "TESS0707.ini";
  WriteBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // Only the superuser can hand a file to someone else; anyone else keeps their own.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  // Taken after the chmod and chown, so it holds the mode and owner that the new file has to take
  // over.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const std::optional<Problem> r = WriteINIFile(path, SampleDatabase(), kSampleDate);
  ASSERT_FALSE(r) << r->text;
  EXPECT_EQ(ReadBytes(path), Fixture("written.ini"));
  EXPECT_EQ(FilesIn(dir.path()), 1u);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_NE(st.st_ino, before.st_ino);  // a new file, not the old one written over
  // The mask drops the file type bits and keeps the permissions together with the set-id and
  // sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, before.st_uid);
  EXPECT_EQ(st.st_gid, before.st_gid);
}

TEST(WriteINI, CreatesAMissingFile) {
  TempDir dir;
  const std::string path = dir / "new.ini";
  ASSERT_FALSE(WriteINIFile(path, SampleDatabase(), kSampleDate));
  EXPECT_EQ(ReadBytes(path), Fixture("written.ini"));
  Database db;
  ASSERT_FALSE(ReadINIFile(path, db));
  ExpectSameDatabase(db, SampleDatabase());
}

// Every failure names the file and the reason, leaves the old file as it was and no
// half-written file beside it.
TEST(WriteINI, ReadOnlyFolderLeavesTheOldFileUntouched) {
  TempDir dir;
  const std::string path = dir / "TESS0707.ini";
  WriteBytes(path, "old content");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  // The file itself stays writable; what is refused is making another file in its folder.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const std::string expected =
      "Файл " + path + " не записан: нет доступа. Прежний файл не изменён.";
  EXPECT_TRUE(AsBoundUser([&] {
    const std::optional<Problem> r = WriteINIFile(path, SampleDatabase(), kSampleDate);
    // The lambda can hand back only true or false, so the text that came instead is printed here.
    if (!r || r->text != expected || r->kind != Problem::Kind::WriteFailed || r->error != EACCES) {
      std::fprintf(stderr, "got: %s\n", r ? r->text.c_str() : "no problem");
      return false;
    }
    return true;
  }));
  EXPECT_EQ(ReadBytes(path), "old content");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(WriteINI, WriteProtectedFileIsNotReplaced) {
  TempDir dir;
  const std::string path = dir / "TESS0707.ini";
  WriteBytes(path, "old content");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Here the folder would allow the file to be replaced, since a rename asks only for rights on
  // the folder. The refusal therefore has to come from the file's own mode.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string expected =
      "Файл " + path + " не записан: нет доступа. Прежний файл не изменён.";
  EXPECT_TRUE(AsBoundUser([&] {
    const std::optional<Problem> r = WriteINIFile(path, SampleDatabase(), kSampleDate);
    return r && r->text == expected && r->kind == Problem::Kind::WriteFailed;
  }));
  EXPECT_EQ(ReadBytes(path), "old content");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(WriteINI, FailureInTheMiddleOfWritingKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir / "TESS0707.ini";
  const std::string old(1000, 'o');
  WriteBytes(path, old);
  // A file size limit makes the write stop part way, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the saved value can be put back
  // without special rights.
  small.rlim_cur = 100;
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead, so
  // this must come before the save.
  const auto previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::optional<Problem> r = WriteINIFile(path, SampleDatabase(), kSampleDate);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  // The checks wait until the limit and the signal handler are restored: both apply to the whole
  // process, and a failed ASSERT would leave the function with them still changed.
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->text, "Файл " + path + " не записан: файл слишком велик. Прежний файл не изменён.");
  EXPECT_EQ(r->kind, Problem::Kind::WriteFailed);
  EXPECT_EQ(r->error, EFBIG);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(WriteINI, MissingFolderIsReported) {
  TempDir dir;
  const std::string path = dir / "gone/TESS0707.ini";
  const std::optional<Problem> r = WriteINIFile(path, SampleDatabase(), kSampleDate);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->text,
            "Файл " + path + " не записан: нет такого файла или папки. Прежний файл не изменён.");
  EXPECT_EQ(r->kind, Problem::Kind::WriteFailed);
  EXPECT_EQ(r->error, ENOENT);
}

// The kind of failure tells a file that is not there from one that is there but cannot be
// used, which must not be overwritten unasked.
TEST(ReadINIFile, FailuresSayWhetherTheFileIsMissingUnreadableOrInvalid) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0644), 0);
  WriteBytes(dir / "bad.ini", "05.03.24\r\n");
  // The content is valid, so only the permissions can make this file fail.
  WriteBytes(dir / "locked.ini", Fixture("written.ini"));
  ASSERT_EQ(::chmod((dir / "locked.ini").c_str(), 0), 0);
  // Other users may enter the folder, so the EACCES expected for locked.ini comes from the file's
  // own mode.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  struct Case {
    std::string path, error;
    Problem::Kind fault;
    // The errno of the failed call, or 0 where the fault lies in what was found and no system
    // error describes it.
    int errorCode;
  };
  const Case cases[] = {
      {dir / "TESS0707.ini",
       "Файл " + (dir / "TESS0707.ini") + " не открывается: нет такого файла или папки.",
       Problem::Kind::Missing, ENOENT},
      {dir.path(), "Файл " + dir.path() + " не читается: на этом месте находится папка.",
       Problem::Kind::Unreadable, EISDIR},
      // A named pipe with no writer must not hold start-up up.
      {dir / "pipe.ini",
       "Файл " + (dir / "pipe.ini") +
           " не читается: на этом месте находится именованный канал, а не файл.",
       Problem::Kind::Unreadable, 0},
      {dir / "bad.ini",
       "Файл " + (dir / "bad.ini") + ", строка 1: файл кончается раньше строки настройки InxFn.",
       Problem::Kind::Invalid, 0},
  };
  for (const Case& c : cases) {
    Database db;
    const std::optional<Problem> r = ReadINIFile(c.path, db);
    ASSERT_TRUE(r.has_value()) << c.path;
    EXPECT_EQ(r->text, c.error);
    EXPECT_EQ(r->kind, c.fault) << c.path;
    EXPECT_EQ(r->error, c.errorCode) << c.path;
  }
  // The locked file is kept out of the table because a superuser running the tests could read it
  // despite its mode.
  EXPECT_TRUE(AsBoundUser([&] {
    Database db;
    const std::optional<Problem> r = ReadINIFile(dir / "locked.ini", db);
    return r && r->kind == Problem::Kind::Unreadable && r->error == EACCES &&
           r->text == "Файл " + (dir / "locked.ini") + " не открывается: нет доступа.";
  }));
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

// The default databases read and written back are the same bytes, apart from the date; the
// copies compiled into the programs are the same bytes as the files.
TEST(DefaultDatabases, ReadAndWrittenBackAreTheSameBytes) {
  for (const char* edition : {"TESS0707", "TESS0705", "Tessora"}) {
    SCOPED_TRACE(edition);
    const std::string bytes =
        storetest::ReadBytes(std::string(TESS_DEFAULT_DATA) + "/" + edition + ".ini");
    // DefaultSettingsFile gives an empty string for a name it does not know, so with an empty file
    // the next comparison would pass without comparing anything.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(DefaultSettingsFile(edition), bytes);
    Database db;
    ASSERT_FALSE(ReadINIText(DefaultSettingsFile(edition), db, edition));
    EXPECT_EQ(db.patterns.InxFns, 100);
    EXPECT_GE(db.palettes.InxSpectrs, 39);
    // The date is taken from the file's own first line, or the bytes could not match: 01.12.07
    // gives year 2007, month 12, day 1.
    const DateTime date{2000 + std::stoi(bytes.substr(6, 2)), std::stoi(bytes.substr(3, 2)),
                        std::stoi(bytes.substr(0, 2)), 0, 0};
    EXPECT_EQ(FormatINIFile(db, date), bytes);
    // Every name of the defaults can be saved again.
    for (int i = 0; i <= db.patterns.InxFns; ++i)
      EXPECT_EQ(NameFault(db.patterns.StrNameFn[i]), "");
    for (int i = 0; i <= db.palettes.InxSpectrs; ++i)
      EXPECT_EQ(NameFault(db.palettes.StrNameSps[i]), "");
  }
  // Edition names are matched with regard to case, and an unknown one gives an empty string.
  EXPECT_EQ(DefaultSettingsFile("tess0707"), "");
  EXPECT_EQ(DefaultSettingsFile(""), "");
}

}  // namespace
}  // namespace tess
