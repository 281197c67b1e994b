// The files print shops and looms take: an indexed TIFF (LZW, with its resolution), an
// indexed 8-bit BMP for loom and carpet software (one pixel one knot), and one-bit
// pictures for separations (one file a colour, PNG or TIFF). Each is written as a whole to an
// open stream, row by row from a source of rows, so that the caller decides where the bytes
// go (an AtomicFile) and no picture is copied whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "model/tables.h"

namespace tess {

// Fills `samples` with row `y` (rows top to bottom): a byte a pixel, its palette index, or
// for a one-bit picture 1 where the colour is and 0 where it is not.
using RowSource = std::function<void(int y, uint8_t* samples)>;

struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<Colour> palette;  // 1 to 256 colours; ignored by a one-bit picture
  RowSource rows;
};

// An indexed TIFF, LZW-compressed, with the fewest bits a pixel (1, 2, 4 or 8) that hold the
// palette: the format's colour map has 2^bits entries, the palette's colours first and black
// after them. dpi above 0 goes into XResolution and YResolution (inches). Returns 0 or an
// errno (EINVAL for a size or palette the format cannot take, EIO where libtiff failed).
int WriteIndexedTiff(FILE* out, const IndexedPicture& picture, double dpi);

// A one-bit TIFF of a separation: 1 is ink, black on white (MinIsWhite), CCITT group 4 as
// image setters take it, with the resolution.
int WriteBilevelTiff(FILE* out, const IndexedPicture& picture, double dpi);

// A one-bit PNG of a separation: palette white, black; 1 is ink (black).
int WriteBilevelPng(FILE* out, const IndexedPicture& picture, double dpi, int threads);

// An uncompressed 8-bit indexed BMP (BITMAPINFOHEADER) whose colour table has exactly the
// palette's entries (biClrUsed), a pixel a knot; `knotsPerCm` above 0 goes into the
// resolution as pixels a metre (100 times as many). Returns 0 or an errno (EFBIG past the
// format's 4 GB, EINVAL for a size or palette it cannot take).
int WriteIndexedBmp(FILE* out, const IndexedPicture& picture, double knotsPerCm);

}  // namespace tess
