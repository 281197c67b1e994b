// Where the settings file lies once the programs are installed, and how its first copy is
// made.
#include "store/settings_home.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "store/formulas_file.h"
#include "store/location.h"
#include "store/whole_file.h"

namespace tess {
namespace {

// The first copies are defaults and the user's own files, never larger than what the
// readers take (the settings reader stops at 16 MB).
constexpr size_t kMaxCopyBytes = 16 * 1024 * 1024;

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Makes the folder and every missing one above it, private to the user as the freedesktop
// rules ask of the data folders. 0 or the errno.
int MakeFolders(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const std::string parent = FolderOf(folder);
  if (parent != folder && parent != ".") {
    if (const int error = MakeFolders(parent)) return error;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// The copy of a file that is there and readable; false when it is not.
bool ReadSource(const std::string& path, std::string& bytes) {
  if (path.empty()) return false;
  WholeFile file = ReadWholeFile(path, kMaxCopyBytes);
  if (file.outcome != WholeFile::Outcome::Read) return false;
  bytes = std::move(file.bytes);
  return true;
}

}  // namespace

bool FolderIsWritable(const std::string& folder) {
  // The effective user decides, as for the save itself; a read-only file system says no too.
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string UserDataFolder() {
  const char* dataHome = ::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return JoinPath(dataHome, "tessora");
  const char* home = ::getenv("HOME");
  return JoinPath(JoinPath(home ? home : "", ".local/share"), "tessora");
}

std::string InstalledDefaultPath(const ProgramLocation& program, const std::string& relative,
                                 const std::string& editionName) {
  return JoinPath(JoinPath(program.folder, relative), editionName + ".ini");
}

std::string ChooseSettingsPath(const SettingsHome& home) {
  const std::string beside = SettingsPath(home.program);
  if (home.programFolderWritable) return beside;
  return JoinPath(home.userFolder, home.program.baseName + ".ini");
}

int CreateNewFile(const std::string& path, std::string_view bytes) {
  if (Exists(path)) return EEXIST;
  // A name of this process's own, so that two programs starting at once never share one;
  // what a killed start leaves under it is never read.
  std::string temp;
  int fd = -1;
  for (int k = 0; k < 100 && fd < 0; ++k) {
    temp = path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(k);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  int error = WriteAll(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error) {
    // A hard link puts the file in place only where nothing is, unlike a rename; where the
    // file system has no hard links, a rename after a fresh look has to do.
    if (::link(temp.c_str(), path.c_str()) != 0) {
      error = errno;
      if (error != EEXIST && !Exists(path)) {
        error = ::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
      }
    }
  }
  ::unlink(temp.c_str());  // after a rename there is nothing left to remove
  if (!error) {
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
  return error;
}

SettingsPlace PlaceSettingsFile(const SettingsHome& home) {
  SettingsPlace place;
  place.path = ChooseSettingsPath(home);
  if (Exists(place.path)) return place;

  std::string bytes;
  std::string from;
  std::string companion;  // the formulas beside the source, to go beside the new file
  if (home.programFolderWritable) {
    if (!ReadSource(home.installedDefault, bytes)) return place;
    from = home.installedDefault;
  } else {
    if (const int error = MakeFolders(home.userFolder)) {
      place.error = error;
      return place;
    }
    const std::string beside = SettingsPath(home.program);
    if (ReadSource(beside, bytes)) {
      from = beside;
      companion = FormulasPath(beside);
    } else if (ReadSource(home.installedDefault, bytes)) {
      from = home.installedDefault;
    } else {
      bytes = std::string(home.builtInDefault);
      from = "built-in";
    }
  }
  // The formulas go first: a start killed between the two copies makes the settings file
  // again next time and finds the formulas already there, never a settings file without the
  // formulas its composed patterns need.
  std::string formulas;
  if (!companion.empty() && ReadSource(companion, formulas)) {
    const int error = CreateNewFile(FormulasPath(place.path), formulas);
    if (error && error != EEXIST) {
      place.error = error;
      return place;
    }
  }
  const int error = CreateNewFile(place.path, bytes);
  if (error == EEXIST) return place;  // another start of the program was quicker
  if (error) {
    place.error = error;
    return place;
  }
  place.madeFrom = from;
  return place;
}

}  // namespace tess
