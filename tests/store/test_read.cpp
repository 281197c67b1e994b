// Reading the settings file: the field rules, the sections, numbers, and every way a file can
// be damaged.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "store/cp1251.h"
#include "store/ini.h"
#include "tests/store/helpers.h"

namespace tess {
namespace {

using storetest::File;
using storetest::Fixture;
using storetest::Head;
using storetest::kOnePalette;
using storetest::kOnePattern;
using storetest::kPaletteHead;
using storetest::WithSettings;

// n pattern records named P0, P1, ...
std::string PatternRecords(int n) {
  // The fields of a record are the name, Spectr, M, Mz and Up, in that order.
  std::string out;
  for (int i = 0; i < n; ++i) out += "\"P" + std::to_string(i) + "\",0,1,1,0\r\n";
  return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text. Starting again at the same place would never end
  // when the replacement contains what is searched for, as when CR LF is replaced by CR LF below.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST(ReadINI, ReadsWhatTheProgramWroteWithAnyLineEnds) {
  const std::string written = Fixture("written.ini");
  ASSERT_FALSE(written.empty());
  for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(lineEnd));
    Database db;
    const std::optional<Problem> r =
        ReadINIText(Replace(written, "\r\n", lineEnd), db, "written.ini");
    ASSERT_FALSE(r) << r->text;
    storetest::ExpectSameDatabase(db, storetest::SampleDatabase());
    // The palette section ends at the end of the file, with no empty line after it.
    EXPECT_EQ(db.palettes.InxSpectrs, 1);
  }
}

TEST(ReadINI, LastRecordWithoutLineEndIsRead) {
  std::string written = Fixture("written.ini");
  // Drops the two bytes of the final CR LF, so the last palette record runs right up to the end of
  // the text.
  written.resize(written.size() - 2);
  Database db;
  ASSERT_FALSE(ReadINIText(written, db, "t.ini"));
  storetest::ExpectSameDatabase(db, storetest::SampleDatabase());
}

TEST(ReadINI, SettingLinesCountOnlyTheirFirstFourCharacters) {
  struct Case {
    const char* line;
    int16_t value;
  };
  // Within the four characters blanks are dropped, and the number ends at the first character that
  // cannot continue it. " 1 2" gives 12, "7-3" gives 7, and "12345" is cut to "1234" before it is
  // converted. A line with no number at its start counts as 0 and is not an error, unlike a bad
  // number in a pattern record.
  const Case cases[] = {
      {"-1    - Установка", -1},
      {"12    - Установка", 12},
      {"150    - Установка", 150},
      {"150- Установка", 150},
      {"12345", 1234},
      {"-9999", -999},
      {" 1 2", 12},
      {"- 7", -7},
      {"\t5", 5},
      {"7-3", 7},
      {"--1", 0},
      {"abc", 0},
      {"", 0},
      {"12,3", 12},
  };
  for (const Case& c : cases) {
    Database db;
    const std::optional<Problem> r = ReadINIText(WithSettings(c.line, c.line), db, "t.ini");
    ASSERT_FALSE(r) << c.line << ": " << r->text;
    // 1234 is far beyond the tables, yet it is kept: reading does not check the selection against
    // them. That is left to ClampCurrentSelection, tested at the end.
    EXPECT_EQ(db.settings.InxFn, c.value) << c.line;
    EXPECT_EQ(db.settings.InxSpectr, c.value) << c.line;
  }
}

TEST(ReadINI, AnyNonZeroFlagIsHeldAsTrue) {
  // The flag lines follow the lenient rule of the other settings, so an empty line or a letter
  // counts as 0 and gives kFalse. Other numbers become kTrue itself, so that code may compare a
  // flag with kTrue.
  const struct {
    const char* line;
    int16_t flag;
  } cases[] = {{"-1", kTrue}, {"0", kFalse}, {"1", kTrue},
               {"7", kTrue},  {"", kFalse},  {"x", kFalse}};
  for (const auto& c : cases) {
    Database db;
    ASSERT_FALSE(ReadINIText(WithSettings("0", "0", c.line), db, "t.ini"));
    EXPECT_EQ(db.settings.InxNonStop, c.flag) << c.line;
    EXPECT_EQ(db.settings.InxMsg, c.flag) << c.line;
    EXPECT_EQ(db.settings.InxAnalys, c.flag) << c.line;
  }
}

