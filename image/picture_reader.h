// A picture's colours, read for their spread rather than their places: a PNG or JPEG of any
// kind decoded row by row, keeping the pixels of an even grid only, so that a large photo
// costs the memory of one row and the grid's pixels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/tables.h"

namespace tess {

// Pictures with more points than this are refused: decoding them would take too long.
inline constexpr double kMaxPicturePoints = 500e6;

struct PictureSample {
  bool ok = false;
  std::string error;  // in Russian, naming the file, when not ok
  int errorCode = 0;  // the errno of a failed read, 0 otherwise
  int width = 0, height = 0;
  // The opaque pixels of the grid, row by row; at most about maxSamples of them.
  std::vector<Colour> colours;
};

// Reads the picture at path, PNG or JPEG whatever its name says. Pixels more transparent
// than opaque are left out.
PictureSample SamplePicture(const std::string& path, size_t maxSamples = 65536);

}  // namespace tess
