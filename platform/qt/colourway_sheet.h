// The presentation sheet of a colourway set as a PDF, A4 or A3 upright: the set's name, then a
// block a colourway, its picture on the left and its 16 swatches on the right, each with its
// number, hex, CIELAB (D65) and, with a library, the nearest library colour and the CIEDE2000
// to it. A block that does not fit the page starts the next one.
#pragma once

#include <string>

#include "platform/services.h"

namespace tess::platform::qt {

// Written whole or not at all (see AtomicFile); safe from any thread once the application
// exists. Empty, or why it failed, in words that go on after a colon.
std::string WriteColourwaySheetPdf(const std::string& path, const ColourwaySheet& sheet);

}  // namespace tess::platform::qt