// A file with nothing to show is refused; what was read stays as read, so pattern 0 keeps
// its start-up defaults.
TEST(ReadINI, EmptyPatternSectionIsRefusedAndPatternZeroKeepsItsDefaults) {
  Database db;
  const std::optional<Problem> r = ReadINIText(Fixture("no-patterns.ini"), db, "no-patterns.ini");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->kind, Problem::Kind::Invalid);
  EXPECT_EQ(r->text, "Файл no-patterns.ini, строка 9: в разделе узоров нет ни одного узора.");
  // InxFns is the index of the last record, not a count, so -1 stands for an empty table.
  EXPECT_EQ(db.patterns.InxFns, -1);
  EXPECT_EQ(db.patterns.M[0], 1.0f);
  EXPECT_EQ(db.patterns.Mz[0], 16.0f);
  EXPECT_EQ(db.patterns.Up[0], 0);
  EXPECT_EQ(db.settings.InxMsg, kTrue);
}

// CR LF converted once more gives CR CR LF: an empty line after every line, so both tables
// would come out empty.
TEST(ReadINI, DoubledLineEndsAreRefusedWithAHint) {
  const std::string doubled = Fixture("doubled-line-ends.ini");
  // Guards the fixture: if an editor or a checkout normalised its line ends, the test would no
  // longer exercise the doubled form.
  ASSERT_NE(doubled.find("\r\r\n"), std::string::npos);
  Database db;
  const std::optional<Problem> r = ReadINIText(doubled, db, "d.ini");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->kind, Problem::Kind::Invalid);
  EXPECT_EQ(r->text,
            "Файл d.ini, строка 16: в разделе узоров нет ни одного узора. Похоже, в файле удвоены "
            "концы строк (CR CR LF): так бывает, когда концы строк файла переводят в вид Windows "
            "дважды.");
  // Undoubled, the same file is a good one.
  Database fixed;
  ASSERT_FALSE(ReadINIText(Replace(doubled, "\r\r\n", "\r\n"), fixed, "d.ini"));
  // Last indexes again: two patterns here, and one palette below.
  EXPECT_EQ(fixed.patterns.InxFns, 1);
  EXPECT_EQ(fixed.palettes.InxSpectrs, 0);
}

TEST(ReadINI, NumbersOfARecordMayRunOverSeveralLines) {
  Database db;
  const std::optional<Problem> r = ReadINIText(Fixture("numbers-over-lines.ini"), db, "n.ini");
  ASSERT_FALSE(r) << r->text;
  const PatternTable& p = db.patterns;
  ASSERT_EQ(p.InxFns, 1);
  EXPECT_EQ(p.StrNameFn[0], "Волна");
  EXPECT_EQ(p.Spectr[0], 3);
  EXPECT_EQ(p.M[0], 2.5f);
  EXPECT_EQ(p.Mz[0], 0.5f);
  EXPECT_EQ(p.Up[0], -2);
  EXPECT_EQ(p.StrNameFn[1], "Спираль");
  EXPECT_EQ(p.M[1], 1.0f);
  ASSERT_EQ(db.palettes.InxSpectrs, 1);
  for (int k = 0; k < kStoredColours; ++k) {
    EXPECT_EQ(db.palettes.Pal[0][k], Colour(k + 1));
    EXPECT_EQ(db.palettes.Pal[1][k], Colour(100 + k));
  }
  // A row of Pal is longer than the colours a record stores, and the entry behind them stays zero.
  EXPECT_EQ(db.palettes.Pal[0][16], 0u);
}

