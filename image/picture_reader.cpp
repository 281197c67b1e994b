#include "image/picture_reader.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "store/system_error.h"

namespace tess {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// The grid of sampled points along one side: every step-th, starting half a step in.
struct Grid {
  int step = 1, first = 0;
  bool Has(int v) const { return v >= first && (v - first) % step == 0; }
};

void ChooseGrid(int width, int height, size_t maxSamples, Grid& across, Grid& down) {
  const double points = static_cast<double>(width) * height;
  const int step = std::max(1, static_cast<int>(std::ceil(std::sqrt(points / maxSamples))));
  across = {step, step / 2};
  down = {step, step / 2};
}

// ---- PNG ----

struct PngFailure {
  std::jmp_buf jump;
};

void PngError(png_structp png, png_const_charp) {
  std::longjmp(static_cast<PngFailure*>(png_get_error_ptr(png))->jump, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// Keeps the grid's pixels of one decoded row (3 or 4 bytes a pixel).
void SampleRow(const uint8_t* row, int width, int channels, const Grid& across,
               std::vector<Colour>& out) {
  for (int x = across.first; x < width; x += across.step) {
    const uint8_t* p = row + static_cast<size_t>(x) * channels;
    if (channels == 4 && p[3] < 128) continue;
    out.push_back(RGB(p[0], p[1], p[2]));
  }
}

// Everything that libpng may leave with a long jump lives in the caller's frame: no object
// here has a destructor to skip.
bool DecodePng(FILE* f, PictureSample& s, size_t maxSamples, std::vector<uint8_t>& row,
               std::vector<uint8_t>& kept, std::string& reason) {
  PngFailure failure;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, PngError, PngWarning);
  if (!png) {
    reason = "не хватает памяти";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(failure.jump)) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (reason.empty()) reason = "файл повреждён или обрезан";
    return false;
  }
  png_set_user_limits(png, 1u << 20, 1u << 20);
  png_init_io(png, f);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (static_cast<double>(width) * height > kMaxPicturePoints) {
    reason = "картинка слишком велика";
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  s.width = static_cast<int>(width);
  s.height = static_cast<int>(height);
  // Whatever the kind, 8-bit RGB, with alpha where the picture has transparency.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  if (channels != 3 && channels != 4) longjmp(failure.jump, 1);
  row.resize(png_get_rowbytes(png, info));
  Grid across, down;
  ChooseGrid(s.width, s.height, maxSamples, across, down);
  if (passes > 1 && s.height > 1) {
    // The last pass of an interlaced picture holds every pixel of the odd rows, so they
    // are whole without keeping the passes before: the grid takes odd rows.
    down.step += down.step % 2;
    down.first = 1;
  } else if (passes > 1) {
    kept.resize(row.size());  // one row: every pass adds to it
  }
  for (int pass = 0; pass < passes; ++pass) {
    const bool last = pass == passes - 1;
    for (int y = 0; y < s.height; ++y) {
      uint8_t* target = kept.empty() ? row.data() : kept.data();
      png_read_row(png, target, nullptr);
      if (last && down.Has(y)) SampleRow(target, s.width, channels, across, s.colours);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// ---- JPEG ----

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool cutShort = false;
};

void JpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegFailure*>(cinfo->err)->jump, 1);
}
void JpegMessage(j_common_ptr cinfo, int level) {
  // A file that ends early decodes on as grey: its colours would be wrong.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    reinterpret_cast<JpegFailure*>(cinfo->err)->cutShort = true;
  }
}

bool DecodeJpeg(FILE* f, PictureSample& s, size_t maxSamples, std::vector<uint8_t>& row,
                std::string& reason) {
  jpeg_decompress_struct cinfo;
  JpegFailure failure;
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JpegError;
  failure.manager.emit_message = JpegMessage;
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&cinfo);
    reason = "файл повреждён или обрезан";
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // Decoding at a fraction of the size is far quicker, and the grid needs no more.
  const double points = static_cast<double>(cinfo.image_width) * cinfo.image_height;
  unsigned denominator = 1;
  while (denominator < 8 && points / (4.0 * denominator * denominator) >= maxSamples) {
    denominator *= 2;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = denominator;
  jpeg_start_decompress(&cinfo);
  s.width = static_cast<int>(cinfo.output_width);
  s.height = static_cast<int>(cinfo.output_height);
  const int channels = cinfo.output_components;
  if (channels != (cmyk ? 4 : 3)) longjmp(failure.jump, 1);
  row.resize(static_cast<size_t>(s.width) * channels);
  Grid across, down;
  ChooseGrid(s.width, s.height, maxSamples, across, down);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    if (!down.Has(y)) continue;
    for (int x = across.first; x < s.width; x += across.step) {
      const uint8_t* p = &row[static_cast<size_t>(x) * channels];
      if (!cmyk) {
        s.colours.push_back(RGB(p[0], p[1], p[2]));
      } else {
        // Adobe's CMYK JPEGs hold the inks inverted: 255 is no ink.
        s.colours.push_back(RGB(p[0] * p[3] / 255u, p[1] * p[3] / 255u, p[2] * p[3] / 255u));
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (failure.cutShort) {
    reason = "файл повреждён или обрезан";
    return false;
  }
  return true;
}

}  // namespace

PictureSample SamplePicture(const std::string& path, size_t maxSamples) {
  PictureSample s;
  const auto fail = [&](const std::string& reason, int err = 0) {
    PictureSample out;
    out.error = "Не удалось прочесть картинку " + path + ": " + reason + ".";
    out.errorCode = err;
    return out;
  };
  maxSamples = std::max<size_t>(1, maxSamples);
  std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return fail(SystemReason(errno), errno);
  uint8_t head[8] = {};
  const size_t got = std::fread(head, 1, sizeof head, f.get());
  std::rewind(f.get());
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> row, kept;
  std::string reason;
  bool ok;
  if (got == 8 && std::memcmp(head, kPng, 8) == 0) {
    ok = DecodePng(f.get(), s, maxSamples, row, kept, reason);
  } else if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    ok = DecodeJpeg(f.get(), s, maxSamples, row, reason);
  } else {
    return fail("это не картинка PNG или JPEG");
  }
  if (!ok) return fail(reason);
  if (s.colours.empty()) return fail("в картинке нет непрозрачных точек");
  s.ok = true;
  return s;
}

}  // namespace tess
