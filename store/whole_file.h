// Reading a file of the user's, the way every reader of outside input does it: only a regular
// file, never blocking on a named pipe or a device in its place, and, for a file read whole,
// never more than a limit, since reading an arbitrary large file whole would cost unbounded
// memory.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "model/problem.h"

namespace tess {

struct WholeFile {
  enum class Outcome {
    Read,       // bytes holds the whole file (for OpenInputFile: the file is open)
    NotOpened,  // open failed with `error` (ENOENT: there is no such file)
    Failed,     // opened, but fstat or read failed with `error`
    NotAFile,   // something other than a regular file stands there; see `mode`
    TooLarge,   // larger than the limit
  };
  Outcome outcome = Outcome::Read;
  int error = 0;
  mode_t mode = 0;  // st_mode of what stands there, for NotAFile
  std::string bytes;
};

WholeFile ReadWholeFile(const std::string& path, size_t maxBytes);

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// A file opened for reading through stdio, for the readers that walk or decode a file rather
// than take it whole. `outcome`, `error` and `mode` as for WholeFile; `file` is set only when
// outcome is Read.
struct InputFile {
  WholeFile::Outcome outcome = WholeFile::Outcome::Read;
  int error = 0;
  mode_t mode = 0;
  uint64_t size = 0;
  std::unique_ptr<FILE, FileCloser> file;
};

// Opens path for reading when a regular file of at most maxBytes stands there, without ever
// waiting on what stands there instead.
InputFile OpenInputFile(const std::string& path, uint64_t maxBytes = UINT64_MAX);

// The kind of problem a file that could not be read has: Missing where there is no such file,
// Invalid where it is too large for what it should be, Unreadable otherwise.
Problem::Kind ReadProblemKind(WholeFile::Outcome outcome, int error);

// Why a file could not be read, as a phrase that goes on after a colon ("нет такого файла или
// папки", "на этом месте находится именованный канал, а не файл", "файл больше 64 КБ");
// empty for Outcome::Read.
std::string ReadProblem(WholeFile::Outcome outcome, int error, mode_t mode, uint64_t maxBytes);

// A small file kept beside the settings file, read whole and parsed: `Read` is what `parse`
// makes of its bytes, and has `missing` (no file: the defaults), `unreadable` (there, but not
// read) and `reason` (why) for the rest.
template <typename Read, typename Parse>
Read ReadSmallFile(const std::string& path, size_t maxBytes, Parse parse) {
  const WholeFile f = ReadWholeFile(path, maxBytes);
  if (f.outcome == WholeFile::Outcome::Read) return parse(f.bytes);
  Read r;
  if (f.outcome == WholeFile::Outcome::NotOpened && f.error == ENOENT) {
    r.missing = true;
    return r;
  }
  r.unreadable = true;
  r.reason = ReadProblem(f.outcome, f.error, f.mode, maxBytes);
  return r;
}

}  // namespace tess
