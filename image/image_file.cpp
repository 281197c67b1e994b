#include "image/image_file.h"

#include <fcntl.h>
#include <limits.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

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

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links from path to the file a write replaces, so that a link stays a
// link. `exists` tells whether that file is there; false with errno set when the chain
// cannot be followed.
bool FindTarget(const std::string& path, std::string& target, struct stat& st, bool& exists) {
  constexpr int kMaxLinkHops = 40;
  target = path;
  exists = false;
  for (int hops = 0;; ++hops) {
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return true;
    }
    if (hops == kMaxLinkHops) {
      errno = ELOOP;
      return false;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0 || static_cast<size_t>(n) == sizeof buffer) {
      errno = n == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    const std::string link(buffer, static_cast<size_t>(n));
    if (link[0] == '/') {
      target = link;
    } else {
      const std::string folder = FolderOf(target);
      target = (folder == "/" ? "" : folder) + "/" + link;
    }
  }
}

// A new file beside target under a name no other write uses at the same moment: the
// process id tells processes apart, the counter the threads of one process.
int CreateTemp(const std::string& target, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

std::string WritePng(FILE* f, int width, int height, const std::vector<uint8_t>& rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return "cannot start the PNG encoder";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "cannot start the PNG encoder";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "the PNG encoder failed";
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, &rgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 3]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

// Writes the picture to the open file f; an error text, empty on success.
std::string WriteContent(FILE* f, bool ppm, int width, int height,
                         const std::vector<uint8_t>& rgb) {
  std::string error;
  if (ppm) {
    if (std::fprintf(f, "P6\n%d %d\n255\n", width, height) < 0 ||
        std::fwrite(rgb.data(), 1, rgb.size(), f) != rgb.size()) {
      error = std::strerror(errno);
    }
  } else {
    error = WritePng(f, width, height, rgb);
  }
  if (std::fflush(f) != 0 && error.empty()) error = std::strerror(errno);
  if (std::ferror(f) && error.empty()) error = "write error";
  // On disk before the rename, so that the name never stands for a file not yet written.
  if (error.empty() && ::fsync(fileno(f)) != 0) error = std::strerror(errno);
  return error;
}

}  // namespace

std::string WriteImage(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgb) {
  const auto fail = [&](const std::string& reason) { return path + ": " + reason; };
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return fail("the picture's pixels do not match its size");
  }

  std::string target;
  struct stat old {};
  bool exists = false;
  if (!FindTarget(path, target, old, exists)) return fail(std::strerror(errno));
  if (exists && !S_ISREG(old.st_mode)) return fail("not a regular file; left as it is");

  std::string temp;
  const int fd = CreateTemp(target, temp);
  if (fd < 0) return fail(std::strerror(errno));
  // A picture replaced keeps its permissions, and its owner where the system lets us.
  if (exists) {
    struct stat made {};
    if (::fstat(fd, &made) != 0 ||
        ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
         ::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) ||
        ::fchmod(fd, old.st_mode & 07777) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return fail(std::strerror(error));
    }
  }
  FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(std::strerror(error));
  }
  std::string error = WriteContent(f, EndsWith(path, ".ppm"), width, height, rgb);
  if (std::fclose(f) != 0 && error.empty()) error = std::strerror(errno);
  if (error.empty() && ::rename(temp.c_str(), target.c_str()) != 0) error = std::strerror(errno);
  if (!error.empty()) {
    ::unlink(temp.c_str());
    return fail(error);
  }
  const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace tess
