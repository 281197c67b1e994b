// The formulas of the patterns a user composed (numbers 101 to 150), kept beside the
// settings file as NAME.formulas, since the settings file has no room for them. The
// pattern's name, palette and scales stay in the settings file.
//
// The file is UTF-8 text with line feeds, one entry per pattern:
//
//   # comment lines and empty lines before the first entry are skipped
//   [101]
//   Rotate(0, 0, 45);
//   Z = sin(X) * cos(Y)
//
//   [102]
//   Z = 16 * cos(X * Y)
//
// An entry is a line holding the pattern number in square brackets, then the formula's text
// up to the next such line or the end of the file; empty lines at the end of an entry are
// not part of its text. Every line that begins with "[" starts an entry, so a line of text
// that begins with "[" or "\" is written with a "\" in front, which reading takes away.
#pragma once

#include <array>
#include <memory>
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
  struct Problem {
    int slot = 0;  // the pattern whose formula does not compile; 0 for an entry not taken
    std::string text;
  };
  std::vector<Problem> problems;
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

// The whole file; `settingsName` is named in its opening comment.
std::string FormatFormulasFile(const UserFormulas& formulas, std::string_view settingsName);

// The file's part of a save, in two steps, so that it goes into place together with the
// settings file: Prepare writes the new file beside the old one and puts it on the disk;
// Commit renames it over the old one. Dropped uncommitted, it leaves the old file as it was.
// Nothing is written where there are no user formulas and no file yet; a file that is
// there is replaced even by an empty one, so that it never holds formulas no longer in use.
class FormulasSave {
 public:
  FileResult Prepare(const std::string& path, const UserFormulas& formulas,
                     std::string_view settingsName);
  FileResult Commit();

 private:
  FileResult Failed(int error) const;
  AtomicFile file_;
  std::string path_;
  bool pending_ = false;
};

}  // namespace tess
