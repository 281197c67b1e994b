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
#include "store/whole_file.h"

namespace tess {

namespace {

// The grid of sampled points along one side: every step-th, starting half a step in.
struct Grid {
  int step = 1, first = 0;
  bool Has(int v) const { return v >= first && (v - first) % step == 0; }
};

// Every step-th point of a side of `size` points, starting half a step in, or the middle of a
// side shorter than half a step, so that no side goes without a point.
Grid Along(int size, int step) {
  Grid g{std::max(1, step), std::max(1, step) / 2};
  if (g.first >= size) g.first = std::max(0, size - 1) / 2;
  return g;
}

void ChooseGrid(int width, int height, size_t maxSamples, Grid& across, Grid& down) {
  const double points = static_cast<double>(width) * height;
  const int step = std::max(1, static_cast<int>(std::ceil(std::sqrt(points / maxSamples))));
  if (width >= step && height >= step) {
    across = Along(width, step);
    down = Along(height, step);
    return;
  }
  // A picture thinner than a step (1 x 70000): the square grid would take a point of the
  // long side only every step, or no line at all across the short one. The middle line
  // along the long side is sampled on its own instead.
  const bool wide = width >= height;
  const int length = wide ? width : height, thin = wide ? height : width;
  const int along =
      std::max(1, static_cast<int>(std::ceil(static_cast<double>(length) / maxSamples)));
  (wide ? across : down) = Along(length, along);
  (wide ? down : across) = Grid{std::max(1, thin), std::max(0, thin - 1) / 2};
}

std::string SizeText(uint64_t width, uint64_t height) {
  return std::to_string(width) + " × " + std::to_string(height);
}

std::string TooManyPoints(uint64_t width, uint64_t height) {
  return "картинка слишком велика: " + SizeText(width, height) + " точек, а читаются картинки до " +
         std::to_string(static_cast<long>(kMaxPicturePoints / 1e6)) + " миллионов точек";
}

std::string MegabytesText(uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " МБ";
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
  // Only the pixels are wanted. libpng reserves the length a text, profile or other kept
  // chunk declares before it reads a byte of it, so a 400-byte file declaring a 1.5 GB
  // text would cost 1.5 GB: such chunks are passed over unread instead.
  static const png_byte kPassedOver[] = "iTXt\0tEXt\0zTXt\0iCCP\0sPLT\0eXIf\0";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kPassedOver, 6);
  png_set_chunk_malloc_max(png, 8u << 20);
  png_init_io(png, f);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (static_cast<double>(width) * height > kMaxPicturePoints) {
    reason = TooManyPoints(width, height);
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
  int warning = 0;  // the message code of the first warning; 0 while there is none
};

void JpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegFailure*>(cinfo->err)->jump, 1);
}

// Every warning of the library is a fault of the file (data cut short, a bad code, bytes out of
// place), after which it decodes on with grey or made-up pixels among the picture's own: their
// colours would be wrong, so a warning refuses the file like an error.
void JpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
  ++cinfo->err->num_warnings;
  if (failure->warning == 0)
    failure->warning = cinfo->err->msg_code == 0 ? -1 : cinfo->err->msg_code;
}

std::string JpegWarningReason(int code) {
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
    return "файл обрезан или повреждён: данные картинки кончаются раньше, чем она сама";
  }
  return "файл повреждён: в данных картинки ошибки";
}

// The memory a file of several scans takes for the coefficients of all its blocks, which it
// must hold whole until the last scan is read, as the library reserves it.
uint64_t CoefficientBytes(const jpeg_decompress_struct& c) {
  uint64_t total = 0;
  for (int ci = 0; ci < c.num_components; ++ci) {
    const jpeg_component_info& comp = c.comp_info[ci];
    const auto roundUp = [](uint64_t v, uint64_t m) { return m ? (v + m - 1) / m * m : v; };
    total += roundUp(comp.width_in_blocks, static_cast<uint64_t>(comp.h_samp_factor)) *
             roundUp(comp.height_in_blocks, static_cast<uint64_t>(comp.v_samp_factor)) *
             sizeof(JBLOCK);
  }
  return total;
}

