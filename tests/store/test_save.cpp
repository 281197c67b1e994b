// What a save replaces and what it refuses: links, things that are not files, a file with
// several names, the temporary file of a killed or a running save, and names the file
// cannot hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "store/atomic_file.h"
#include "store/ini.h"
#include "tests/store/helpers.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using storetest::FilesIn;
using storetest::Fixture;
using storetest::kSampleDate;
using storetest::ReadBytes;
using storetest::SampleDatabase;
using storetest::TempDir;
using storetest::WriteBytes;

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string Refusal(const std::string& path, const std::string& reason) {
  return "Файл " + path + " не записан: " + reason + ". Прежний файл не изменён.";
}

TEST(SaveThroughLinks, TheLinkStaysALinkAndItsTargetIsReplaced) {
  TempDir dir;
  fs::create_directory(dir / "real");
  fs::create_directory(dir / "links");
  const std::string real = dir / "real/TESS0707.ini";
  WriteBytes(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
  // A relative link to an absolute link to the file.
  fs::create_symlink(real, dir / "links/absolute.ini");
  fs::create_symlink("absolute.ini", dir / "links/TESS0707.ini");

  const std::optional<Problem> r =
      WriteINIFile(dir / "links/TESS0707.ini", SampleDatabase(), kSampleDate);
  ASSERT_FALSE(r) << r->text;
  EXPECT_TRUE(fs::is_symlink(dir / "links/TESS0707.ini"));
  EXPECT_EQ(fs::read_symlink(dir / "links/TESS0707.ini"), "absolute.ini");
  EXPECT_TRUE(fs::is_symlink(dir / "links/absolute.ini"));
  EXPECT_EQ(ReadBytes(real), Fixture("written.ini"));
  EXPECT_EQ(fs::status(real).permissions(), static_cast<fs::perms>(0604));
  // The temporary file was made beside the target and is gone.
  EXPECT_EQ(FilesIn(dir / "real"), 1u);
  EXPECT_EQ(FilesIn(dir / "links"), 2u);
}

TEST(SaveThroughLinks, ALinkToAFileNotYetThereCreatesIt) {
  TempDir dir;
  fs::create_symlink("data/new.ini", dir / "TESS0707.ini");
  fs::create_directory(dir / "data");
  ASSERT_FALSE(WriteINIFile(dir / "TESS0707.ini", SampleDatabase(), kSampleDate));
  EXPECT_TRUE(fs::is_symlink(dir / "TESS0707.ini"));
  EXPECT_EQ(ReadBytes(dir / "data/new.ini"), Fixture("written.ini"));
}

TEST(SaveThroughLinks, LinksInACircleAreRefused) {
  TempDir dir;
  fs::create_symlink("b.ini", dir / "a.ini");
  fs::create_symlink("a.ini", dir / "b.ini");
  const std::optional<Problem> r = WriteINIFile(dir / "a.ini", SampleDatabase(), kSampleDate);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->error, ELOOP);
  EXPECT_EQ(r->text, Refusal(dir / "a.ini",
                             "символические ссылки идут по кругу или их слишком много подряд"));
  EXPECT_EQ(FilesIn(dir.path()), 2u);
}

// A unix socket bound at path.
void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Whatever stands in the file's place that is not a regular file stays as it is, and no
// temporary file is made beside it.
TEST(SaveRefuses, AnythingButARegularFile) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
    int errorCode;
    fs::file_type kept;
  };
  const Case cases[] = {
      {"folder", [](const std::string& p) { fs::create_directory(p); },
       "на этом месте находится папка", EISDIR, fs::file_type::directory},
      {"named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "на этом месте находится именованный канал, а не файл", kNotARegularFile,
       fs::file_type::fifo},
      {"socket", MakeSocket, "на этом месте находится сокет, а не файл", kNotARegularFile,
       fs::file_type::socket},
      {"link to a device", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
       "на этом месте находится устройство, а не файл", kNotARegularFile,
       fs::file_type::character},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "TESS0707.ini";
    c.make(path);
    const std::optional<Problem> r = WriteINIFile(path, SampleDatabase(), kSampleDate);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->kind, Problem::Kind::WriteFailed);
    EXPECT_EQ(r->error, c.errorCode);
    EXPECT_EQ(r->text, Refusal(path, c.reason));
    EXPECT_EQ(fs::status(path).type(), c.kept);
    EXPECT_EQ(FilesIn(dir.path()), 1u);
  }
  EXPECT_FALSE(fs::exists("/dev/null.tmp"));
}

