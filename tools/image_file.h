// Writing an RGB picture as PNG or binary PPM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tess {

// Writes rgb (3 bytes per pixel, rows top to bottom); the format follows the name's
// ending (".ppm" for binary PPM, otherwise PNG). Returns an error text, empty on success.
std::string WriteImage(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgb);

}  // namespace tess
