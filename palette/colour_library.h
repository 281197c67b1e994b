// Colour libraries: named colours a designer matches a palette to (a yarn maker's card, a
// printer's swatch book). Read from GIMP palettes (.gpl) and Adobe swatch files (.ase), with
// the colours' own names, and from CSV text: a line a colour, its name and either its sRGB
// hex ("#RRGGBB" or "RRGGBB") or its CIELAB (D65) L, a and b.
//
// CSV, as spreadsheets write it: fields separated by commas, or by semicolons where the first
// line has one outside quotes (then a number may also have a decimal comma); a field in
// double quotes may hold the separator, and "" inside stands for one quote. A first line
// that is no colour is a header and is skipped. Empty lines are skipped; a damaged line is
// skipped and told by its number, and the file is refused only when no colour is left.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/problem.h"
#include "model/tables.h"
#include "palette/colour_science.h"

namespace tess {

struct LibraryColour {
  std::string name;  // UTF-8
  Colour rgb = 0;    // as shown: the sRGB colour nearest the measured one
  CieLab lab;        // as measured; what colours are matched by
};

struct ColourLibrary {
  std::string name;  // the file's name without its folder and ending
  std::vector<LibraryColour> colours;
};

struct ColourLibraryResult : Outcome {
  ColourLibrary library;
  // The CSV lines skipped, a Russian sentence each naming the line by its number.
  std::vector<std::string> skipped;
};

// A library's colours from CSV text; `name` becomes the library's name.
ColourLibraryResult ParseColourCsv(std::string_view bytes, const std::string& name);

// Reads a library file: a GIMP palette or a swatch file (known by its content, every group
// of a swatch file together), otherwise CSV. A colour without a name is named by its hex.
ColourLibraryResult ReadColourLibrary(const std::string& path);

struct LibraryMatch {
  int index = -1;  // into the library's colours; -1 for an empty library
  double deltaE = 0;  // CIEDE2000 to it
};

// The library colour nearest a colour by CIEDE2000; of equally near ones the first.
LibraryMatch NearestColour(const ColourLibrary& library, const CieLab& lab);
// "Подобрать по библиотеке": each colour's nearest library colour, in the colours' order.
std::vector<LibraryMatch> MatchPalette(const ColourLibrary& library,
                                       const std::vector<Colour>& colours);

// "#RRGGBB".
std::string HexOf(Colour c);

}  // namespace tess