// The same text read into a 16-bit field and into a float field of a pattern record.
TEST(ReadINI, NumbersAreConvertedExactly) {
  struct Case {
    const char* text;
    std::optional<int16_t> whole;  // as Spectr and Up; none: an error
    std::optional<float> real;     // as M and Mz
  };
  // The next float above 1 is 1 + 2^-23, and the midpoint between the two is
  // 1.000000059604644775390625. The long text below lies just above it. Converted to double first,
  // it would lose its last digits and land exactly on the midpoint, and the second rounding would
  // then go to the even neighbour, 1.0.
  const float kAboveOne = 1.0f + FLT_EPSILON;
  // Whole fields are rounded first and checked against the range afterwards: -32768.5 rounds to
  // -32768 and fits, while 32767.5 rounds to 32768 and is refused. For floats, too large is an
  // error but too small is not: 1e39 is refused, 1e-50 becomes 0 and -1e-400 becomes -0. A leading
  // plus, hexadecimal digits and trailing characters are refused as well.
  const Case cases[] = {
      {"7", 7, 7.0f},
      {"-0", 0, -0.0f},
      {"2.5", 2, 2.5f},  // halfway goes to the even number
      {"3.5", 4, 3.5f},
      {"-2.5", -2, -2.5f},
      {"0.1", 0, 0.1f},
      {".5", 0, 0.5f},
      {"1e3", 1000, 1000.0f},
      {"\"12\"", 12, 12.0f},
      {"-32768", -32768, -32768.0f},
      {"-32768.5", -32768, -32768.5f},
      {"32767.5", std::nullopt, 32767.5f},
      {"99999", std::nullopt, 99999.0f},
      {"16777217", std::nullopt, 16777216.0f},
      // Just above the midpoint of two floats: only a direct conversion gets this right.
      {"1.0000000596046447753906250001", 1, kAboveOne},
      {"3.4028235677973366e38", std::nullopt, FLT_MAX},
      {"1e-45", 0, std::numeric_limits<float>::denorm_min()},
      {"1e-50", 0, 0.0f},
      {"-1e-400", 0, -0.0f},
      {"1e39", std::nullopt, std::nullopt},
      {"1e400", std::nullopt, std::nullopt},
      {"NaN", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"-inf", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"+1", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"1.5.", std::nullopt, std::nullopt},
      {"1e", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string t = c.text;
    Database a;
    // The text goes into both whole fields, one in the middle of the record and one at its end.
    // The rest of the file is valid, with one palette because a file without palettes is refused,
    // so only the number decides the outcome.
    const bool wholeOk = !ReadINIText(
        Head() + "\"A\"," + t + ",1,1," + t + "\r\n" + kPaletteHead + kOnePalette, a, "t.ini");
    EXPECT_EQ(wholeOk, c.whole.has_value());
    // Both conditions are needed: after a mismatch, which EXPECT only reports, c.whole may be
    // empty and must not be dereferenced.
    if (wholeOk && c.whole) {
      EXPECT_EQ(a.patterns.Spectr[0], *c.whole);
      EXPECT_EQ(a.patterns.Up[0], *c.whole);
    }
    Database b;
    const bool realOk = !ReadINIText(
        Head() + "\"A\",0," + t + "," + t + ",0\r\n" + kPaletteHead + kOnePalette, b, "t.ini");
    EXPECT_EQ(realOk, c.real.has_value());
    if (realOk && c.real) {
      // Compares bit patterns because -0.0f == 0.0f holds, and a lost sign in "-0" or "-1e-400"
      // would go unnoticed.
      EXPECT_EQ(std::bit_cast<uint32_t>(b.patterns.M[0]), std::bit_cast<uint32_t>(*c.real));
      EXPECT_EQ(std::bit_cast<uint32_t>(b.patterns.Mz[0]), std::bit_cast<uint32_t>(*c.real));
    }
  }
}

TEST(ReadINI, ErrorsNameTheFileTheLineAndWhatWasWrong) {
  const std::string a = "\"A\",0,1,1,0\r\n";
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"", "Файл T.ini пуст."},
      {File({"05.03.24"}), "Файл T.ini, строка 1: файл кончается раньше строки настройки InxFn."},
      {File({"05.03.24", "1", "2", "3"}),
       "Файл T.ini, строка 4: файл кончается раньше строки настройки InxMsg."},
      {File({"05.03.24", "0", "0", "0", "0", "0", ""}),
       "Файл T.ini, строка 7: файл кончается раньше заголовка раздела узоров "
       "[Названия функций и ini-параметры к ним]."},
      {Head() + a,
       "Файл T.ini, строка 9: файл кончается в разделе узоров: нет пустой строки, которой "
       "раздел заканчивается."},
      {Head() + "\"A\",0,1",
       "Файл T.ini, строка 9: файл кончается посреди записи узора 0: нет числа Mz."},
      {Head() + "\"A\",0,abc,1,0\r\n" + kPaletteHead,
       "Файл T.ini, строка 9: ожидалось число от -3.4e38 до 3.4e38 (M узора 0), прочитано "
       "«abc»."},
      {Head() + a + "\"B\",0,1,\r\n\r\n16,99999\r\n" + kPaletteHead,
       "Файл T.ini, строка 12: ожидалось целое число от -32768 до 32767 (Up узора 1), "
       "прочитано «99999»."},
      {Head() + "\"A\",0," + std::string(100, '7') + "x,1,0\r\n" + kPaletteHead,
       "Файл T.ini, строка 9: ожидалось число от -3.4e38 до 3.4e38 (M узора 0), прочитано «" +
           std::string(40, '7') + "…»."},
      {Head() + PatternRecords(152) + kPaletteHead,
       "Файл T.ini, строка 160: в разделе узоров больше 151 записи (узоры 0–150)."},
      {Head() + a + File({""}),
       "Файл T.ini, строка 10: файл кончается раньше заголовка раздела палитр "
       "[Названия палитр и ini-параметры их цветов]."},
      // A number missing at the end of a line: the line where it is missing, not the one the
      // reader went on to.
      {Head() + "\"A\",0,1\r\n\"B\",0,1,16,0\r\n" + kPaletteHead,
       "Файл T.ini, строка 9: в конце строки нет числа Mz узора 0 (на строке 10 прочитано «B»)."},
      {Head() + "\"A\",0,1,16,\r\n\r\n" + kPaletteHead,
       "Файл T.ini, строка 9: в конце строки нет числа Up узора 0 (на строке 12 прочитано "
       "«[Названия палитр и ini-параметры их цвет…»)."},
      {Head() + "\"A\"\r\n\"B\",0,1,16,0\r\n" + kPaletteHead,
       "Файл T.ini, строка 9: в конце строки нет числа Spectr узора 0 (на строке 10 прочитано "
       "«B»)."},
      {Head() + "\"A\",0,1\r\n\r\n\r\n",
       "Файл T.ini, строка 9: файл кончается посреди записи узора 0: нет числа Mz."},
      {Head() + a + kPaletteHead, "Файл T.ini, строка 11: в разделе палитр нет ни одной палитры."},
      {Head() + a + kPaletteHead + File({"", "\"S\",1,2"}),
       "Файл T.ini, строка 12: в разделе палитр нет ни одной палитры."},
  };
  for (const Case& c : cases) {
    Database db;
    const std::optional<Problem> r = ReadINIText(c.text, db, "T.ini");
    // Ends the test at the first text that is wrongly accepted, since r is dereferenced below.
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text, c.error);
    EXPECT_EQ(r->kind, Problem::Kind::Invalid);
  }
}

