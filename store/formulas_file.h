// The formulas of the patterns a user composed (numbers 101 to 150), kept beside the
// settings file as NAME.formulas, since the settings file has no room for them. The
// pattern's name, palette and scales stay in the settings file.
//
// The file is UTF-8 text with line feeds, one entry per pattern:
//
//   # Отпечатки: файл настроек 0123456789abcdef, записи 0123456789abcdef
//   # comment lines and empty lines before the first entry are skipped
//   [101]
//   Rotate(0, 0, 45);
//   Z = sin(X) * cos(Y)
//
//   [102]
//   Z = 16 * cos(X * Y)
//
// An entry is a line holding the pattern number in square brackets, then the formula's text
// up to the next such line or the end of the file; the line end after the text and empty
// lines at the end of an entry are not part of its text. A line that begins with "[" but
// holds no number is a line of text, as a block of the notation often is. A line of text
// that begins with "[" or "\", and a blank line at the end of a text, is written with a "\"
// in front, which reading takes away; a line of text that ends in CR is written with one
// more CR, since reading drops one CR before a line end for files with CR LF line ends.
// So every text comes back exactly as it was written.
//
// The first line, a comment, ties the file to the settings file of the same save (see
// ReadFormulasBeside); a file without it, as older versions wrote, reads as before.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formulas/pattern.h"
#include "model/tables.h"
#include "notation/program.h"
#include "store/atomic_file.h"
#include "store/ini.h"

namespace tess {

// NAME.formulas beside NAME.ini: the settings path with ".ini" (in any case) replaced, or
// with ".formulas" added where it has no such ending.
std::string FormulasPath(const std::string& settingsPath);

// The user formulas in memory, beside the Database.
struct UserFormulas {
  // By pattern number; only 101 to 150 are used. Empty: the default formula.
  std::array<std::string, kTableSlots> text{};
  // Compiled from text; null where the text is empty or has an error, so that the pattern
  // paints the default formula. Shared, so that a picture painted in the background keeps
  // the program it started with while the pattern is edited.
  std::array<std::shared_ptr<const notation::Program>, kTableSlots> program{};

  bool Empty() const;
  // Gives every pattern number from 101 to 150 its program, or the default formula.
  void InstallInto(PatternFunction& pf) const;
};

// What came of reading the file.
struct FormulasRead {
  bool missing = false;     // no file: everything as without user formulas
  bool unreadable = false;  // there, but not read at all (permissions, too large, a folder)
  // What went wrong with one entry, or with text outside any; the other entries are read.
  struct EntryProblem {
    int slot = 0;  // the pattern whose formula does not compile; 0 otherwise
    std::string text;
    enum class Kind {
      Skipped,      // an entry not taken, or text outside any entry: gone at the next save
      NotCompiled,  // the text is kept, the pattern paints the default formula
      Kept,         // a line that looks like a header is kept as text of its entry
    } kind = Kind::Skipped;
  };
  std::vector<EntryProblem> problems;
  // Not one header in a file that holds text: not a formulas file, counted as unreadable.
  bool noEntry = false;
  // The whole report for the user, naming the file; empty when all is well.
  std::string message;
};

// Reads the entries of a file's bytes into `out` (which the caller starts empty) and
// compiles them. An entry that cannot be taken (a bad header, a number outside 101 to 150,
// a number given twice) is skipped; a formula that does not compile keeps its text, so that
// it can be corrected and is saved again unchanged, but no program. fileName is used only
// in messages.
FormulasRead ReadFormulasText(std::string_view bytes, const std::string& fileName,
                              UserFormulas& out);
FormulasRead ReadFormulasFile(const std::string& path, UserFormulas& out);

// Reads the formulas file that belongs with the settings file at settingsPath, as start-up
// does. A save writes the formulas file's new content first, then puts the settings file in
// place and the formulas file last; a kill between the two renames leaves the new settings
// file beside the old formulas file, and the new formulas as the leftover of their write.
// The fingerprint on the first line tells: where the formulas file was not written with
// this settings file and the leftover was, whole, the leftover is put in place and read, so
// that the pair is always the old one or the new one. Otherwise (a file from an older
// version, a settings file edited by hand) the formulas file is read as it is.
FormulasRead ReadFormulasBeside(const std::string& settingsPath, UserFormulas& out);

// The whole file; `settingsName` is named in its opening comment, and `settingsBytes`, the
// settings file written in the same save, gives its fingerprint.
std::string FormatFormulasFile(const UserFormulas& formulas, std::string_view settingsName,
                               std::string_view settingsBytes = {});

// The file's part of a save, in two steps, so that it goes into place together with the
// settings file: Prepare writes the new file beside the old one and puts it on the disk;
// Commit renames it over the old one. Dropped uncommitted, it leaves the old file as it was.
// Nothing is written where there are no user formulas and no file yet; a file that is
// there is replaced even by an empty one, so that it never holds formulas no longer in use.
class FormulasSave {
 public:
  std::optional<Problem> Prepare(const std::string& path, const UserFormulas& formulas,
                                 std::string_view settingsName,
                                 std::string_view settingsBytes = {});
  std::optional<Problem> Commit();

 private:
  Problem Failed(int error) const;
  AtomicFile file_;
  std::string path_;
  bool pending_ = false;
};

}  // namespace tess
