// Painting a pattern off the screen straight into a picture file of any size up to
// kMaxPicturePixels each way: band by band of rows, each band painted on all threads and
// compressed on all threads, so that memory stays bounded and the encoder waits for no
// single thread. Plain C++ for a worker thread: the caller's cancel flag stops it within a
// few hundred points, and the caller's progress callback is told how far it has come.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/recipe.h"
#include "model/problem.h"
#include "render/frame.h"

namespace tess {

enum class PictureFormat {
  Png,  // indexed, with its resolution, the pattern's name as its title and the recipe
  Ppm   // binary PPM: RGB, nothing else
};

struct ExportRequest {
  // What to paint, the size of the painted picture, the threads, T2, the cancel flag and
  // the progress callback (told the points painted so far and the points to paint).
  FrameRequest frame;
  Repeat repeat = Repeat::None;
  PictureFormat format = PictureFormat::Png;
  int dpi = 0;          // written as the PNG's pHYs chunk when above 0
  std::string edition;  // the edition for the recipe; empty: the PNG gets no recipe
  // Points kept in memory while it is not yet known whether slot 16 shows: more costs
  // memory, less makes a second painting likelier.
  size_t heldPoints = size_t{32} << 20;
  int rowsPerBand = 0;  // 0: the painter's choice
};

// Written, or a problem: Cancelled, or WriteFailed with a text naming the file.
struct ExportResult : Outcome {
  int bitDepth = 0;  // bits a pixel of the PNG written: 4, or 8 when slot 16 shows
};

// Paints and writes the picture to path, atomically (see AtomicFile): a failed or
// cancelled export leaves no file behind and a file of that name as it was.
//
// The PNG's palette holds the palette's 16 colours in slot order and, when any point has
// slot 16, its black as the 17th. With 16 entries a pixel takes 4 bits, with 17 it takes 8:
// whether slot 16 shows is known only once painted, so the first bands are kept in memory
// until it shows or they fill a few tens of megabytes; a picture in which it first shows
// beyond that is painted once more.
ExportResult ExportPicture(const std::string& path, const ExportRequest& request);

// Writes a picture taken from the screen (RGB, 3 bytes a pixel, rows top to bottom) to path
// atomically, as an indexed PNG whose palette reads as the painted pictures' do: `slots`' 16
// colours in slot order, then black (slot 16) as the 17th where a pixel is black and no
// slot before it is, or where other colours follow. A pixel of another colour (cells
// painted in other palettes, the background of a frame not painted to its end) takes the
// entries after those, in order of first appearance; beyond 256 colours in all the picture is
// written as RGB. Without `slots` (no palette to speak of) the palette is the colours used, in
// order of first appearance.
ExportResult ExportShown(const std::string& path, int width, int height,
                         const std::vector<uint8_t>& rgb, const Colour* slots, int dpi,
                         const std::vector<std::pair<std::string, std::string>>& texts,
                         int threads);

// The mirrored repeat of an RGB picture (3 bytes a pixel, rows top to bottom): 2W x 2H, the
// picture at the top left, its mirror image to the right, both mirrored below; as
// ExportPicture writes it, for a preview.
std::vector<uint8_t> MirroredRepeat(const std::vector<uint8_t>& rgb, int width, int height);

// The recipe of the picture the request paints: the pattern's and the palette's values and
// names from the request's tables.
Recipe RecipeOf(const FrameRequest& frame, std::string_view edition, Repeat repeat);

// Puts a recipe's values into tables for painting it again: pattern recipe.formula gets
// the name, M, Mz and Up, palette `palette` the name and colours (slot 16 black). A frame
// request on those tables with that pattern and palette, the recipe's range, size and T2
// paints the recipe's picture.
void ApplyRecipe(const Recipe& recipe, PatternTable& patterns, PaletteTable& palettes,
                 int16_t palette);

}  // namespace tess
