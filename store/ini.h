// The settings file: five start-up settings, the pattern table and the palette table,
// in code page 1251 with CR LF line ends, beside the program.
#pragma once

#include <string>
#include <string_view>

#include "model/tables.h"

namespace tess {

// Where the program file lies: its folder (the real file, links followed) and its
// base name without extension.
struct ProgramLocation {
  std::string folder;       // without a trailing separator, except for the root "/"
  std::string baseName;     // "TESS0707"
  std::string programFile;  // full path of the program file itself
};

// The location of the running program (from /proc/self/exe).
ProgramLocation LocateProgram();
// The location of a program file given by its path.
ProgramLocation LocateProgramFile(const std::string& programFile);

// folder + "/" (not doubled at the root) + base name + ".ini".
std::string SettingsPath(const ProgramLocation& where);

// The outcome of reading or writing: ok, or a text for the user that names the file,
// the line and what was wrong.
struct FileResult {
  bool ok = true;
  std::string error;
};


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
// byte is written. A failure leaves the old file as it was.
FileResult WriteINIFile(const std::string& path, const Database& db, const DateTime& today);

// The version date shown in the About text: the modification time of base path + ".frm"
// as "dd.mm.yyyy  (hh:mm)" where that file exists, otherwise of the program file itself as
// "dd.mm.yyyy  hh:mm"; empty when neither date can be read.
std::string VersionDate(const ProgramLocation& where);

// The local date and time now, for line 1 of a save.
DateTime Today();

// Code page 1251 <-> UTF-8. Bytes the code page leaves undefined (0x98) map to the C1
// control of the same number, so every byte of a name survives a read and a write.
std::string DecodeCp1251(std::string_view bytes);
// Characters code page 1251 cannot hold come out as '?'; CanEncodeCp1251 tells beforehand.
std::string EncodeCp1251(std::string_view utf8);
bool CanEncodeCp1251(std::string_view utf8);

}  // namespace tess
