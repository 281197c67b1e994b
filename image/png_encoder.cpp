#include "image/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <thread>
#include <unordered_map>

#include "store/atomic_file.h"

namespace tess {

namespace {

// zlib's default level: on painted pictures it makes files half the size of the fastest
// level, and spread over the threads its cost is a few per cent of the painting's.
constexpr int kLevel = 6;

void PutU32(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x >> 24));
  v.push_back(static_cast<uint8_t>(x >> 16));
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

// One row of samples as the PNG holds it: the filter byte (none: for a palette picture
// the filters that predict from neighbours only scramble the indices) and the samples
// packed most significant bits first.
void PackRow(const uint8_t* samples, int width, int bitDepth, bool indexed, uint8_t* out) {
  *out++ = 0;
  if (!indexed || bitDepth == 8) {
    std::copy_n(samples, indexed ? width : 3 * static_cast<size_t>(width), out);
    return;
  }
  const int perByte = 8 / bitDepth;
  const unsigned mask = (1u << bitDepth) - 1;
  for (int x = 0; x < width; x += perByte) {
    unsigned byte = 0;
    for (int k = 0; k < perByte; ++k) {
      byte <<= bitDepth;
      if (x + k < width) byte |= samples[x + k] & mask;
    }
    *out++ = static_cast<uint8_t>(byte);
  }
}

struct Chunk {
  const uint8_t* samples = nullptr;
  int rows = 0;
  bool final = false;
  std::vector<uint8_t> data;  // the compressed bytes
  uint32_t adler = 1;
  size_t rawSize = 0;
  bool failed = false;
};

}  // namespace

PngEncoder::PngEncoder(FILE* out, const PngHeader& header, int threads, WorkerPool* pool)
    : out_(out), h_(header), pool_(pool) {
  if (!pool_) {
    ownPool_ = std::make_unique<WorkerPool>(std::max(1, threads));
    pool_ = ownPool_.get();
  }
  const size_t width = static_cast<size_t>(std::max(0, h_.width));
  sampleBytes_ = h_.indexed ? width : 3 * width;
  rowBytes_ = h_.indexed ? (width * h_.bitDepth + 7) / 8 : 3 * width;
  chunkRows_ = static_cast<int>(std::max<size_t>(1, kChunkBytes / (rowBytes_ + 1)));
}

int PngEncoder::WriteChunk(const char type[4], const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFFu) return EFBIG;
  uint8_t head[8] = {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                     static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
  std::copy_n(type, 4, head + 4);
  uLong crc = crc32(0, head + 4, 4);
  if (size > 0) crc = crc32_z(crc, data, size);
  const uint8_t tail[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                           static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
  if (std::fwrite(head, 1, 8, out_) != 8 ||
      (size > 0 && std::fwrite(data, 1, size, out_) != size) ||
      std::fwrite(tail, 1, 4, out_) != 4) {
    return errno ? errno : EIO;
  }
  return 0;
}

int PngEncoder::Begin() {
  const bool depthOk =
      h_.indexed ? (h_.bitDepth == 1 || h_.bitDepth == 2 || h_.bitDepth == 4 || h_.bitDepth == 8)
                 : h_.bitDepth == 8;
  if (h_.width <= 0 || h_.height <= 0 || !depthOk ||
      (h_.indexed && (h_.palette.empty() || h_.palette.size() > (1u << h_.bitDepth)))) {
    return EINVAL;
  }
  errno = 0;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::fwrite(kSignature, 1, 8, out_) != 8) return errno ? errno : EIO;
  std::vector<uint8_t> ihdr;
  PutU32(ihdr, static_cast<uint32_t>(h_.width));
  PutU32(ihdr, static_cast<uint32_t>(h_.height));
  ihdr.push_back(static_cast<uint8_t>(h_.bitDepth));
  ihdr.push_back(h_.indexed ? 3 : 2);  // colour type: palette, or RGB
  ihdr.push_back(0);                   // deflate
  ihdr.push_back(0);                   // adaptive filtering
  ihdr.push_back(0);                   // not interlaced
  if (int e = WriteChunk("IHDR", ihdr.data(), ihdr.size())) return e;
  if (h_.indexed) {
    std::vector<uint8_t> plte;
    for (const Colour c : h_.palette) {
      plte.push_back(static_cast<uint8_t>(Red(c)));
      plte.push_back(static_cast<uint8_t>(Green(c)));
      plte.push_back(static_cast<uint8_t>(Blue(c)));
    }
    if (int e = WriteChunk("PLTE", plte.data(), plte.size())) return e;
  }
  if (h_.dpi > 0) {
    const uint32_t perMetre = static_cast<uint32_t>(std::lround(h_.dpi / 0.0254));
    std::vector<uint8_t> phys;
    PutU32(phys, perMetre);
    PutU32(phys, perMetre);
    phys.push_back(1);  // the unit is the metre
    if (int e = WriteChunk("pHYs", phys.data(), phys.size())) return e;
  }
  for (const auto& [keyword, text] : h_.texts) {
    // Keyword, no compression, no language tag, no translated keyword, then the text.
    std::vector<uint8_t> itxt(keyword.begin(), keyword.end());
    itxt.insert(itxt.end(), {0, 0, 0, 0, 0});
    itxt.insert(itxt.end(), text.begin(), text.end());
    if (int e = WriteChunk("iTXt", itxt.data(), itxt.size())) return e;
  }
  headerWritten_ = true;
  return 0;
}

