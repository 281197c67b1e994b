// A picture's colours, read for their spread rather than their places: a PNG or JPEG of any
// kind decoded row by row, keeping the pixels of an even grid only, so that a large photo
// costs the memory of one row and the grid's pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/problem.h"
#include "model/tables.h"

namespace tess {

// Pictures with more points than this are refused: decoding them would take too long.
inline constexpr double kMaxPicturePoints = 500e6;
// What the JPEG library may take for one picture. A progressive JPEG (or any of several
// scans) is held whole in memory as the coefficients of its blocks, about 3 bytes a point
// in the usual colour subsampling, whatever size it is decoded at: one whose coefficients do
// not fit, or whose bytes are far too few for them, is refused before they are taken.
inline constexpr uint64_t kMaxJpegMemory = 256u << 20;

struct PictureSample : Outcome {
  int width = 0, height = 0;  // as decoded: a JPEG may be decoded at a fraction of its size
  // The opaque pixels of the grid, row by row; at most about maxSamples of them, and at least
  // one a row and column of the grid whatever the picture's shape.
  std::vector<Colour> colours;
};

// Reads the picture at path, PNG or JPEG whatever its name says. Pixels more transparent
// than opaque are left out. A file damaged or cut short is refused, also where the decoder
// could go on and fill in what is missing.
PictureSample SamplePicture(const std::string& path, size_t maxSamples = 65536);
// The same from the file's bytes; name is used only in error texts.
PictureSample SamplePictureBytes(std::string_view bytes, const std::string& name,
                                 size_t maxSamples = 65536);

}  // namespace tess
