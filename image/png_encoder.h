// PNG written as a stream of rows: the picture's rows are compressed in chunks on several
// threads at once and written as they come, so that a picture of any size needs the memory
// of a few bands of rows only. The chunks are cut at fixed rows, so the bytes of the file do
// not depend on the number of threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/problem.h"
#include "model/tables.h"
#include "render/workers.h"

namespace tess {

struct PngHeader {
  int width = 0, height = 0;  // 1 to 2^31 - 1 each
  // An indexed picture has a palette and 1, 2, 4 or 8 bits a pixel; otherwise the picture
  // is RGB with 8 bits a channel.
  bool indexed = true;
  int bitDepth = 8;
  std::vector<Colour> palette;  // at most 2^bitDepth colours
  int dpi = 0;                  // written as the pHYs chunk when above 0
  // International text chunks (iTXt), keyword and UTF-8 text, such as the picture's title
  // ("Title").
  std::vector<std::pair<std::string, std::string>> texts;
};

class PngEncoder {
 public:
  // out must stay open while the encoder works. The rows are compressed on the pool's
  // threads, or without one on `threads` threads of the encoder's own.
  PngEncoder(FILE* out, const PngHeader& header, int threads, WorkerPool* pool = nullptr);

  // Writes the signature and the chunks before the pixels. Returns 0 or an errno.
  int Begin();
  // Adds count rows of samples, each row `width` samples: one byte a pixel holding its
  // palette index for an indexed picture, three bytes (red, green, blue) for RGB. Returns 0
  // or an errno.
  int AddRows(const uint8_t* samples, int count);
  // Writes the rest once every row has been added. Returns 0, an errno, or EINVAL when
  // rows are missing.
  int Finish();

  // Raw bytes (filter byte and packed samples) a compressed chunk takes: large enough that
  // cutting the stream costs no compression worth speaking of, small enough that a screen's
  // picture still gives every thread a share.
  static constexpr size_t kChunkBytes = 128 * 1024;

 private:
  int Compress(const uint8_t* samples, int count, bool all);
  int WriteChunk(const char type[4], const uint8_t* data, size_t size);

  FILE* out_;
  PngHeader h_;
  std::unique_ptr<WorkerPool> ownPool_;
  WorkerPool* pool_;
  size_t sampleBytes_;  // bytes of one row of samples
  size_t rowBytes_;     // bytes of one packed row, without the filter byte
  int chunkRows_;
  int rowsAdded_ = 0, rowsCompressed_ = 0;
  std::vector<uint8_t> pending_;  // samples of rows that made no whole chunk yet
  uint32_t adler_ = 1;
  bool headerWritten_ = false, streamStarted_ = false;
};

// Encodes an RGB picture (3 bytes a pixel, rows top to bottom) into out: with a palette
// when it has at most 256 colours, which is what painted pictures have, otherwise as RGB.
// Returns 0 or an errno (EINVAL when the pixels do not match the size).
int EncodeRgbPng(FILE* out, int width, int height, const std::vector<uint8_t>& rgb, int dpi,
                 const std::vector<std::pair<std::string, std::string>>& texts, int threads);

// Writes an RGB picture (3 bytes a pixel, rows top to bottom) to path atomically (see
// AtomicFile): with a palette when it has at most 256 colours, which is what painted
// pictures have, otherwise as RGB. The problem's text names the file.
std::optional<Problem> WriteRgbPng(const std::string& path, int width, int height,
                                   const std::vector<uint8_t>& rgb, int dpi,
                                   const std::vector<std::pair<std::string, std::string>>& texts,
                                   int threads);

}  // namespace tess
