// Where the settings file lies once the programs are installed, and how its first copy is
// made. The settings file belongs beside the program, named after it; an installed program
// usually lies in a folder its user may not write to (/usr/local/bin), where no save could
// ever succeed, so there it keeps the file of the same name in the user's own data folder
// instead, and fills that from the default database at the first start. The companion
// files (NAME.formulas) follow the settings file wherever it lies.
//
// The toolkit knows where the user's data folder is; it is passed in, so that this stays
// free of it and can be tried on any folders.
#pragma once

#include <string>
#include <string_view>

#include "store/location.h"

namespace tess {

// Whether this process may make and rename files in `folder`, as a save does.
bool FolderIsWritable(const std::string& folder);

// The user's data folder for the programs, as the freedesktop rules place it:
// $XDG_DATA_HOME/tessora, or ~/.local/share/tessora where that is unset or not absolute.
// For the tools; the window programs ask their toolkit, which answers the same.
std::string UserDataFolder();

// Where an installed program finds its default database: the folder `relative` to the
// program's folder (as ../share/tessora), and the edition's name + ".ini".
std::string InstalledDefaultPath(const ProgramLocation& program, const std::string& relative,
                                 const std::string& editionName);

struct SettingsHome {
  ProgramLocation program;
  bool programFolderWritable = true;  // FolderIsWritable(program.folder)
  std::string userFolder;             // the user's data folder for the programs
  std::string installedDefault;       // the installed default database; need not exist
  std::string_view builtInDefault;    // the default database compiled into the program
};

// The settings file: beside the program (SettingsPath) where its folder is writable, else
// the file of the same name in the user's folder.
std::string ChooseSettingsPath(const SettingsHome& home);

struct SettingsPlace {
  std::string path;      // the settings file to read and save
  std::string madeFrom;  // what its first copy was made from; empty when none was made
  int error = 0;         // why a first copy could not be made (errno); 0 otherwise
};

// Chooses the settings file and, where there is none yet, makes its first copy:
// - beside a writable program folder, from the installed default database, if there is one
//   (a program in its build folder has its database put there by the build, and one that
//   was removed is offered back by the start-up, as it always was);
// - in the user's folder, which is made where missing, from the first of: the settings file
//   beside the program (with its companion file), the installed default database, the
//   built-in one.
// A file already there is never touched. Where no copy can be made, the path is still the
// chosen one: the start-up then reports the file missing and offers the built-in database,
// and the first save says why the file cannot be written.
SettingsPlace PlaceSettingsFile(const SettingsHome& home);

// Makes `path` a new file holding `bytes`: written whole under a name of its own beside it
// and put in place only when complete, never over a file that is already there. Returns 0,
// EEXIST when something already stands at `path`, or the errno of the failure.
int CreateNewFile(const std::string& path, std::string_view bytes);

}  // namespace tess
