// The settings file: five start-up settings, the pattern table and the palette table,
// in code page 1251 with CR LF line ends, beside the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/problem.h"
#include "model/tables.h"

namespace tess {

// Names are stored between double quotes, one byte a character, and end a table when empty.
inline constexpr int kMaxNameLength = 64;  // characters

// Why `name` (UTF-8), given by the user, cannot be taken as a pattern or palette name, as a
// Russian sentence; empty when it can. The writer refuses only names that the file could
// not give back (empty, a double quote, a line end, outside code page 1251).
std::string NameFault(std::string_view name);

// Reads the settings file into db, which holds the start-up defaults. On failure db may
// be partly filled; the caller reports the problem and does not start. Its kind tells a
// file that is not there (start from the defaults) from one that is there but cannot be used
// (never overwrite it unasked); its text names the file (and for the content, the line) and
// what was wrong. The stored current
// pattern and palette are kept as they are; start-up calls ClampCurrentSelection.
std::optional<Problem> ReadINIFile(const std::string& path, Database& db);
// The same from the file's bytes; fileName is used only in error texts.
std::optional<Problem> ReadINIText(std::string_view bytes, Database& db,
                                   const std::string& fileName);

// A stored current pattern (palette) outside 0..InxFns (0..InxSpectrs) becomes 0, so that
// start-up always selects an entry the lists hold (or the first place of an empty list).
void ClampCurrentSelection(Database& db);

// The whole file as bytes, with `today` on line 1 as dd.mm.yy.
std::string FormatINIFile(const Database& db, const DateTime& today);
// Writes the file safely: a new file beside the old one, renamed over it only when every
// byte is written. A failure leaves the old file as it was. A symbolic link is saved
// through to the file it names; a name NameFault refuses writes nothing.
std::optional<Problem> WriteINIFile(const std::string& path, const Database& db,
                                    const DateTime& today);

}  // namespace tess