// As for DecodePng: nothing here that the long jump could skip has a destructor; the reasons
// are written into the caller's string only where no library call follows.
bool DecodeJpeg(FILE* f, uint64_t fileSize, PictureSample& s, size_t maxSamples,
                std::vector<uint8_t>& row, std::string& reason) {
  jpeg_decompress_struct cinfo;
  JpegFailure failure;
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JpegError;
  failure.manager.emit_message = JpegMessage;
  if (setjmp(failure.jump)) {
    const int code = failure.manager.msg_code;
    jpeg_destroy_decompress(&cinfo);
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) {
      reason =
          "картинке нужно больше памяти, чем ей можно дать (" + MegabytesText(kMaxJpegMemory) + ")";
    } else if (failure.warning != 0) {
      reason = JpegWarningReason(failure.warning);
    } else {
      reason = "файл повреждён или обрезан";
    }
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // The coefficients of a file of several scans beyond this are refused by the library;
  // the check below refuses them before it tries.
  cinfo.mem->max_memory_to_use = static_cast<long>(kMaxJpegMemory);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  const auto refused = [&](std::string why) {
    jpeg_destroy_decompress(&cinfo);
    reason = std::move(why);
    return false;
  };
  if (failure.warning != 0) return refused(JpegWarningReason(failure.warning));
  const double points = static_cast<double>(cinfo.image_width) * cinfo.image_height;
  if (points > kMaxPicturePoints) {
    return refused(TooManyPoints(cinfo.image_width, cinfo.image_height));
  }
  if (jpeg_has_multiple_scans(&cinfo)) {
    const uint64_t need = CoefficientBytes(cinfo);
    if (need > kMaxJpegMemory) {
      return refused("картинка слишком велика: " + SizeText(cinfo.image_width, cinfo.image_height) +
                     " точек в прогрессивном JPEG, который читается только целиком, заняли бы " +
                     MegabytesText(need) + " памяти, а картинке можно дать не больше " +
                     MegabytesText(kMaxJpegMemory));
    }
    // Every block of a Huffman-coded file takes a bit at least in its first scan, so a file
    // far too short for the blocks it declares cannot be whole: refused before the library
    // takes their memory (a few hundred bytes could otherwise cost the 256 MB).
    const uint64_t blocks = need / sizeof(JBLOCK);
    if (!cinfo.arith_code && fileSize * 8 * 2 < blocks) {
      return refused("файл обрезан или повреждён: для картинки " +
                     SizeText(cinfo.image_width, cinfo.image_height) +
                     " точек в нём слишком мало данных");
    }
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // Decoding at a fraction of the size is far quicker, and the grid needs no more.
  unsigned denominator = 1;
  while (denominator < 8 && points / (4.0 * denominator * denominator) >= maxSamples) {
    denominator *= 2;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = denominator;
  jpeg_start_decompress(&cinfo);
  // A file of several scans is read whole by now: a warning, or a colour whose first scan
  // never came (a progressive file cut between scans and closed again), shows here.
  if (failure.warning != 0) return refused(JpegWarningReason(failure.warning));
  if (cinfo.progressive_mode && cinfo.coef_bits != nullptr) {
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
      if (cinfo.coef_bits[ci][0] < 0) return refused(JpegWarningReason(JWRN_JPEG_EOF));
    }
  }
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
    // No need to decode the rest of a file already known to be bad.
    if (failure.warning != 0) return refused(JpegWarningReason(failure.warning));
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
  if (failure.warning != 0) return refused(JpegWarningReason(failure.warning));
  jpeg_destroy_decompress(&cinfo);
  return true;
}

PictureSample Sample(FILE* f, uint64_t fileSize, const std::string& name, size_t maxSamples) {
  PictureSample s;
  const auto fail = [&](const std::string& reason) {
    PictureSample out;
    out.problem = Problem{Problem::Kind::Invalid, 0,
                          "Не удалось прочесть картинку " + name + ": " + reason + "."};
    return out;
  };
  maxSamples = std::max<size_t>(1, maxSamples);
  uint8_t head[8] = {};
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::rewind(f);
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> row, kept;
  std::string reason;
  bool ok;
  if (got == 8 && std::memcmp(head, kPng, 8) == 0) {
    ok = DecodePng(f, s, maxSamples, row, kept, reason);
  } else if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    ok = DecodeJpeg(f, fileSize, s, maxSamples, row, reason);
  } else {
    return fail("это не картинка PNG или JPEG");
  }
  if (!ok) return fail(reason);
  if (s.colours.empty()) return fail("в картинке нет непрозрачных точек");
  return s;
}

}  // namespace

PictureSample SamplePicture(const std::string& path, size_t maxSamples) {
  const InputFile in = OpenInputFile(path);
  if (!in.file) {
    PictureSample out;
    out.problem = Problem{ReadProblemKind(in.outcome, in.error), in.error,
                          "Не удалось прочесть картинку " + path + ": " +
                              ReadProblem(in.outcome, in.error, in.mode, 0) + "."};
    return out;
  }
  return Sample(in.file.get(), in.size, path, maxSamples);
}

PictureSample SamplePictureBytes(std::string_view bytes, const std::string& name,
                                 size_t maxSamples) {
  // fmemopen refuses an empty buffer; one byte short of a signature reads the same.
  static char none = 0;
  std::unique_ptr<FILE, FileCloser> f(
      bytes.empty() ? ::fmemopen(&none, 1, "rb")
                    : ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
  if (!f) {
    const int err = errno;
    PictureSample out;
    out.problem = Problem{Problem::Kind::Unreadable, err,
                          "Не удалось прочесть картинку " + name + ": " + SystemReason(err) + "."};
    return out;
  }
  return Sample(f.get(), bytes.size(), name, maxSamples);
}

}  // namespace tess
