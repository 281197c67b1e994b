// Writing an RGB picture as PNG or binary PPM.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/problem.h"

namespace tess {

// Whether a file name ends in `ending`, which is given in lower case, in any case of its own:
// "A.PPM" names a PPM picture as well as "a.ppm" does.
bool EndsWithNoCase(const std::string& name, const char* ending);

// Writes rgb (3 bytes per pixel, rows top to bottom); the format follows the name's
// ending (".ppm" for binary PPM, otherwise PNG). The problem's text begins with the path.
//
// The picture is written to a new file beside the target and renamed over it only when
// complete, so a write that fails part way leaves a picture already there unchanged and no
// partial file. A symbolic link is written through (it stays a link); anything but a regular
// file in the target's place is refused. A replaced picture's permissions are kept.
std::optional<Problem> WriteImage(const std::string& path, int width, int height,
                                  const std::vector<uint8_t>& rgb);

}  // namespace tess
