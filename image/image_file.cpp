#include "image/image_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/png_encoder.h"
#include "store/atomic_file.h"

namespace tess {

namespace {

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  }
  return true;
}

}  // namespace

std::string WriteImage(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgb) {
  const auto fail = [&](const std::string& reason) { return path + ": " + reason; };
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return fail("the picture's pixels do not match its size");
  }
  AtomicFile file;
  int error = file.Open(path);
  // A folder is told apart from a leftover folder named like the temporary file, which also
  // gives EISDIR.
  struct stat st {};
  if (error == kNotARegularFile ||
      (error == EISDIR && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    return fail("not a regular file; left as it is");
  }
  if (!error) {
    FILE* f = file.file();
    if (EndsWith(path, ".ppm")) {
      errno = 0;
      if (std::fprintf(f, "P6\n%d %d\n255\n", width, height) < 0 ||
          std::fwrite(rgb.data(), 1, rgb.size(), f) != rgb.size()) {
        error = errno ? errno : EIO;
      }
    } else {
      error = EncodeRgbPng(f, width, height, rgb, 0, {}, 1);
    }
  }
  if (!error) error = file.Commit();
  if (error) return fail(std::strerror(error));
  return {};
}

}  // namespace tess
