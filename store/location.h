// Where the program and its settings file lie, the version date and today's date.
#pragma once

#include <string>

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

// The folder a path lies in: everything before its last "/", "/" for a name right under the
// root, and "." (the current folder) for a name without any "/", which the system looks up
// there. Every place that needs a path's folder asks this, so that they all agree.
std::string FolderOf(const std::string& path);

// A companion file beside the settings file, named as it is: NAME.ini (the ending in any
// case) gives NAME + ending, a file of any other name gets the ending added. Every file kept
// beside the settings file is named by this.
std::string CompanionPath(const std::string& settingsPath, const std::string& ending);

// folder + "/" (not doubled at the root) + base name + ".ini".
std::string SettingsPath(const ProgramLocation& where);

// The version date shown in the About text: the modification time of base path + ".frm"
// as "dd.mm.yyyy  (hh:mm)" where that file exists, otherwise of the program file itself as
// "dd.mm.yyyy  hh:mm"; empty when neither date can be read.
std::string VersionDate(const ProgramLocation& where);

// The local date and time now, for line 1 of a save.
DateTime Today();

}  // namespace tess
