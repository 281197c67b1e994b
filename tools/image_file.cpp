/*
 * Writes an RGB buffer into a newly opened file, as binary PPM or PNG. WriteImage holds the file
 * through its closer and lends the handle to WritePng, then flushes, keeps the first error and
 * puts the path before it. The buffer must hold width * height * 3 bytes, as PNG rows are found by
 * offset.
 */
#include "tools/image_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tess {

namespace {

// The tail must be given in lower case, since only the name is lowered: "A.PPM" ends with ".ppm".
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  }
  return true;
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

std::string WritePng(FILE* f, int width, int height, const std::vector<uint8_t>& rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return "cannot start the PNG encoder";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "cannot start the PNG encoder";
  }
  // libpng reports errors by jumping back here, so the encoder is freed here and an error text
  // returned.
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
    png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

}  // namespace

std::string WriteImage(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgb) {
  std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) return path + ": " + std::strerror(errno);
  std::string error;
  if (EndsWith(path, ".ppm")) {
    std::fprintf(f.get(), "P6\n%d %d\n255\n", width, height);
    if (std::fwrite(rgb.data(), 1, rgb.size(), f.get()) != rgb.size()) error = std::strerror(errno);
  } else {
    error = WritePng(f.get(), width, height, rgb);
  }
  // Buffered bytes may first reach the disk here, so a full disk can show only now.
  if (std::fflush(f.get()) != 0 && error.empty()) error = std::strerror(errno);
  if (std::ferror(f.get()) && error.empty()) error = "write error";
  return error.empty() ? error : path + ": " + error;
}

}  // namespace tess