int PngEncoder::AddRows(const uint8_t* samples, int count) {
  if (!headerWritten_ || count < 0 || count > h_.height - rowsAdded_) return EINVAL;
  rowsAdded_ += count;
  return Compress(samples, count, false);
}

int PngEncoder::Finish() {
  if (!headerWritten_ || rowsAdded_ != h_.height) return EINVAL;
  if (int e = Compress(nullptr, 0, true)) return e;
  return WriteChunk("IEND", nullptr, 0);
}

// Compresses every whole chunk of the rows waiting and the rows given (with `all`, the rest
// too) on the threads, each chunk on its own into deflate blocks that end on a byte
// boundary, so that the chunks follow each other as one zlib stream. Rows that make no
// whole chunk wait for the next call.
int PngEncoder::Compress(const uint8_t* samples, int count, bool all) {
  std::vector<Chunk> chunks;
  int row = rowsCompressed_;  // the first row of the next chunk
  const auto add = [&](const uint8_t* from, int rows) {
    Chunk c;
    c.samples = from;
    c.rows = rows;
    c.final = row + rows == h_.height;
    chunks.push_back(std::move(c));
    row += rows;
  };
  // The rows waiting from before, made up to a chunk from the rows given.
  if (!pending_.empty()) {
    const int waiting = static_cast<int>(pending_.size() / sampleBytes_);
    const int taken = std::min(count, chunkRows_ - waiting);
    pending_.insert(pending_.end(), samples, samples + static_cast<size_t>(taken) * sampleBytes_);
    samples += static_cast<size_t>(taken) * sampleBytes_;
    count -= taken;
    if (waiting + taken == chunkRows_ || all || row + waiting + taken == h_.height) {
      add(pending_.data(), waiting + taken);
    }
  }
  // The rows given, straight from the caller's memory.
  while (count >= chunkRows_ || (count > 0 && (all || row + count == h_.height))) {
    const int rows = std::min(count, chunkRows_);
    add(samples, rows);
    samples += static_cast<size_t>(rows) * sampleBytes_;
    count -= rows;
  }

  std::atomic<size_t> next{0};
  auto work = [&] {
    std::vector<uint8_t> raw;
    z_stream z{};
    bool ready = false;
    for (size_t k; (k = next.fetch_add(1)) < chunks.size();) {
      Chunk& c = chunks[k];
      raw.resize(static_cast<size_t>(c.rows) * (rowBytes_ + 1));
      for (int y = 0; y < c.rows; ++y) {
        PackRow(c.samples + static_cast<size_t>(y) * sampleBytes_, h_.width, h_.bitDepth,
                h_.indexed, &raw[static_cast<size_t>(y) * (rowBytes_ + 1)]);
      }
      c.rawSize = raw.size();
      c.adler = static_cast<uint32_t>(adler32_z(1, raw.data(), raw.size()));
      if (!ready) {
        ready = deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
      } else {
        deflateReset(&z);
      }
      if (!ready) {
        c.failed = true;
        continue;
      }
      c.data.resize(deflateBound(&z, raw.size()) + 16);
      z.next_in = raw.data();
      z.avail_in = static_cast<uInt>(raw.size());
      z.next_out = c.data.data();
      z.avail_out = static_cast<uInt>(c.data.size());
      const int status = deflate(&z, c.final ? Z_FINISH : Z_SYNC_FLUSH);
      if (status != (c.final ? Z_STREAM_END : Z_OK) || z.avail_in != 0) c.failed = true;
      c.data.resize(c.data.size() - z.avail_out);
    }
    if (ready) deflateEnd(&z);
  };
  if (chunks.size() == 1) {
    work();
  } else if (!chunks.empty()) {
    pool_->Run([&](int) { work(); });
  }

  for (Chunk& c : chunks) {
    if (c.failed) return ENOMEM;
    adler_ =
        static_cast<uint32_t>(adler32_combine(adler_, c.adler, static_cast<z_off_t>(c.rawSize)));
    if (!streamStarted_) {
      // The zlib header: deflate with a 32K window, the default level, no dictionary.
      c.data.insert(c.data.begin(), {0x78, 0x9C});
      streamStarted_ = true;
    }
    if (c.final) PutU32(c.data, adler_);
    errno = 0;
    if (int e = WriteChunk("IDAT", c.data.data(), c.data.size())) return e;
    rowsCompressed_ += c.rows;
  }
  if (!chunks.empty() && chunks.front().samples == pending_.data()) pending_.clear();
  // What makes no whole chunk waits.
  pending_.insert(pending_.end(), samples, samples + static_cast<size_t>(count) * sampleBytes_);
  return 0;
}

