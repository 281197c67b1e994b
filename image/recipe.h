// The recipe of a painted picture: everything needed to paint it again, kept in the PNG
// as an international text chunk (iTXt) with the keyword "tessora-recipe". Its text is
// UTF-8, one "key=value" line per field, in this order:
//
//   format=1              the version of this layout
//   edition=TESS0707      the edition whose formula library painted it
//   formula=36            the pattern's number, which is its formula's number (0 to 150)
//   pattern=...           the pattern's name
//   M=3.3                 the X/Y scale, the shortest text that reads back as the same float;
//                         greater than 0, as the window's scale buttons keep it
//   Mz=4                  the colour scale, likewise
//   Up=2                  the colour shift
//   range=0               the colour-range mode (0, 1 or 2)
//   palette=...           the palette's name
//   colours=#RRGGBB ...   the palette's 16 colours, slot 0 first, separated by spaces
//   size=1920x1080        the painted picture in pixels, before any repeat
//   repeat=none           none, or mirror: the picture with its mirror images, twice the size;
//                         straight, half-drop or half-brick: the picture is a true tile of
//                         the pattern's plane that repeats in that way; p4m, p3m1 or p6m:
//                         the picture folded by the kaleidoscope's reflections into a tile
//                         that repeats straight
//   tile=1890x1890        only with the true tiles and the kaleidoscopes: the tile in pixels
//                         (a true tile's is its size; a kaleidoscope's follows from the size)
//   T2=0                  the working variable T2 as the painting started
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/problem.h"
#include "model/tables.h"

namespace tess {

inline constexpr char kRecipeKeyword[] = "tessora-recipe";
inline constexpr int kRecipeFormat = 1;
// A recipe's text may hold this many bytes; one of ours holds a few hundred.
inline constexpr size_t kMaxRecipeBytes = 16 * 1024;
// A name in a recipe may hold this many bytes.
inline constexpr size_t kMaxRecipeNameBytes = 1024;

enum class Repeat {
  None,       // the picture as painted
  Mirror,     // 2W x 2H: the picture, its mirror image to the right, and both mirrored below
  Straight,   // the picture is a true tile: neighbours side by side
  HalfDrop,   // a true tile whose neighbours to either side are half a tile lower or higher
  HalfBrick,  // a true tile whose neighbours above and below are half a tile to one side
  P4m,        // the square kaleidoscope: a square picture folded into a tile twice its size
  P3m1,       // the hexagonal kaleidoscopes, as a tile of sides 1 : √3
  P6m
};

// The recipe's name of a repeat ("none", "mirror", "half-drop", ...), and the repeat of a
// name; false for an unknown one.
const char* RepeatName(Repeat repeat);
bool RepeatOfName(std::string_view name, Repeat& repeat);
// A true tile: straight, half-drop or half-brick.
bool IsTrueTile(Repeat repeat);
// The tile in pixels the repeat makes of a painted picture of width x height; 0 x 0 where
// it cannot be folded so (p4m of a picture that is not square).
void TileOf(Repeat repeat, int width, int height, int& tileWidth, int& tileHeight);

struct Recipe {
  std::string edition;  // TESS0707, TESS0705 or Tessora
  int16_t formula = 0;
  std::string pattern;  // UTF-8
  float M = 1, Mz = 1;
  int16_t Up = 0;
  int16_t range = 0;
  std::string palette;  // UTF-8
  std::array<Colour, kStoredColours> colours{};
  int width = 0, height = 0;
  Repeat repeat = Repeat::None;
  // The tile in pixels, for the repeats that name it; 0 otherwise.
  int tileWidth = 0, tileHeight = 0;
  float T2 = 0;

  bool operator==(const Recipe&) const = default;
};

// The recipe's text, as above, lines ending in a line feed.
std::string FormatRecipe(const Recipe& recipe);

struct RecipeResult : Outcome {
  Recipe recipe;
  int dpi = 0;  // the picture's resolution from its pHYs chunk; 0 when it has none
};

// Reads a recipe's text. Every field must be there once, with a value in its range (the
// tile only with the repeats that name it, and agreeing with the size); any other text is
// refused with a Russian sentence that says what is wrong.
RecipeResult ParseRecipe(std::string_view text);

// Reads the recipe of a PNG file, walking its chunks without decoding the picture, so that
// any file, however large or damaged, costs little memory and time. A file that is no PNG,
// is cut short, holds no recipe or two, or a recipe too large or damaged is refused.
RecipeResult ReadRecipeFromPng(const std::string& path);
// The same from the file's bytes; name is used only in error texts.
RecipeResult ReadRecipeFromPngBytes(std::string_view bytes, const std::string& name);

// The palette of the table with exactly these 16 colours, or -1.
int FindPalette(const PaletteTable& palettes, const std::array<Colour, kStoredColours>& colours);

}  // namespace tess
