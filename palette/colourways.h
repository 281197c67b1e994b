// Colourways: one design in 2 to 8 palettes, shown and delivered as one set with a name.
//
// Balanced colourways are made from a palette by moving each slot's hue and chroma while its
// lightness (OKLab L) stays, so that the lightness steps between slots, which carry the
// design's drawing, stay too:
//  - towards a hue: every hue is turned by the angle from the palette's own main hue (the
//    mean hue weighted by chroma) to the target, and then drawn by `strength` (0 to 1) the
//    rest of the way to the target itself; a palette without colour (all greys) is given a
//    chroma of 0.1 × strength at the target hue;
//  - towards a photograph's colours: the slots ordered by lightness take the a and b of the
//    photograph's 16 colours ordered by lightness, blended by `strength`;
//  - into a colour library: each slot becomes the library colour nearest it in lightness (CIE
//    L* within 2 of the nearest the library has), of those the nearest by CIEDE2000, which is
//    reported with it.
// A colour outside sRGB loses chroma at its lightness and hue until it fits, so that L is
// kept up to the rounding of the channels to 8 bits (under 0.004 of OKLab's 0..1). Every
// choice goes by slot or library order: the same input always gives the same colours.
//
// The set lives beside the settings file in NAME.colourways, never in the settings file:
// UTF-8 lines, a version line first, then the set's name and one line a colourway, its name
// and its 16 colours as hex.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/tables.h"
#include "palette/colour_library.h"

namespace tess {

inline constexpr int kMinColourways = 2;
inline constexpr int kMaxColourways = 8;

using Sixteen = std::array<Colour, kStoredColours>;

struct Colourway {
  std::string name;  // UTF-8: the palette's name
  Sixteen colours{};
  bool operator==(const Colourway&) const = default;
};

struct ColourwaySet {
  std::string name;  // UTF-8
  std::vector<Colourway> ways;
  bool operator==(const ColourwaySet&) const = default;
};

// The palette's main hue in degrees 0..360: the chroma-weighted mean of its slots' OKLab
// hues; 0 for a palette of greys.
double MainHue(const Sixteen& colours);

// The colour nearest (L, a, b) of OKLab in sRGB at the same L and hue: its chroma reduced
// until it fits. L is clamped to 0..1.
Colour InGamut(double L, double a, double b);

Sixteen TowardsHue(const Sixteen& colours, double hueDegrees, double strength);
Sixteen TowardsColours(const Sixteen& colours, const Sixteen& photograph, double strength);

struct LibraryColourway {
  Sixteen colours{};
  std::array<LibraryMatch, kStoredColours> matches{};  // each slot's library colour and ΔE
};
// An empty library leaves the colours as they are, with no matches (index -1).
LibraryColourway IntoLibrary(const Sixteen& colours, const ColourLibrary& library);

// n target hues (n clamped to 2..8) evenly round the circle, the first the palette's main hue
// turned by `offsetDegrees`.
std::vector<double> HueSteps(const Sixteen& colours, int n, double offsetDegrees);

// The version of the file's layout this program writes and reads.
inline constexpr int kColourwaysFormat = 1;

struct ColourwayLineProblem {
  int line = 0;      // from 1
  std::string text;  // Russian
};

struct ColourwaysRead {
  ColourwaySet set;
  bool missing = false;     // no file
  bool unreadable = false;  // there, but not read (a folder, no rights, too large)
  std::string reason;
  std::vector<ColourwayLineProblem> problems;
};

std::string FormatColourways(const ColourwaySet& set);
// A bad line costs only itself; colourways past the eighth are passed over and reported.
ColourwaysRead ParseColourways(std::string_view text);

// NAME.colourways beside the settings file NAME.ini (or beside a settings file of any name).
std::string ColourwaysPath(const std::string& settingsPath);
ColourwaysRead ReadColourways(const std::string& path);
// Written whole or not at all (see AtomicFile). Returns 0 or an errno (or an answer of
// AtomicFile::Open), with its reason in `reason`.
int WriteColourways(const std::string& path, const ColourwaySet& set,
                    std::string* reason = nullptr);

}  // namespace tess