// The rename would give the new content to this one name and leave the others on the old.
TEST(SaveRefuses, AFileWithOtherNames) {
  TempDir dir;
  const std::string path = dir / "TESS0707.ini";
  WriteBytes(path, "old");
  fs::create_hard_link(path, dir / "copy.ini");
  const std::optional<Problem> r = WriteINIFile(path, SampleDatabase(), kSampleDate);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->kind, Problem::Kind::WriteFailed);
  EXPECT_EQ(r->text, Refusal(path,
                             "у файла есть и другие имена (жёсткие ссылки: ещё 1), а новое "
                             "содержимое получило бы только это имя"));
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(fs::hard_link_count(path), 2u);
  EXPECT_EQ(FilesIn(dir.path()), 2u);
}

// What a save killed part way leaves behind is no obstacle to the next one, whatever it is.
TEST(TemporaryFile, ALeftoverIsRemovedByTheNextSave) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
  };
  const Case cases[] = {
      {"half a file", [](const TempDir& d) { WriteBytes(d / "TESS0707.ini.tmp", "05.03.2"); }},
      {"an unwritable file",
       [](const TempDir& d) {
         WriteBytes(d / "TESS0707.ini.tmp", "x");
         ::chmod((d / "TESS0707.ini.tmp").c_str(), 0);
       }},
      // Saving through it would write into the file it leads to.
      {"a link", [](const TempDir& d) { fs::create_symlink("victim", d / "TESS0707.ini.tmp"); }},
      {"a named pipe", [](const TempDir& d) { ::mkfifo((d / "TESS0707.ini.tmp").c_str(), 0644); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "TESS0707.ini";
    WriteBytes(path, "old");
    WriteBytes(dir / "victim", "victim");
    c.make(dir);
    const std::optional<Problem> r = WriteINIFile(path, SampleDatabase(), kSampleDate);
    ASSERT_FALSE(r) << r->text;
    EXPECT_EQ(ReadBytes(path), Fixture("written.ini"));
    EXPECT_EQ(ReadBytes(dir / "victim"), "victim");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "TESS0707.ini.tmp")));
    EXPECT_EQ(FilesIn(dir.path()), 2u);
  }
}

// The leftover is opened only to see whether a save holds it, for writing where it may not
// be read.
TEST(TemporaryFile, ALeftoverThatCannotBeReadIsRemovedToo) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string path = dir / "TESS0707.ini";
  EXPECT_TRUE(storetest::AsBoundUser([&] {
    WriteBytes(path, "old");
    WriteBytes(path + ".tmp", "05.03.2");
    if (::chmod((path + ".tmp").c_str(), 0200) != 0) return false;
    const std::optional<Problem> r = WriteINIFile(path, SampleDatabase(), kSampleDate);
    if (r) std::fprintf(stderr, "%s\n", r->text.c_str());
    return !r && !fs::exists(path + ".tmp");
  }));
  EXPECT_EQ(ReadBytes(path), Fixture("written.ini"));
}

TEST(TemporaryFile, AFolderInItsPlaceIsReported) {
  TempDir dir;
  const std::string path = dir / "TESS0707.ini";
  WriteBytes(path, "old");
  fs::create_directories(dir / "TESS0707.ini.tmp/inside");
  const std::optional<Problem> r = WriteINIFile(path, SampleDatabase(), kSampleDate);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->text, Refusal(path, "прежний временный файл " + path +
                                       ".tmp не удаляется: на этом месте находится папка"));
  EXPECT_EQ(ReadBytes(path), "old");
}

