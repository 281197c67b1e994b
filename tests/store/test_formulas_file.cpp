// The formulas file beside the settings file: its texts come back as they were written, a
// bad entry costs only itself and is named with its line and column, and a save puts the
// file in place whole or leaves the old one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include "notation/notation.h"
#include "store/formulas_file.h"
#include "tests/store/helpers.h"

namespace tess {
namespace {

using storetest::FilesIn;
using storetest::ReadBytes;
using storetest::TempDir;
using storetest::WriteBytes;

// The same bytes with the line ends of an editor on another system.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(FormulasFile, ItsNameFollowsTheSettingsFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/TESS0707.ini", "/a/TESS0707.formulas"},
      {"TESS0705.INI", "TESS0705.formulas"},
      {"/a/b", "/a/b.formulas"},
      {"/a/.ini", "/a/.ini.formulas"},
      {"/a.ini/b", "/a.ini/b.formulas"},
  };
  for (const auto& [settings, formulas] : cases) EXPECT_EQ(FormulasPath(settings), formulas);
}

TEST(FormulasFile, TextsComeBackAsTheyWereWritten) {
  UserFormulas written;
  written.text[101] = "Z = 16 * cos(Y)";
  // Several lines, with lines that begin as a header or an escape would.
  written.text[103] = "Rotate(0, 0, 45);\nrepeat 2 times\n[Z = Z + sin(X)];\nZ = (Z mod 8)";
  written.text[104] = "\\ a text that does not compile is kept all the same\n[";
  written.text[150] = "Z = −X × Y;  T0 = 1";  // typographic signs stay as typed
  const std::string file = FormatFormulasFile(written, "TESS0707.ini");
  EXPECT_NE(file.find("TESS0707.ini"), std::string::npos);
  for (const std::string& bytes : {file, WithCrLf(file)}) {
    UserFormulas read;
    const FormulasRead r = ReadFormulasText(bytes, "f.formulas", read);
    EXPECT_EQ(read.text, written.text);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].slot, 104);
    for (int n = kFirstUserPattern; n <= kLastPattern; ++n) {
      EXPECT_EQ(read.program[n] != nullptr, n == 101 || n == 103 || n == 150) << n;
    }
  }
}

// Every text comes back byte for byte, also after a second save of what was read: line ends
// inside and at the end, lone CRs, blank lines at the end, lines that begin as a header or an
// escape would.
TEST(FormulasFile, EveryTextComesBackExactly) {
  const std::string texts[] = {
      "Z = 1\rZ = 2",     // a lone CR inside a line
      "\r",               // nothing but a CR
      "\r\r",             //
      "Z = 1\r\nZ = 2",   // CR LF inside the text
      "Z = 1\r",          // a CR at the end
      "Z = 1\r\r\n",      //
      "Z = 1\n",          // a line end at the end
      "Z = 1\n\n \t\n",  // blank lines at the end
      "\n",               // nothing but line ends and blanks
      " ",                //
      "\nZ = 1",          // a blank line in front
      "[101]\nZ = 1",     // lines that begin as a header,
      "\\\n\\[",          // or as an escape
      "Z = 1\n\\",        //
      "[Z = 1]\r\n\\ \r",  //
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    UserFormulas written;
    written.text[101] = text;
    written.text[102] = "Z = 2";  // an entry after it, so that its end is not the file's
    const std::string file = FormatFormulasFile(written, "db.ini");
    UserFormulas read;
    ReadFormulasText(file, "f", read);
    EXPECT_EQ(read.text, written.text) << ::testing::PrintToString(file);
    EXPECT_EQ(FormatFormulasFile(read, "db.ini"), file);
  }
}

