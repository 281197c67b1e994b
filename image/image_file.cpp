/*
 * Checks a picture's size, then writes it as PPM or PNG through an AtomicFile. The first error
 * stops the steps after it and becomes the returned problem; the file is committed only if there
 * was none.
 */
#include "image/image_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/png_encoder.h"
#include "store/atomic_file.h"

namespace tess {

bool EndsWithNoCase(const std::string& name, const char* ending) {
  const size_t n = std::strlen(ending);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    // Only the name is lowered, so an ending with capitals never matches. The cast keeps bytes
    // above 127 from reaching tolower as negative numbers.
    if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != ending[i]) {
      return false;
    }
  }
  return true;
}

std::optional<Problem> WriteImage(const std::string& path, int width, int height,
                                  const std::vector<uint8_t>& rgb) {
  const auto fail = [&](Problem::Kind kind, int error, const std::string& reason) {
    return Problem{kind, error, path + ": " + reason};
  };
  // Checked before the target is touched; a 2 × 2 picture must have exactly 12 bytes.
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return fail(Problem::Kind::Invalid, 0, "the picture's pixels do not match its size");
  }
  AtomicFile file;
  int error = file.Open(path);
  // A folder is told apart from a leftover folder named like the temporary file, which also
  // gives EISDIR.
  struct stat st {};
  if (error == kNotARegularFile ||
      (error == EISDIR && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    return fail(Problem::Kind::WriteFailed, error, "not a regular file; left as it is");
  }
  if (!error) {
    FILE* f = file.file();
    if (EndsWithNoCase(path, ".ppm")) {
      // Cleared so that a failure that sets no errno becomes EIO.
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
  // Returning destroys `file`, which drops whatever an uncommitted write left.
  if (error) return fail(Problem::Kind::WriteFailed, error, std::strerror(error));
  return std::nullopt;
}

}  // namespace tess
