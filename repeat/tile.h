// Repeats a print shop or a mill takes as they are: a tile that, laid side by side, gives a
// fabric without a seam.
//
// A true tile is a part of the pattern's own plane holding a whole number of its units, so
// that the fabric is the pattern itself: straight (neighbours side by side), half-drop (each
// column of tiles lower than the one before by half a tile) or half-brick (each row of tiles
// shifted by half a tile). It is painted by the frame painter as a picture of its own, at a
// scale that makes its width and height exactly its periods.
//
// A folded repeat is seamless from any painted picture, by reflections: the mirror (pmm) of
// the picture and its mirror images; the square kaleidoscope p4m, a triangle of the picture
// reflected eight ways; and the hexagonal ones, p3m1 (an equilateral triangle reflected in
// its sides) and p6m (a triangle of 30, 60 and 90 degrees), delivered as a rectangle with
// sides in the ratio 1 : √3 that repeats straight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "repeat/lattice.h"

namespace tess {

enum class TileType {
  Smallest,  // the type with the smallest unit the lattice allows
  Straight,  // "прямой"
  HalfDrop,  // "со сдвигом по вертикали на половину"
  HalfBrick  // "со сдвигом по горизонтали на половину"
};

const char* TileTypeName(TileType type);

struct TileRequest {
  TileType type = TileType::Smallest;
  double widthCm = 0, heightCm = 0;  // the size asked for
  int dpi = 0;
};

struct TilePlan {
  bool ok = false;
  TileType type = TileType::Straight;  // never Smallest once planned
  // The tile's width in halves of the horizontal period a, its height in halves of b (a
  // free axis: 0).
  int halvesAcross = 0, halvesDown = 0;
  double W = 0, H = 0;        // the tile in the plane's units
  int width = 0, height = 0;  // pixels
  float M = 0;                // the pattern's scale that paints it
  double widthCm = 0, heightCm = 0;
  double deviation = 0;  // the larger relative difference from the size asked for
  // How much larger (or, below 0, smaller) the pattern is painted than at the size asked
  // for, as a share: the tile's pixels must be whole periods.
  double scaleChange = 0;
  std::string text;  // what the tile is, or why there is none
};

// The tile of the request's type nearest to its size, for the pattern with scale M whose
// plane a picture of the requested size in pixels paints: whole units of the lattice, whole
// pixels, and within the painter's largest picture.
TilePlan PlanTile(const Lattice& lattice, float M, const TileRequest& request);

// Pixels of a size in centimetres at a resolution.
int PixelsOf(double cm, int dpi);

enum class Fold { Mirror, P4m, P3m1, P6m };

const char* FoldName(Fold fold);

// A fold's picture to paint and the tile it gives, in pixels.
struct FoldSize {
  int sourceWidth = 0, sourceHeight = 0;
  int tileWidth = 0, tileHeight = 0;
};

// The tile a painted picture of w x h gives: the mirror 2w x 2h; p4m 2w x 2w (of a square
// picture, w = h); p6m 2w x 6h; p3m1 2w x 3h. 0 x 0 where the picture cannot be folded that
// way.
FoldSize FoldOfSource(Fold fold, int w, int h);
// The picture to paint for a tile as near as can be to tileWidth x tileHeight (the hexagonal
// tiles take their height from their width).
FoldSize FoldForTile(Fold fold, int tileWidth, int tileHeight);

// The pixel of the painted picture (sourceWidth x sourceHeight) that pixel (x, y) of the
// fabric of tiles takes, for any x and y, the tile's top left corner at (0, 0).
void FoldSource(Fold fold, const FoldSize& size, int64_t x, int64_t y, int& sx, int& sy);

// The tile from the painted picture's slots (rows top to bottom).
std::vector<uint8_t> FoldTile(Fold fold, const FoldSize& size, const uint8_t* source);

}  // namespace tess

namespace tess {

// The request's frame as the plan's tile: its size, and tables of its own (`patterns`, a
// copy of the request's) in which the pattern has the plan's scale.
FrameRequest TileFrame(const FrameRequest& base, const TilePlan& plan, PatternTable& patterns);

// The slots of the whole frame (rows top to bottom), as the painter paints it; false when
// cancelled.
bool PaintSlots(const FrameRequest& request, std::vector<uint8_t>& slots);

}  // namespace tess