// The same for texts and whole files made up of the characters that matter to the format,
// at random (a fixed seed): whatever a file gives, a save writes back and a read gives again.
TEST(FormulasFile, RandomTextsAndFilesComeBackExactly) {
  std::mt19937 random(1225);
  const std::string alphabet = "\r\n \t[]\\#1Z=;\xEF\xBB\xBF";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), length(0, 24);
  const auto randomText = [&] {
    std::string text(length(random), ' ');
    for (char& c : text) c = alphabet[pick(random)];
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    UserFormulas written;
    written.text[101] = randomText();
    written.text[150] = randomText();
    const std::string file = FormatFormulasFile(written, "db.ini");
    UserFormulas read;
    ReadFormulasText(file, "f", read);
    ASSERT_EQ(read.text, written.text) << ::testing::PrintToString(file);

    const std::string bytes = randomText() + "\n[101]\n" + randomText() + randomText();
    UserFormulas taken;
    ReadFormulasText(bytes, "f", taken);
    UserFormulas again;
    ReadFormulasText(FormatFormulasFile(taken, "db.ini"), "f", again);
    ASSERT_EQ(again.text, taken.text) << ::testing::PrintToString(bytes);
  }
}

// The line end that ends an entry is the file's, not the text's: a text of the longest
// length still compiles whatever line ends follow it.
TEST(FormulasFile, TheLineEndAfterAnEntryIsNotPartOfItsText) {
  const std::string longest = "Z = 1;" + std::string(notation::kMaxTextLength - 6, ' ');
  for (const std::string& bytes : {"[101]\n" + longest + "\n", "[101]\r\n" + longest + "\r\n",
                                   "[101]\n" + longest + "\n\n\n[102]\nZ = 2\n"}) {
    UserFormulas read;
    const FormulasRead r = ReadFormulasText(bytes, "f", read);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(read.text[101], longest);
    EXPECT_TRUE(read.program[101]);
  }
}

// A line in brackets that holds no pattern number is a line of the entry above it, as a
// block of the notation is; it is kept, said to be what it is, and written back escaped.
TEST(FormulasFile, ALineInBracketsThatIsNoNumberIsTextOfItsEntry) {
  const std::string bytes =
      "[Z = 2]\n"                             // 1: before any entry
      "[ 101 ]\n"                             // 2: a header, blanks allowed
      "Z = 1;\nrepeat 2 times\n[Z = Z + 1]\n"  // 3-5
      "[102\n";                               // 6: no closing bracket
  UserFormulas read;
  const FormulasRead r = ReadFormulasText(bytes, "f.formulas", read);
  EXPECT_FALSE(r.unreadable);
  EXPECT_EQ(read.text[101], "Z = 1;\nrepeat 2 times\n[Z = Z + 1]\n[102");
  EXPECT_FALSE(read.program[101]);  // "[102" is no step
  std::vector<std::string> problems;
  for (const auto& p : r.problems) problems.push_back(p.text);
  ASSERT_EQ(problems.size(), 4u) << r.message;
  EXPECT_EQ(problems[0], "строка 1: текст вне записи «[Z = 2]» пропущен");
  EXPECT_EQ(problems[1],
            "строка 5: «[Z = Z + 1]» — не номер узора в квадратных скобках, а строка формулы "
            "узора 101; она оставлена в тексте формулы");
  EXPECT_EQ(problems[2].rfind("строка 6: «[102»", 0), 0u) << problems[2];
  EXPECT_EQ(r.message.find("1000000"), std::string::npos);
  EXPECT_NE(r.message.find("будет записана с \\ впереди"), std::string::npos) << r.message;

  // Saved and read again, the text is the same and nothing more is said about the lines.
  read.text[101] = "Z = 1;\nrepeat 2 times\n[Z = Z + 1]";
  UserFormulas again;
  EXPECT_EQ(ReadFormulasText(FormatFormulasFile(read, "db.ini"), "f", again).message, "");
  EXPECT_EQ(again.text[101], read.text[101]);
  EXPECT_TRUE(again.program[101]);
}