TEST(ReadINI, DamagedFilesReturnCleanly) {
  std::string garbage;
  uint32_t state = 12345;
  for (int i = 0; i < 65536; ++i) {
    // A linear congruential generator with a fixed start, so each run sees the same bytes.
    // Unsigned arithmetic wraps modulo 2^32 by definition. The top byte is used because the low
    // bits of such a generator repeat after short periods.
    state = state * 1103515245u + 12345u;
    garbage += static_cast<char>(state >> 24);
  }
  const std::string megabyte(1 << 20, 'x');
  std::string manyPalettes;
  for (int i = 0; i < 10000; ++i)
    manyPalettes += "\"S\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::optional<bool> ok;  // none: either outcome is right, as long as it is clean
  };
  // The two sections treat excess differently. Too many patterns are an error, while palettes
  // beyond the table are ignored, so 10,000 of them still load. Garbage after a first good palette
  // does no harm either, since errors in the palette section do not refuse the file.
  const Case cases[] = {
      {"garbage", garbage, std::nullopt},
      {"garbage after the headers", Head() + kOnePattern + kPaletteHead + kOnePalette + garbage,
       true},
      {"nothing but line ends", std::string(100000, '\n'), false},
      {"NUL bytes", std::string(1000, '\0'), false},
      {"a 1 MB first line", megabyte, false},
      {"a 1 MB pattern name",
       Head() + "\"" + megabyte + "\",0,1,1,0\r\n" + kPaletteHead + kOnePalette, true},
      {"a 1 MB number", Head() + "\"A\",0," + megabyte + ",1,0\r\n" + kPaletteHead, false},
      {"a quote never closed", Head() + "\"A,0,1,1,0\r\n" + kPaletteHead, false},
      {"10,000 pattern records", Head() + PatternRecords(10000) + kPaletteHead, false},
      {"10,000 palette records", Head() + kOnePattern + kPaletteHead + manyPalettes, true},
  };
  for (const Case& c : cases) {
    Database db;
    const std::optional<Problem> r = ReadINIText(c.text, db, "t.ini");
    if (c.ok) {
      EXPECT_EQ(!r, *c.ok) << c.what << ": " << (r ? r->text : "");
    }
    if (r) {
      EXPECT_FALSE(r->text.empty()) << c.what;
      // The limit shows that a message does not repeat a megabyte of input.
      EXPECT_LT(r->text.size(), 1000u) << c.what;
    }
    // These bounds hold after a failed read as well: the last index is either -1 or a valid slot,
    // so code that loops up to it stays inside the tables.
    EXPECT_GE(db.patterns.InxFns, -1) << c.what;
    EXPECT_LT(db.patterns.InxFns, kTableSlots) << c.what;
    EXPECT_GE(db.palettes.InxSpectrs, -1) << c.what;
    EXPECT_LT(db.palettes.InxSpectrs, kTableSlots) << c.what;
  }
}