// A temporary file that a live save holds is that save's: this one gives way and leaves it.
TEST(TemporaryFile, ASaveInProgressIsLeftAlone) {
  TempDir dir;
  const std::string path = dir / "TESS0707.ini";
  WriteBytes(path, "old");
  WriteBytes(path + ".tmp", "being written");
  const int held = ::open((path + ".tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  const std::optional<Problem> r = WriteINIFile(path, SampleDatabase(), kSampleDate);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->kind, Problem::Kind::WriteFailed);
  EXPECT_EQ(r->error, EWOULDBLOCK);
  EXPECT_EQ(r->text, Refusal(path, "в это же время его записывает другая программа"));
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(ReadBytes(path + ".tmp"), "being written");

  // Once that save is gone, its file is a leftover like any other.
  ::close(held);
  ASSERT_FALSE(WriteINIFile(path, SampleDatabase(), kSampleDate));
  EXPECT_EQ(ReadBytes(path), Fixture("written.ini"));
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(NameFault, SaysWhyANameCannotBeStored) {
  struct Case {
    const char* what;
    std::string name;
    std::string fault;
  };
  const Case cases[] = {
      {"ordinary", "Ёлка №1 «зима», 2-я", ""},
      {"64 letters of two bytes each", Repeat("Ж", 64), ""},
      {"the undefined byte of the code page", "Узор\u0098", ""},
      {"empty", "", "Имя пустое."},
      {"double quote", "Ёлка \"1\"", "Имя содержит двойную кавычку."},
      {"line end", "Ёлка\r\n1",
       "Имя содержит управляющий символ (например, конец строки или табуляцию)."},
      {"tab", "a\tb", "Имя содержит управляющий символ (например, конец строки или табуляцию)."},
      {"delete", "a\x7F",
       "Имя содержит управляющий символ (например, конец строки или табуляцию)."},
      {"outside the code page", "Узор 日本",
       "Имя содержит символ «日», которого нет в кодовой странице 1251."},
      {"not UTF-8", "Узор \xC3", "Имя содержит байты, которые не складываются в символ."},
      {"65 characters", std::string(65, 'x'), "Имя длиннее 64 символов (в нём 65)."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameFault(c.name), c.fault) << c.what;
  }
}

// The refusal names the table and the slot and writes nothing; names past the end of a
// table are not written and so not checked.
TEST(NameFault, TheWriterRefusesWhatItCannotStore) {
  TempDir dir;
  const std::string path = dir / "TESS0707.ini";
  WriteBytes(path, "old");
  struct Case {
    std::function<void(Database&)> spoil;
    std::string reason;
  };
  const Case cases[] = {
      {[](Database& db) { db.patterns.StrNameFn[1] = "Ёлка \"1\""; },
       "имя узора 1 «Ёлка \"1\"» содержит двойную кавычку"},
      {[](Database& db) { db.palettes.StrNameSps[1].clear(); }, "имя палитры 1 пустое"},
      {[](Database& db) { db.palettes.StrNameSps[0] = "Радуга\n" + std::string(50, 'x'); },
       "имя палитры 0 «Радуга?" + std::string(33, 'x') +
           "…» содержит управляющий символ (например, конец строки или табуляцию)"},
  };
  for (const Case& c : cases) {
    Database db = SampleDatabase();
    c.spoil(db);
    const std::optional<Problem> r = WriteINIFile(path, db, kSampleDate);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->kind, Problem::Kind::Invalid);
    EXPECT_EQ(r->text, Refusal(path, c.reason));
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(FilesIn(dir.path()), 1u);
  }
  Database db = SampleDatabase();
  db.patterns.StrNameFn[db.patterns.InxFns + 1] = "\"";
  EXPECT_FALSE(WriteINIFile(path, db, kSampleDate));
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

// A file may bring names that renaming would refuse (long ones, a tab): they read back
// exactly, so the writer must let them through, or such a database could never be saved.
TEST(NameFault, NamesAFileBringsCanBeSavedAgain) {
  TempDir dir;
  const std::string path = dir / "TESS0707.ini";
  Database db = SampleDatabase();
  db.patterns.StrNameFn[1] = std::string(70, 'x');
  db.palettes.StrNameSps[0] = "Радуга\tсемь цветов";
  ASSERT_FALSE(WriteINIFile(path, db, kSampleDate));
  Database back;
  ASSERT_FALSE(ReadINIFile(path, back));
  EXPECT_EQ(back.patterns.StrNameFn[1], db.patterns.StrNameFn[1]);
  EXPECT_EQ(back.palettes.StrNameSps[0], db.palettes.StrNameSps[0]);
  EXPECT_NE(NameFault(db.patterns.StrNameFn[1]), "");
}

}  // namespace
}  // namespace tess