// A file with text and not one entry is no formulas file: unreadable, so that a save asks
// before it replaces it. A file of comments only, as a save with no formulas writes it, is
// an empty one.
TEST(FormulasFile, TextWithoutAnyEntryIsUnreadable) {
  UserFormulas read;
  const std::string junk("\x7F" "ELF\x02\x01\x01\0\0\0\xFF\xFE\n\x01\x02 Z = 1\n", 21);
  const FormulasRead r = ReadFormulasText(junk, "/x/db.formulas", read);
  EXPECT_TRUE(r.unreadable);
  EXPECT_EQ(r.message.rfind("Файл формул /x/db.formulas не читается: в нём нет ни одной записи", 0),
            0u)
      << r.message;
  EXPECT_TRUE(read.Empty());

  UserFormulas none;
  const FormulasRead empty = ReadFormulasText(FormatFormulasFile(none, "db.ini"), "f", read);
  EXPECT_FALSE(empty.unreadable);
  EXPECT_EQ(empty.message, "");
  EXPECT_EQ(ReadFormulasText("", "f", read).message, "");
  EXPECT_EQ(ReadFormulasText(" \t\r\n\n", "f", read).message, "");
  // Entries that are not taken are still entries: the file is read, and they are named.
  EXPECT_FALSE(ReadFormulasText("[99]\nZ = 1\n", "f", read).unreadable);
}

TEST(FormulasFile, ABadEntryCostsOnlyItselfAndIsNamedWithItsLineAndColumn) {
  const std::string bytes =
      "# comment\n"
      "stray text\n"                // 2
      "[101]\nZ = X * Y\n\n"        // 3-5
      "[1000000]\nZ = 1\n"          // 6-7
      "[99]\nZ = 2\n"               // 8-9
      "[151]\nZ = 3\n"              // 10-11
      "[102]\nZ = 1;\n\\[Z = 1]\n"  // 12-14: the column counts the escape
      "[101]\nZ = 4\n"              // 15-16
      "[104]\nZ = \xFF\n"           // 17-18: not UTF-8
      "[150] \nZ = Y\n";            // 19-20
  UserFormulas read;
  const FormulasRead r = ReadFormulasText(bytes, "/x/TESS0707.formulas", read);
  EXPECT_FALSE(r.missing);
  EXPECT_FALSE(r.unreadable);
  std::vector<std::string> problems;
  for (const auto& p : r.problems) problems.push_back(std::to_string(p.slot) + " " + p.text);
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "0 строка 2: текст вне записи «stray text» пропущен",
                "0 строка 6: у узора 1000000 не может быть своей формулы, только у узоров "
                "101–150; запись пропущена",
                "0 строка 8: у узора 99 не может быть своей формулы, только у узоров 101–150; "
                "запись пропущена",
                "0 строка 10: у узора 151 не может быть своей формулы, только у узоров 101–150; "
                "запись пропущена",
                "102 узор 102, строка 14, столбец 2: ожидался шаг формулы",
                "0 строка 15: узор 101 уже записан в строке 3; вторая запись пропущена",
                "104 узор 104, строка 18, столбец 5: текст не в кодировке UTF-8",
            }));
  EXPECT_EQ(r.message.rfind("Файл формул /x/TESS0707.formulas:\n", 0), 0u) << r.message;
  // The rest loads; a formula with an error keeps its text but paints the default formula.
  EXPECT_EQ(read.text[101], "Z = X * Y");
  EXPECT_TRUE(read.program[101]);
  EXPECT_EQ(read.text[102], "Z = 1;\n[Z = 1]");
  EXPECT_FALSE(read.program[102]);
  EXPECT_TRUE(read.program[150]);
  EXPECT_EQ(read.text[99], "");

  PatternTable table;
  PatternFunction pf(kLibraryTess0707, table);
  read.InstallInto(pf);
  EXPECT_TRUE(pf.UserFormula(101));
  EXPECT_FALSE(pf.UserFormula(102));
  EXPECT_FALSE(pf.UserFormula(103));
}

TEST(FormulasFile, AMissingFileIsNoFormulasAndAnUnreadableOneIsSaidSo) {
  TempDir dir;
  UserFormulas read;
  const FormulasRead missing = ReadFormulasFile(dir / "none.formulas", read);
  EXPECT_TRUE(missing.missing);
  EXPECT_EQ(missing.message, "");
  EXPECT_TRUE(read.Empty());

  std::filesystem::create_directory(dir / "folder.formulas");
  const FormulasRead folder = ReadFormulasFile(dir / "folder.formulas", read);
  EXPECT_TRUE(folder.unreadable);
  EXPECT_NE(folder.message.find(dir / "folder.formulas"), std::string::npos) << folder.message;
  EXPECT_TRUE(read.Empty());
}