// Cut anywhere, a file reads without error exactly when the first palette's name has begun.
TEST(ReadINI, FileCutAtAnyByte) {
  const std::string written = Fixture("written.ini");
  // Finds the line end in front of the first palette's opening quote. The header is searched for
  // in code page 1251 because the fixture holds the raw bytes of the file. Starting from the
  // header matters, since pattern records begin with a quote as well.
  const size_t firstPalette =
      written.find("\r\n\"", written.find(EncodeCp1251("[Названия палитр")));
  ASSERT_NE(firstPalette, std::string::npos);
  // n is the number of bytes kept, from the empty text up to and including the whole file. The
  // line end takes two bytes and the quote one, so at firstPalette + 4 the first byte of the name
  // is in. From there on, missing numbers and a missing closing quote are tolerated.
  for (size_t n = 0; n <= written.size(); ++n) {
    Database db;
    const std::optional<Problem> r =
        ReadINIText(std::string_view(written).substr(0, n), db, "t.ini");
    // Past the line end and the opening quote, one byte of the name.
    EXPECT_EQ(!r, n >= firstPalette + 4) << "cut after " << n << " bytes: " << (r ? r->text : "");
  }
}

TEST(ReadINI, PaletteErrorsAreSkippedAndTheColourKeepsItsValue) {
  Database db;
  // A start value that is neither zero nor a colour expected from the file, so that a skipped
  // field can be told from one that was read as 0.
  db.palettes.Pal[0].fill(0xABCDEF);
  const std::optional<Problem> r = ReadINIText(Fixture("palette-errors.ini"), db, "p.ini");
  ASSERT_FALSE(r) << r->text;
  const PaletteTable& t = db.palettes;
  ASSERT_EQ(t.InxSpectrs, 2);
  // abc, 16777216, -1, 1e400, 1.5, an empty field, NaN and a huge number could not be read.
  for (int k = 0; k < kStoredColours; ++k) {
    // Bad and good fields alternate: even places keep the start value, and odd ones hold 1, 2, 3
    // and so on, for example k = 5 gives 5 / 2 + 1 = 3. A skipped field still uses up its place,
    // otherwise the later colours would move forward.
    EXPECT_EQ(t.Pal[0][k], k % 2 == 0 ? 0xABCDEFu : Colour(k / 2 + 1)) << k;
    EXPECT_EQ(t.Pal[1][k], Colour(k)) << k;
  }
  EXPECT_EQ(t.StrNameSps[2], "Оборванная");
  EXPECT_EQ(t.Pal[2][0], 7u);
  EXPECT_EQ(t.Pal[2][2], 9u);
  EXPECT_EQ(t.Pal[2][3], 0u);
}

