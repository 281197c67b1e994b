// A PNG decoded by libpng, not by the program: its header, its pixels as RGB, and its text
// chunks, so that tests check the files the program writes against another reader.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tess::testing {

struct DecodedPng {
  bool ok = false;
  int width = 0, height = 0, bitDepth = 0, colourType = 0, paletteSize = 0;
  int dpi = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel
  std::vector<uint32_t> palette;  // the PLTE entries, red in the lowest byte
  std::map<std::string, std::string> texts;
};

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// libpng leaves with a long jump on a damaged file: everything it may leave behind lives
// on the heap, so that no local object is changed between setjmp and the jump.
inline DecodedPng DecodePng(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  struct Work {
    DecodedPng d;
    std::vector<png_bytep> rows;
  };
  const auto w = std::make_unique<Work>();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return {};
  }
  DecodedPng& d = w->d;
  png_init_io(png, f);
  png_read_info(png, info);
  d.width = static_cast<int>(png_get_image_width(png, info));
  d.height = static_cast<int>(png_get_image_height(png, info));
  d.bitDepth = png_get_bit_depth(png, info);
  d.colourType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  png_get_PLTE(png, info, &palette, &d.paletteSize);
  for (int k = 0; k < d.paletteSize; ++k) {
    d.palette.push_back(palette[k].red | uint32_t{palette[k].green} << 8 |
                        uint32_t{palette[k].blue} << 16);
  }
  png_uint_32 xres = 0, yres = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &xres, &yres, &unit) && unit == PNG_RESOLUTION_METER) {
    d.dpi = static_cast<int>(xres * 0.0254 + 0.5);
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  d.rgb.resize(static_cast<size_t>(d.width) * d.height * 3);
  w->rows.resize(d.height);
  for (int y = 0; y < d.height; ++y) w->rows[y] = &d.rgb[static_cast<size_t>(y) * d.width * 3];
  png_read_image(png, w->rows.data());
  png_read_end(png, info);
  png_textp text = nullptr;
  const int n = png_get_text(png, info, &text, nullptr);
  for (int i = 0; i < n; ++i) {
    const size_t length = text[i].itxt_length ? text[i].itxt_length : text[i].text_length;
    d.texts[text[i].key] = std::string(text[i].text, length);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  d.ok = true;
  return std::move(d);
}

}  // namespace tess::testing
