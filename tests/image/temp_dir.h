// A scratch folder removed with everything in it when the test ends.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace tess::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tess-image-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  size_t Entries() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_)) ++n;
    return n;
  }

 private:
  std::string path_;
};

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Calls read(path) where path is a named pipe that nobody writes to: a reader that waits on it
// would wait for ever, so the call must come back by itself, and true says it did. Should it
// hang, the pipe is given a writer after a minute, which lets it go, so that the test fails
// instead of hanging; the minute is no measure of speed, only the end of patience.
template <typename Read>
bool ReturnsOnAPipe(const std::string& path, Read read) {
  auto done = std::async(std::launch::async, [&] { read(path); });
  if (done.wait_for(std::chrono::minutes(1)) == std::future_status::ready) return true;
  const int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
  if (writer >= 0) ::close(writer);
  done.wait();
  return false;
}

}  // namespace tess::testing