TEST(ReadINI, TablesHoldAtMost151Records) {
  std::string palettes;
  // Nine more palettes than the table holds. The first colour of each is its own number, so a
  // record that landed in the wrong slot would show.
  for (int i = 0; i < 160; ++i)
    palettes += "\"S" + std::to_string(i) + "\"," + std::to_string(i) +
                ",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\r\n";
  Database db;
  const std::optional<Problem> r =
      ReadINIText(Head() + PatternRecords(151) + kPaletteHead + palettes, db, "t.ini");
  ASSERT_FALSE(r) << r->text;
  // 151 patterns fill slots 0 to 150 exactly and are accepted; one more is an error, as tested
  // above.
  EXPECT_EQ(db.patterns.InxFns, 150);
  EXPECT_EQ(db.patterns.StrNameFn[150], "P150");
  EXPECT_EQ(db.palettes.InxSpectrs, 150);
  EXPECT_EQ(db.palettes.StrNameSps[150], "S150");
  // Still the colour of S150: the surplus records S151 to S159 neither overwrite the last slot nor
  // cause an error.
  EXPECT_EQ(db.palettes.Pal[150][0], 150u);
}

TEST(ReadINI, CurrentSelectionOutsideItsTableBecomesZero) {
  const struct {
    // The last index is itself valid, so 10 of 10 stays and 11 becomes 0. With an empty table,
    // where last is -1, the result is 0 too, so a selection of 0 does not prove that there is a
    // record to show.
    int16_t stored, last, after;
  } cases[] = {{5, 10, 5}, {10, 10, 10}, {11, 10, 0}, {-1, 10, 0}, {0, -1, 0}, {3, -1, 0}};
  for (const auto& c : cases) {
    Database db;
    db.settings.InxFn = db.settings.InxSpectr = c.stored;
    // Only the last indexes are set and the tables hold no such records, because the check needs
    // nothing but these numbers.
    db.patterns.InxFns = db.palettes.InxSpectrs = c.last;
    ClampCurrentSelection(db);
    EXPECT_EQ(db.settings.InxFn, c.after) << c.stored << " of " << c.last;
    EXPECT_EQ(db.settings.InxSpectr, c.after) << c.stored << " of " << c.last;
  }
}

}  // namespace
}  // namespace tess
