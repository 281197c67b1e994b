// The settings file: five start-up settings, the pattern table and the palette table,
// in code page 1251 with CR LF line ends, beside the program.
#pragma once

#include <string>
#include <string_view>

#include "model/tables.h"

namespace tess {

// What kind of failure a read or a write met, so that the caller can tell a file that is
// not there (start from the defaults) from one that is there but cannot be used (never
// overwrite it unasked).
enum class FileFault {
  None,
  Missing,     // no such file
  Unreadable,  // it exists but cannot be read: permissions, not a regular file, an I/O error
  Invalid,     // read, but its content is refused; for a write: the tables hold a name the
               // file cannot carry
  WriteFailed  // the new file could not be written or put in place
};

// The outcome of reading or writing: ok, or a text for the user that names the file (and
// for the content, the line) and what was wrong.
struct FileResult {
  bool ok = true;
  std::string error;
  FileFault fault = FileFault::None;
  // errno where there is one; for a write also kNotARegularFile or kHasOtherNames
  // (store/atomic_file.h), so that the advice can fit the cause.
  int errorCode = 0;
};

// Names are stored between double quotes, one byte a character, and end a table when empty.
inline constexpr int kMaxNameLength = 64;  // characters

// Why `name` (UTF-8), given by the user, cannot be taken as a pattern or palette name, as a
// Russian sentence; empty when it can. The writer refuses only names that the file could
// not give back (empty, a double quote, a line end, outside code page 1251).
std::string NameFault(std::string_view name);

// Reads the settings file into db, which holds the start-up defaults. On failure db may
// be partly filled; the caller reports the error and does not start. The stored current
// pattern and palette are kept as they are; start-up calls ClampCurrentSelection.
FileResult ReadINIFile(const std::string& path, Database& db);
// The same from the file's bytes; fileName is used only in error texts.
FileResult ReadINIText(std::string_view bytes, Database& db, const std::string& fileName);

// A stored current pattern (palette) outside 0..InxFns (0..InxSpectrs) becomes 0, so that
// start-up always selects an entry the lists hold (or the first place of an empty list).
void ClampCurrentSelection(Database& db);

// The whole file as bytes, with `today` on line 1 as dd.mm.yy.
std::string FormatINIFile(const Database& db, const DateTime& today);
// Writes the file safely: a new file beside the old one, renamed over it only when every
// byte is written. A failure leaves the old file as it was. A symbolic link is saved
// through to the file it names; a name NameFault refuses writes nothing.
FileResult WriteINIFile(const std::string& path, const Database& db, const DateTime& today);

}  // namespace tess
