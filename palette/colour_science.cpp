#include "palette/colour_science.h"

#include <lcms2.h>

namespace tess {

namespace {

// The transforms, made once: without a cache (cmsFLAGS_NOCACHE) a transform keeps nothing
// between calls and may be used by several threads at once; without optimisation it
// computes every colour through the profiles' curves and matrices instead of a table.
//
// A profile connects through XYZ seen under D50, the sRGB profile's white adapted to it. Its
// Lab profiles measure against D50 whatever white they are given, so the way to Lab D65 goes
// through that XYZ: adapted back to D65 (Bradford, as the sRGB profile adapted it) and
// measured against the D65 white.
struct Transforms {
  cmsHTRANSFORM toXyz = nullptr, fromXyz = nullptr;
  cmsCIEXYZ d65{};
  Transforms() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsxyY2XYZ(&d65, &white);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE;
    toXyz = cmsCreateTransform(srgb, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL,
                               INTENT_RELATIVE_COLORIMETRIC, flags);
    fromXyz = cmsCreateTransform(xyz, TYPE_XYZ_DBL, srgb, TYPE_RGB_DBL,
                                 INTENT_RELATIVE_COLORIMETRIC, flags);
    cmsCloseProfile(srgb);
    cmsCloseProfile(xyz);
  }
  ~Transforms() {
    if (toXyz) cmsDeleteTransform(toXyz);
    if (fromXyz) cmsDeleteTransform(fromXyz);
  }
};

const Transforms& Shared() {
  static const Transforms t;
  return t;
}

unsigned Channel(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<unsigned>(v * 255 + 0.5);
}

}  // namespace

CieLab CieLabOf(Colour c) {
  const double rgb[3] = {Red(c) / 255.0, Green(c) / 255.0, Blue(c) / 255.0};
  const Transforms& t = Shared();
  cmsCIEXYZ d50{}, seen{};
  cmsDoTransform(t.toXyz, rgb, &d50, 1);
  cmsAdaptToIlluminant(&seen, cmsD50_XYZ(), &t.d65, &d50);
  cmsCIELab out{};
  cmsXYZ2Lab(&t.d65, &out, &seen);
  return {out.L, out.a, out.b};
}

Colour SrgbOf(const CieLab& lab) {
  const Transforms& t = Shared();
  const cmsCIELab in{lab.L, lab.a, lab.b};
  cmsCIEXYZ seen{}, d50{};
  cmsLab2XYZ(&t.d65, &seen, &in);
  cmsAdaptToIlluminant(&d50, &t.d65, cmsD50_XYZ(), &seen);
  double rgb[3] = {};
  cmsDoTransform(t.fromXyz, &d50, rgb, 1);
  return RGB(Channel(rgb[0]), Channel(rgb[1]), Channel(rgb[2]));
}

double DeltaE2000(const CieLab& x, const CieLab& y) {
  const cmsCIELab p{x.L, x.a, x.b}, q{y.L, y.a, y.b};
  return cmsCIE2000DeltaE(&p, &q, 1, 1, 1);
}

}  // namespace tess
