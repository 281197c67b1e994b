// Small helpers shared by the settings-file tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "store/cp1251.h"
#include "store/ini.h"

namespace tess::storetest {

// The bytes of a fixture under tests/data.
inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TESS_TEST_DATA) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file in its own form from UTF-8 lines: code page 1251, every line ended by CR LF.
inline std::string File(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) out += EncodeCp1251(line) + "\r\n";
  return out;
}

// Lines 1 to 8 of a file up to the pattern header, with the given setting lines.
inline std::string Head(std::string_view fn = "0", std::string_view sp = "0",
                        std::string_view nonStop = "0", std::string_view msg = "0",
                        std::string_view analys = "0") {
  return File(
      {"05.03.24", fn, sp, nonStop, msg, analys, "", "[Названия функций и ini-параметры к ним]"});
}
inline const std::string kPaletteHead = File({"", "[Названия палитр и ini-параметры их цветов]"});
// One record of each table, for files that are about something else: a file needs both.
inline const std::string kOnePattern = "\"A\",0,1,16,0\r\n";
inline const std::string kOnePalette = "\"S\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n";
// A whole file around the given setting lines.
inline std::string WithSettings(std::string_view fn, std::string_view sp = "0",
                                std::string_view flags = "0") {
  return Head(fn, sp, flags, flags, flags) + kOnePattern + kPaletteHead + kOnePalette;
}

// The database behind the fixture written.ini.
inline Database SampleDatabase() {
  Database db;
  db.settings = {2, 1, kTrue, kFalse, kTrue};
  PatternTable& p = db.patterns;
  p.InxFns = 2;
  p.StrNameFn[0] = "Круги, волны";
  p.Spectr[0] = 1, p.M[0] = 1.5f, p.Mz[0] = 16, p.Up[0] = 0;
  p.StrNameFn[1] = "Ёлка №1 «зима»";
  p.Spectr[1] = 0, p.M[1] = 0.25f, p.Mz[1] = 2.7f, p.Up[1] = -3;
  p.StrNameFn[2] = "Узор\u0098 ґ€";
  p.Spectr[2] = 1, p.M[2] = 0.1f, p.Mz[2] = 1e-7f, p.Up[2] = 12;
  PaletteTable& t = db.palettes;
  t.InxSpectrs = 1;
  t.StrNameSps[0] = "Радуга";
  t.Pal[0] = {255,      65280, 16711680, 0,        16777215, 128, 32768, 8388608, 8421504,
              12632256, 65535, 16776960, 16711935, 4210752,  1,   2,     0};
  t.StrNameSps[1] = "Серые тона";
  for (int k = 0; k < kStoredColours; ++k) t.Pal[1][k] = 0x111111u * static_cast<unsigned>(k);
  return db;
}
inline constexpr DateTime kSampleDate{2024, 3, 5, 14, 30};

// Every slot of both tables and every setting alike; floats bit for bit.
inline void ExpectSameDatabase(const Database& a, const Database& b) {
  EXPECT_EQ(a.settings.InxFn, b.settings.InxFn);
  EXPECT_EQ(a.settings.InxSpectr, b.settings.InxSpectr);
  EXPECT_EQ(a.settings.InxNonStop, b.settings.InxNonStop);
  EXPECT_EQ(a.settings.InxMsg, b.settings.InxMsg);
  EXPECT_EQ(a.settings.InxAnalys, b.settings.InxAnalys);
  EXPECT_EQ(a.patterns.InxFns, b.patterns.InxFns);
  EXPECT_EQ(a.palettes.InxSpectrs, b.palettes.InxSpectrs);
  for (int i = 0; i < kTableSlots; ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    EXPECT_EQ(a.patterns.StrNameFn[i], b.patterns.StrNameFn[i]);
    EXPECT_EQ(a.patterns.Spectr[i], b.patterns.Spectr[i]);
    EXPECT_EQ(std::bit_cast<uint32_t>(a.patterns.M[i]), std::bit_cast<uint32_t>(b.patterns.M[i]));
    EXPECT_EQ(std::bit_cast<uint32_t>(a.patterns.Mz[i]), std::bit_cast<uint32_t>(b.patterns.Mz[i]));
    EXPECT_EQ(a.patterns.Up[i], b.patterns.Up[i]);
    EXPECT_EQ(a.palettes.StrNameSps[i], b.palettes.StrNameSps[i]);
    EXPECT_EQ(a.palettes.Pal[i], b.palettes.Pal[i]);
  }
}

// A folder of its own, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tess-store-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The number of entries in a folder.
inline std::size_t FilesIn(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// Runs a check in a process whose user the folder's permissions bind: this one, or, when it
// is the superuser, a child that has become the unprivileged user "nobody". True when the
// check passed.
template <typename Check>
inline bool AsBoundUser(Check check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child == 0) {
    const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && check() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace tess::storetest
