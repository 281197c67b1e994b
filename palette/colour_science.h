// Colours measured as a colour-managed program measures them, by Little CMS: sRGB to CIELAB
// and back (the Lab of a D65 white, so that sRGB white is L 100, a 0, b 0), and the CIEDE2000
// colour difference. Safe to call from any thread.
#pragma once

#include "model/tables.h"

namespace tess {

struct CieLab {
  double L = 0, a = 0, b = 0;
};

// An sRGB colour's CIELAB (D65).
CieLab CieLabOf(Colour c);
// The sRGB colour of a CIELAB (D65) colour, each channel clipped to 0..255.
Colour SrgbOf(const CieLab& lab);
// CIEDE2000 with kL = kC = kH = 1.
double DeltaE2000(const CieLab& x, const CieLab& y);

}  // namespace tess
