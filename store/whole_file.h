// Reading a small file of the user's whole, the way every reader of the settings file and
// its companions does it: only a regular file, never blocking on a named pipe in its place,
// and never more than a limit, since reading an arbitrary large file whole would cost
// unbounded memory.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace tess {

struct WholeFile {
  enum class Outcome {
    Read,       // bytes holds the whole file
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

}  // namespace tess
