// Palettes in and out of the graphics editors' own files: GIMP palettes (.gpl, read by
// GIMP, Inkscape, Krita and most editors) and Adobe Swatch Exchange (.ase). A palette read
// from a file may hold any number of colours; it is brought to the program's 16 by
// blending neighbouring colours in OKLab (BlendSixteen): slot k takes the point k / 15 of
// the way along the file's colours in their order, so 16 colours come in unchanged.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/problem.h"
#include "model/tables.h"

namespace tess {

struct NamedPalette {
  std::string name;  // UTF-8; empty when the file gives none
  std::vector<Colour> colours;
  // The colours' own names where the file gives them (a name a colour, in the colours'
  // order), for colour libraries; the palette table keeps none.
  std::vector<std::string> colourNames = {};
};

enum class PaletteFormat { Gpl, Ase };

// A file holds this many bytes at most, and a palette this many colours.
inline constexpr size_t kMaxPaletteFileBytes = 16u << 20;
inline constexpr size_t kMaxPaletteColours = 65536;

struct PaletteFileResult : Outcome {
  std::vector<NamedPalette> palettes;
};

// A GIMP palette named `name`. One palette is written as itself; several follow each
// other in rows of 16 (a palette a row in the editors' grids), each colour named after its
// palette and slot.
std::string FormatGpl(const std::string& name, const std::vector<NamedPalette>& palettes);
// Adobe Swatch Exchange: every palette a named group of its colours.
std::string FormatAse(const std::vector<NamedPalette>& palettes);

// A GIMP palette is one palette; the colours' own names go into colourNames.
PaletteFileResult ParseGpl(std::string_view bytes);
// Every group of a swatch file becomes a palette, and the colours outside groups one more
// (without a name). RGB, CMYK, Lab and grey colours are taken.
PaletteFileResult ParseAse(std::string_view bytes);

// Reads a palette file of either kind, known by its content. Palettes without a name are
// named after the file.
PaletteFileResult ReadPaletteFile(const std::string& path);
// Writes the palettes to path atomically (see AtomicFile) in that format; `name` is the
// GIMP palette's name.
std::optional<Problem> WritePaletteFile(const std::string& path, PaletteFormat format,
                                        const std::string& name,
                                        const std::vector<NamedPalette>& palettes);

// The palette of the table as a file's palette: its 16 stored colours.
NamedPalette PaletteOf(const PaletteTable& palettes, int16_t p);

// A name the palette table can take (see NameFault): the characters of `wanted` that code
// page 1251 holds, without double quotes and control characters, spaces run together, at
// most 64 characters; when nothing is left, `fallback` the same way, then "Палитра".
std::string UsablePaletteName(std::string_view wanted, std::string_view fallback = {});

// What a file's palette loses on its way into the table, a sentence each, or empty: more than
// 16 colours blended into 16, and a name the table could not take whole (see
// UsablePaletteName, which gave it `tableName` from p.name, else from `fallback`).
std::string PaletteLosses(const NamedPalette& p, std::string_view fallback,
                          const std::string& tableName);

}  // namespace tess