int EncodeRgbPng(FILE* out, int width, int height, const std::vector<uint8_t>& rgb, int dpi,
                 const std::vector<std::pair<std::string, std::string>>& texts, int threads) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return EINVAL;
  }
  PngHeader h;
  h.width = width;
  h.height = height;
  h.dpi = dpi;
  h.texts = texts;
  // Painted pictures have few colours: a palette holds them in a byte a pixel or less.
  std::unordered_map<Colour, uint8_t> index;
  std::vector<uint8_t> samples;
  samples.reserve(rgb.size() / 3);
  for (size_t p = 0; p < rgb.size(); p += 3) {
    const Colour c = RGB(rgb[p], rgb[p + 1], rgb[p + 2]);
    const auto [it, added] = index.try_emplace(c, static_cast<uint8_t>(index.size()));
    if (added) {
      if (index.size() > 256) break;
      h.palette.push_back(c);
    }
    samples.push_back(it->second);
  }
  h.indexed = index.size() <= 256;
  if (h.indexed) {
    const size_t n = h.palette.size();
    h.bitDepth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  } else {
    h.palette.clear();
    samples.clear();
  }
  PngEncoder png(out, h, threads);
  int e = png.Begin();
  if (!e) e = png.AddRows(h.indexed ? samples.data() : rgb.data(), height);
  if (!e) e = png.Finish();
  return e;
}

std::optional<Problem> WriteRgbPng(const std::string& path, int width, int height,
                                   const std::vector<uint8_t>& rgb, int dpi,
                                   const std::vector<std::pair<std::string, std::string>>& texts,
                                   int threads) {
  const auto fail = [&](Problem::Kind kind, int err, const std::string& why) {
    return Problem{kind, err > 0 ? err : 0,
                   "Не удалось записать картинку " + path + ": " + why + "."};
  };
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return fail(Problem::Kind::Invalid, 0, "точки картинки не сходятся с её размером");
  }
  AtomicFile file;
  int e = file.Open(path);
  if (!e) e = EncodeRgbPng(file.file(), width, height, rgb, dpi, texts, threads);
  if (!e) e = file.Commit();
  if (e) return fail(Problem::Kind::WriteFailed, e, file.Reason(e));
  return std::nullopt;
}

}  // namespace tess
