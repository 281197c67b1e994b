// Colours in the OKLab space, where equal steps look like equal changes of colour: blending
// two colours there gives even steps between them, which plain RGB does not.
#pragma once

#include <array>
#include <vector>

#include "model/tables.h"

namespace tess {

struct Lab {
  double L = 0, a = 0, b = 0;
};

Lab ToLab(Colour c);
// Back to an RGB colour, each channel clipped to 0..255 and rounded to the nearest.
Colour FromLab(const Lab& c);

// The point a fraction f of the way from a to b.
inline Lab Mix(const Lab& a, const Lab& b, double f) {
  return {a.L + (b.L - a.L) * f, a.a + (b.a - a.a) * f, a.b + (b.b - a.b) * f};
}

// Sixteen colours along the path through the given colours in order, blending neighbours.
// Up to 16 colours each keep a slot, colour i at slot i * 15 / (n - 1) rounded, and the
// slots between take the blends between them; so 16 come back unchanged. Of more than 16,
// slot k takes the point k / 15 of the way from the first colour to the last. One colour
// fills all 16 slots, and an empty list gives 16 blacks.
std::array<Colour, kStoredColours> BlendSixteen(const std::vector<Colour>& colours);

}  // namespace tess
