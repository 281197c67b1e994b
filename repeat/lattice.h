// The periods of a pattern, found from the pattern itself: its slots are painted on a grid
// of the plane and compared with themselves shifted, so that a composed formula, whose text
// says nothing of its periods, is measured as a built-in one is. A tile that repeats to
// give the plane needs periods along the picture's axes: the shortest horizontal one a,
// the shortest vertical one b, and whether the point halfway between, (a/2, b/2), is a
// period too (a centred lattice, whose unit is half the rectangle).
#pragma once

#include <string>

#include "render/frame.h"

namespace tess {

struct LatticeSearch {
  // The longest period looked for, in the plane's units (the pattern function's X and Y).
  double range = 0;
  // Samples of the coarse slot field each way; the field spans twice the range.
  int grid = 512;
};

enum class LatticeKind {
  None,         // no period along both axes within the range
  Rectangular,  // periods (a, 0) and (0, b) and their sums: a straight repeat
  Centred       // also (a/2, b/2): half-drop or half-brick with half the unit
};

struct Lattice {
  LatticeKind kind = LatticeKind::None;
  double a = 0, b = 0;  // the shortest horizontal and vertical periods, plane units
  // The reduced basis: two shortest periods that give every other one as sums.
  double u[2] = {0, 0}, v[2] = {0, 0};
  // No change at all along that axis: every shift is a period there.
  bool freeX = false, freeY = false;
  // How closely the slots repeat at the periods found: the share of sample points whose
  // slot differs (rounding at colour levels), the worse of the two axes.
  double mismatch = 0;
  // What was found, in a sentence for the designer.
  std::string text;
  // The request's cancel flag stopped the search: nothing was found or ruled out.
  bool cancelled = false;

  bool periodic() const { return kind != LatticeKind::None; }
  // Whether (x, y) is a period, from a, b and the kind.
  bool Holds(double x, double y, double tolerance = 1e-6) const;
};

// The lattice of the request's pattern (library, tables, pattern number, range mode, T2
// and own formula; its size and palette are not used): the shortest periods along the
// axes within search.range, refined to the precision of the pattern function's arithmetic,
// on the request's threads; its cancel flag stops the search within a few hundred points.
Lattice FindLattice(const FrameRequest& pattern, const LatticeSearch& search);

// The plane's units a picture of `width` pixels spans with the pattern's scale M: its
// points are M * M / width apart (for an even width exactly; the painter's half width in
// twips rounds for an odd one).
double PlaneStep(float M, int width);

}  // namespace tess
