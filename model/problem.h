// What went wrong, told the same way by every reader and writer of files and pictures, so
// that callers tell the user one text and the error report finds one number.
#pragma once

#include <optional>
#include <string>

namespace tess {

struct Problem {
  enum class Kind {
    Missing,      // no such file
    Unreadable,   // it exists but cannot be read: permissions, not a regular file, an I/O
                  // error
    Invalid,      // read, but its content is refused; for a write: the data hold something
                  // the file cannot carry
    WriteFailed,  // the new file could not be written or put in place
    Cancelled,    // stopped on request before it was done; no text, since whoever asked for
                  // it needs no telling
  };
  Kind kind = Kind::Invalid;
  // The errno where there is one; for a write also kNotARegularFile or kHasOtherNames
  // (store/atomic_file.h), so that advice can fit the cause. 0 otherwise.
  int error = 0;
  std::string text;  // in Russian, for the user, naming the file where there is one
};

// A result that carries a value beside it: the value counts only when there is no problem.
// Where there is nothing but success to tell, functions return std::optional<Problem> itself.
// Either way an empty optional, and nothing else, says that all went well.
struct Outcome {
  std::optional<Problem> problem;
  bool ok() const { return !problem.has_value(); }
};

}  // namespace tess
