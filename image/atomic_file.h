// A file written whole or not at all: the bytes go to a new file beside the target, which
// is renamed over the target only when every byte is on the disk. Until then the target,
// if there is one, stays as it was, and a write that fails or is abandoned leaves nothing.
#pragma once

#include <cstdio>
#include <string>

namespace tess {

// Open's answer when the target is there but is no regular file (a folder, a device): it
// is never replaced.
inline constexpr int kNotARegularFile = -1;

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile() { Abandon(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts the new file for path. A symbolic link is followed, so that it stays a link; a
  // replaced file's permissions are kept, and its owner where the system lets us. Returns 0,
  // an errno, or kNotARegularFile.
  int Open(const std::string& path);
  // The stream to write to while the file is open; nullptr otherwise.
  FILE* file() const { return file_; }
  // Flushes the stream, puts it on the disk and renames it over the target. Returns 0 or
  // the errno of the first failure (also of an earlier write on the stream); on failure
  // nothing is left behind.
  int Commit();
  // Drops the new file; the target stays as it was.
  void Abandon();

 private:
  FILE* file_ = nullptr;
  std::string temp_, target_;
};

// A system error as a short Russian phrase for the user ("на диске нет места").
std::string DescribeFileError(int err);

}  // namespace tess
