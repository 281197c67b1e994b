/*
 * Converts colours to OKLab and back through linear light, and builds a sixteen-slot palette on
 * top. For each slot BlendSixteen picks two neighbouring colours and a fraction, and the blend is
 * mixed in Lab before it returns to RGB.
 */
#include "render/oklab.h"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

double ToLinear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double ToGamma(double c) {
  // Negative input takes the straight branch, so pow gets no negative base.
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

}  // namespace

Lab ToLab(Colour c) {
  const double r = ToLinear(Red(c) / 255.0), g = ToLinear(Green(c) / 255.0),
               b = ToLinear(Blue(c) / 255.0);
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Colour FromLab(const Lab& c) {
  // Cubing undoes ToLab's cube root and keeps the sign.
  const double l = std::pow(c.L + 0.3963377774 * c.a + 0.2158037573 * c.b, 3);
  const double m = std::pow(c.L - 0.1055613458 * c.a - 0.0638541728 * c.b, 3);
  const double s = std::pow(c.L - 0.0894841775 * c.a - 1.2914855480 * c.b, 3);
  auto channel = [](double v) {
    // Clamping first keeps the rounded value within 0 to 255, as the unsigned cast needs.
    return static_cast<unsigned>(std::lround(std::clamp(ToGamma(v), 0.0, 1.0) * 255));
  };
  return RGB(channel(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
             channel(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
             channel(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s));
}

std::array<Colour, kStoredColours> BlendSixteen(const std::vector<Colour>& colours) {
  constexpr int kLast = kStoredColours - 1;
  std::array<Colour, kStoredColours> out{};
  const size_t n = colours.size();
  if (n == 0) return out;
  if (n == 1) {
    out.fill(colours[0]);
    return out;
  }
  const auto blend = [&](int k, size_t i, double f) {
    // A fraction of 0 copies the colour itself, free of conversion rounding.
    out[k] = f == 0 ? colours[i] : FromLab(Mix(ToLab(colours[i]), ToLab(colours[i + 1]), f));
  };
  if (n > kStoredColours) {
    // More colours than slots: each slot takes the point k / 15 of the way along them.
    for (int k = 0; k < kStoredColours; ++k) {
      const double t = k * static_cast<double>(n - 1) / kLast;
      // At k = 15, t is n - 1; the cap makes that the last pair with fraction 1, so i + 1 stays in
      // range.
      const size_t i = std::min(static_cast<size_t>(t), n - 2);
      blend(k, i, t - static_cast<double>(i));
    }
    return out;
  }
  // At most 16: every colour keeps a slot of its own, as evenly spaced as whole slots
  // allow, and the slots between blend the two colours on either side.
  size_t i = 0;
  for (int k = 0; k < kStoredColours; ++k) {
    const auto slotOf = [&](size_t c) {
      // With n at most 16 neighbours lie at least one slot apart, so to - from below is not 0.
      return std::lround(static_cast<double>(c) * kLast / (n - 1));
    };
    while (i + 2 < n && slotOf(i + 1) <= k) ++i;
    // Three colours sit at slots 0, 8 and 15: slot 4 is 4/8 of the way along the first pair, slot
    // 11 is 3/7 along the second.
    const long from = slotOf(i), to = slotOf(i + 1);
    blend(k, i, static_cast<double>(k - from) / static_cast<double>(to - from));
  }
  return out;
}

}  // namespace tess
