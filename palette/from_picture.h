// A palette taken from a picture: its 16 most telling colours, found by clustering the
// picture's pixels in OKLab and ordered dark to light, so that neighbouring slots blend.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/problem.h"
#include "model/tables.h"

namespace tess {

// Sixteen colours summing up the pixels: the clusters of a cut by variance in OKLab refined
// by k-means, each the mean of its pixels, darkest first. The same pixels always give the same
// colours. Pixels of at most 16 distinct colours give those colours, ordered dark to light
// and blended up to 16 (BlendSixteen).
std::array<Colour, kStoredColours> SixteenColoursOf(const std::vector<Colour>& pixels);

struct PictureColours : Outcome {
  std::string name;  // the file's name without folder and ending, as a palette name
  std::array<Colour, kStoredColours> colours{};
};

// The 16 colours of a PNG or JPEG picture. A large picture is read on an even grid of
// about 65536 pixels, so the time it takes is mostly that of decoding the file.
PictureColours PaletteFromPicture(const std::string& path);

}  // namespace tess
