// Where the program and its settings file lie, the version date and today's date.
#include "store/location.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tess {
namespace {

// folder joined with a name, without a doubled separator at the root.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Fills `out` only on success, so a caller's value survives a failed conversion. The C fields
// count years from 1900 and months from 0: 107 and 6 become 2007 and 7.
bool LocalTime(time_t t, DateTime& out) {
  struct tm parts {};
  if (localtime_r(&t, &parts) == nullptr) return false;
  out = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min};
  return true;
}

// Follows symbolic links, so the date is that of the file linked to; fractions of a second are
// dropped.
bool ModifiedAt(const std::string& path, DateTime& out) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && LocalTime(st.st_mtim.tv_sec, out);
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string CompanionPath(const std::string& settingsPath, const std::string& ending) {
  const size_t n = settingsPath.size();
  const size_t slash = settingsPath.rfind('/');
  // The length test comes first because `n - 4` is unsigned and would wrap. After a slash, at
  // least one character must precede the ending: "/a/.ini" has n = 7 and slash = 2, 3 < 3 fails,
  // and the ending is added whole.
  if (n >= 4 && (slash == std::string::npos || slash + 1 < n - 4)) {
    std::string tail = settingsPath.substr(n - 4);
    // Lowers ASCII letters in the copied tail alone, whatever the locale; the rest of the path
    // keeps its case.
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ".ini") return settingsPath.substr(0, n - 4) + ending;
  }
  return settingsPath + ending;
}

ProgramLocation LocateProgramFile(const std::string& programFile) {
  std::string real = programFile;
  // With a null buffer realpath allocates the result, which must be freed here. When it fails, the
  // path is used as given.
  if (char* resolved = ::realpath(programFile.c_str(), nullptr)) {
    real = resolved;
    ::free(resolved);
  }
  ProgramLocation where;
  where.programFile = real;
  where.folder = FolderOf(real);
  const std::string fileName = real.substr(real.rfind('/') + 1);  // npos + 1: the whole name
  // The extension is what follows the last dot; a leading dot starts no extension.
  const size_t dot = fileName.rfind('.');
  where.baseName = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
  return where;
}

ProgramLocation LocateProgram() {
  char buffer[PATH_MAX + 1];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return LocateProgramFile("");
  return LocateProgramFile(std::string(buffer, static_cast<size_t>(n)));
}

std::string SettingsPath(const ProgramLocation& where) {
  return JoinPath(where.folder, where.baseName + ".ini");
}

std::string VersionDate(const ProgramLocation& where) {
  DateTime t;
  // Five ints of at most 11 characters plus punctuation stay below 96, so neither format is cut
  // short.
  char text[96];
  if (ModifiedAt(JoinPath(where.folder, where.baseName + ".frm"), t)) {
    std::snprintf(text, sizeof text, "%02d.%02d.%04d  (%02d:%02d)", t.day, t.month, t.year, t.hour,
                  t.minute);
    return text;
  }
  if (ModifiedAt(where.programFile, t)) {
    std::snprintf(text, sizeof text, "%02d.%02d.%04d  %02d:%02d", t.day, t.month, t.year, t.hour,
                  t.minute);
    return text;
  }
  return {};
}

DateTime Today() {
  DateTime now;
  LocalTime(::time(nullptr), now);
  return now;
}

}  // namespace tess
