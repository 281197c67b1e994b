/*
 * Writes pictures of palette indices or of two colours to an already open stream as TIFF, PNG or
 * BMP, and returns 0 or an errno. Pixels are pulled through the picture's rows callback, one row a
 * call and one byte a sample, so a picture need not exist whole in memory. TIFF is built complete
 * in a memory buffer and copied out at the end, PNG goes in bands through PngEncoder, and BMP is
 * written row by row from the bottom up. The stream is left open for the caller.
 */
#include "image/print_formats.h"

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "image/png_encoder.h"

namespace tess {

namespace {

// libtiff writes into memory (it seeks back to finish its directory), and the bytes then go
// to the stream whole.
struct Memory {
  std::string bytes;
  // May lie past the end of bytes after a seek: a read there gives 0 bytes, a write first fills
  // the gap with zeros.
  size_t at = 0;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<Memory*>(h);
  // The position is compared with the size first because the unsigned subtraction would wrap if it
  // lay past the end.
  const size_t count = m->at >= m->bytes.size()
                           ? 0
                           : std::min(static_cast<size_t>(n), m->bytes.size() - m->at);
  std::memcpy(buf, m->bytes.data() + m->at, count);
  m->at += count;
  return static_cast<tmsize_t>(count);
}
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<Memory*>(h);
  const size_t count = static_cast<size_t>(n);
  // Grows only when the write passes the end, so going back to patch earlier bytes keeps what
  // follows them. With 8 bytes held, 4 bytes written at 10 make 14, and bytes 8 and 9 are zero.
  if (m->bytes.size() < m->at + count) m->bytes.resize(m->at + count);
  std::memcpy(m->bytes.data() + m->at, buf, count);
  m->at += count;
  return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<Memory*>(h);
  const auto base = whence == SEEK_CUR ? static_cast<int64_t>(m->at)
                    : whence == SEEK_END ? static_cast<int64_t>(m->bytes.size())
                                         : 0;
  // toff_t is unsigned in libtiff, so a step backwards arrives as a huge number; the cast makes it
  // negative again.
  const int64_t to = base + static_cast<int64_t>(off);
  if (to < 0) return static_cast<toff_t>(-1);
  m->at = static_cast<size_t>(to);
  return static_cast<toff_t>(to);
}
// Nothing to release: the Memory belongs to WriteTiff, which still reads its bytes after
// TIFFClose.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<Memory*>(h)->bytes.size(); }
// 0 tells libtiff that mapping is not available, so it uses the read and seek callbacks.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

int PutBytes(FILE* out, const void* data, size_t size) {
  // Cleared so that an error left by an earlier call is not reported as this one's.
  errno = 0;
  if (size && std::fwrite(data, 1, size, out) != size) return errno ? errno : EIO;
  return 0;
}

// Packs a row of one-byte samples into `bits` bits each, the first in the highest bits.
void Pack(const uint8_t* samples, int width, int bits, uint8_t* packed) {
  if (bits == 8) {
    std::memcpy(packed, samples, static_cast<size_t>(width));
    return;
  }
  const size_t bytes = (static_cast<size_t>(width) * bits + 7) / 8;
  // The samples are ORed in below, so the previous row's bits must go first.
  std::memset(packed, 0, bytes);
  const int perByte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  for (int x = 0; x < width; ++x) {
    // At 2 bits, sample 5 is the second of byte 1: the shift is 8 - 2 * 2 = 4, which puts it in
    // bits 5 and 4.
    const int shift = 8 - bits * (x % perByte + 1);
    packed[x / perByte] |= static_cast<uint8_t>((samples[x] & mask) << shift);
  }
}

bool SizeFits(const IndexedPicture& p) {
  return p.width >= 1 && p.height >= 1 && p.rows;
}

// For a bilevel picture the palette is neither checked nor used: sample 0 is white and 1 is black.
// Otherwise the palette's size picks the smallest depth that holds it, so 5 colours take 4 bits.
int WriteTiff(FILE* out, const IndexedPicture& p, double dpi, bool bilevel) {
  if (!SizeFits(p) || (!bilevel && (p.palette.empty() || p.palette.size() > 256))) return EINVAL;
  const int bits = bilevel                  ? 1
                   : p.palette.size() <= 2  ? 1
                   : p.palette.size() <= 4  ? 2
                   : p.palette.size() <= 16 ? 4
                                            : 8;
  Memory memory;
  // "w8" would be BigTIFF; past 4 GB libtiff refuses, which is told as a failure.
  TIFF* tif = TIFFClientOpen("picture", "w", &memory, MemRead, MemWrite, MemSeek, MemClose,
                             MemSize, MemMap, MemUnmap);
  if (!tif) return EIO;
  bool good = true;
  // Remembers a failure without leaving early, so that TIFFClose below is reached on every path.
  const auto set = [&](bool ok) { good = good && ok; };
  set(TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(p.width)));
  set(TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(p.height)));
  set(TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits)));
  set(TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(1)));
  set(TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG));
  set(TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT));
  if (bilevel) {
    set(TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE));
    set(TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4));
    set(TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(p.height)));
  } else {
    set(TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE));
    set(TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW));
    // Strips of about 64 KB of samples.
    const size_t rowBytes = (static_cast<size_t>(p.width) * bits + 7) / 8;
    // A row longer than 65536 bytes would give 0 rows a strip, hence the lower bound of 1. A width
    // of 1000 at 4 bits is 500 bytes a row, so 131 rows.
    const auto rows = static_cast<uint32_t>(std::clamp<size_t>(65536 / rowBytes, 1, p.height));
    set(TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows));
    // The colour map must have an entry for every value of the depth, not just for the colours in
    // use: 5 colours at 4 bits give 16 entries, the last 11 black.
    const size_t entries = size_t{1} << bits;
    std::vector<uint16_t> red(entries, 0), green(entries, 0), blue(entries, 0);
    for (size_t k = 0; k < p.palette.size(); ++k) {
      // TIFF colour maps are 16 bits a channel; 257 stretches 0..255 exactly over 0..65535.
      red[k] = static_cast<uint16_t>(Red(p.palette[k]) * 257);
      green[k] = static_cast<uint16_t>(Green(p.palette[k]) * 257);
      blue[k] = static_cast<uint16_t>(Blue(p.palette[k]) * 257);
    }
    set(TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data()));
  }
  if (dpi > 0) {
    set(TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(dpi)));
    set(TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(dpi)));
    set(TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH));
  }
  set(TIFFSetField(tif, TIFFTAG_SOFTWARE, "Tessora"));
  std::vector<uint8_t> samples(static_cast<size_t>(p.width));
  std::vector<uint8_t> packed((static_cast<size_t>(p.width) * bits + 7) / 8 + 1);
  for (int y = 0; good && y < p.height; ++y) {
    p.rows(y, samples.data());
    Pack(samples.data(), p.width, bits, packed.data());
    good = TIFFWriteScanline(tif, packed.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  // Written explicitly because TIFFClose returns nothing that would tell of a failure.
  if (good) good = TIFFWriteDirectory(tif) == 1;
  TIFFClose(tif);
  // Up to here nothing has reached out, so a failed encoding leaves the stream untouched.
  if (!good) return EIO;
  return PutBytes(out, memory.bytes.data(), memory.bytes.size());
}

// Lowest byte first: 0x0102 in 2 bytes becomes 02 01.
void PutLe(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

int WriteIndexedTiff(FILE* out, const IndexedPicture& picture, double dpi) {
  return WriteTiff(out, picture, dpi, false);
}

int WriteBilevelTiff(FILE* out, const IndexedPicture& picture, double dpi) {
  return WriteTiff(out, picture, dpi, true);
}

int WriteBilevelPng(FILE* out, const IndexedPicture& picture, double dpi, int threads) {
  if (!SizeFits(picture)) return EINVAL;
  PngHeader h;
  h.width = picture.width;
  h.height = picture.height;
  h.indexed = true;
  h.bitDepth = 1;
  // Index 0 is white and 1 black, as in the bilevel TIFF, so the same rows callback suits both;
  // the picture's own palette is not used.
  h.palette = {RGB(255, 255, 255), RGB(0, 0, 0)};
  // PngHeader holds whole dots per inch: 300.4 becomes 300, and anything that rounds to 0 leaves
  // the pHYs chunk out.
  h.dpi = static_cast<int>(std::lround(dpi));
  PngEncoder png(out, h, threads);
  if (int e = png.Begin()) return e;
  // Rows go to the encoder in bands, so that its threads have chunks to share.
  const int band = std::max(1, static_cast<int>(PngEncoder::kChunkBytes * 4 / picture.width));
  std::vector<uint8_t> samples;
  for (int y = 0; y < picture.height; y += band) {
    const int rows = std::min(band, picture.height - y);
    // The buffer can be refilled for each band, since AddRows has compressed or copied the rows
    // when it returns.
    samples.resize(static_cast<size_t>(rows) * picture.width);
    for (int j = 0; j < rows; ++j) {
      picture.rows(y + j, &samples[static_cast<size_t>(j) * picture.width]);
    }
    if (int e = png.AddRows(samples.data(), rows)) return e;
  }
  return png.Finish();
}

int WriteIndexedBmp(FILE* out, const IndexedPicture& picture, double knotsPerCm) {
  const IndexedPicture& p = picture;
  if (!SizeFits(p) || p.palette.empty() || p.palette.size() > 256) return EINVAL;
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 8.
  const uint64_t stride = (static_cast<uint64_t>(p.width) + 3) / 4 * 4;
  const uint64_t offset = 14 + 40 + 4 * p.palette.size();
  const uint64_t size = offset + stride * static_cast<uint64_t>(p.height);
  // The sizes are computed in 64 bits so that this test sees the true value before it is narrowed
  // to the header's 32-bit fields, and before any byte is written.
  if (size > 0xFFFFFFFFu || p.width > 0x7FFFFFFF || p.height > 0x7FFFFFFF) return EFBIG;
  const auto perMetre =
      knotsPerCm > 0 ? static_cast<uint32_t>(std::lround(knotsPerCm * 100)) : uint32_t{0};
  std::string head = "BM";
  PutLe(head, static_cast<uint32_t>(size), 4);
  PutLe(head, 0, 4);  // reserved
  PutLe(head, static_cast<uint32_t>(offset), 4);
  PutLe(head, 40, 4);
  PutLe(head, static_cast<uint32_t>(p.width), 4);
  PutLe(head, static_cast<uint32_t>(p.height), 4);  // positive: rows bottom up
  PutLe(head, 1, 2);                                // planes
  PutLe(head, 8, 2);                                // bits a pixel
  PutLe(head, 0, 4);                                // BI_RGB: not compressed
  PutLe(head, static_cast<uint32_t>(stride * p.height), 4);
  PutLe(head, perMetre, 4);
  PutLe(head, perMetre, 4);
  PutLe(head, static_cast<uint32_t>(p.palette.size()), 4);  // colours in the table
  PutLe(head, static_cast<uint32_t>(p.palette.size()), 4);  // all of them matter
  // Four bytes a colour, blue first and a zero last, which is what offset counted on.
  for (const Colour c : p.palette) {
    head += static_cast<char>(Blue(c));
    head += static_cast<char>(Green(c));
    head += static_cast<char>(Red(c));
    head += '\0';
  }
  if (int e = PutBytes(out, head.data(), head.size())) return e;
  // The bytes past the width start as zero and serve as the row's padding.
  std::vector<uint8_t> row(stride, 0);
  // The last row is asked for first, so the callback must not rely on rows being requested in
  // ascending order.
  for (int y = p.height - 1; y >= 0; --y) {
    p.rows(y, row.data());
    if (int e = PutBytes(out, row.data(), row.size())) return e;
  }
  return 0;
}

}  // namespace tess