TEST(FormulasFile, ASaveWritesOnlyWhatIsNeededAndOnlyOnCommit) {
  TempDir dir;
  const std::string path = dir / "db.formulas";
  UserFormulas none;
  // No formulas and no file: nothing is written.
  FormulasSave nothing;
  ASSERT_FALSE(nothing.Prepare(path, none, "db.ini"));
  ASSERT_FALSE(nothing.Commit());
  EXPECT_FALSE(std::filesystem::exists(path));

  UserFormulas some;
  some.text[120] = "Z = X";
  WriteBytes(path, "old");
  {
    FormulasSave dropped;  // prepared, never committed
    ASSERT_FALSE(dropped.Prepare(path, some, "db.ini"));
    EXPECT_EQ(ReadBytes(path), "old");
  }
  EXPECT_EQ(ReadBytes(path), "old");
  FormulasSave save;
  ASSERT_FALSE(save.Prepare(path, some, "db.ini"));
  EXPECT_EQ(ReadBytes(path), "old");
  ASSERT_FALSE(save.Commit());
  EXPECT_EQ(ReadBytes(path), FormatFormulasFile(some, "db.ini"));
  // With no formulas any more, the file there is emptied rather than left stale.
  FormulasSave emptied;
  ASSERT_FALSE(emptied.Prepare(path, none, "db.ini"));
  ASSERT_FALSE(emptied.Commit());
  UserFormulas read;
  EXPECT_EQ(ReadFormulasFile(path, read).message, "");
  EXPECT_TRUE(read.Empty());
  // Only the temporary files' leftovers would show here.
  EXPECT_EQ(FilesIn(dir.path()), 1u);

  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  FormulasSave refused;
  const std::optional<Problem> r = refused.Prepare(path, some, "db.ini");
  ASSERT_TRUE(r.has_value());
  EXPECT_NE(r->text.find(path), std::string::npos);
}

// The formulas file goes into place in the same save as the settings file and by its rules:
// a leftover temporary file is removed, one in use refuses the save, and a file with other
// names is not replaced.
TEST(FormulasFile, ASaveKeepsTheSettingsFilesRules) {
  TempDir dir;
  const std::string path = dir / "db.formulas";
  const std::string refused = "Файл формул " + path + " не записан: ";
  UserFormulas some;
  some.text[120] = "Z = X";
  WriteBytes(path, "old");
  WriteBytes(path + ".tmp", "[120]\nZ = ");
  {
    FormulasSave save;
    ASSERT_FALSE(save.Prepare(path, some, "db.ini"));
    ASSERT_FALSE(save.Commit());
  }
  EXPECT_EQ(ReadBytes(path), FormatFormulasFile(some, "db.ini"));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  WriteBytes(path + ".tmp", "being written");
  const int held = ::open((path + ".tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  FormulasSave busy;
  const std::optional<Problem> r = busy.Prepare(path, some, "db.ini");
  ::close(held);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->error, EWOULDBLOCK);
  EXPECT_EQ(r->text, refused + "в это же время его записывает другая программа.");
  EXPECT_EQ(ReadBytes(path + ".tmp"), "being written");
  std::filesystem::remove(path + ".tmp");

  WriteBytes(path, "old");
  std::filesystem::create_hard_link(path, dir / "copy.formulas");
  FormulasSave linked;
  EXPECT_EQ(linked.Prepare(path, some, "db.ini").value_or(Problem{}).text,
            refused +
                "у файла есть и другие имена (жёсткие ссылки: ещё 1), а новое содержимое "
                "получило бы только это имя.");
  EXPECT_EQ(ReadBytes(path), "old");
}

}  // namespace
}  // namespace tess
