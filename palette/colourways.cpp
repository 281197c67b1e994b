/*
 * Recolours a palette of sixteen slots in several ways and turns sets of such palettes into text
 * lines and back. The recolouring towards a hue or a photograph works in OKLab, keeps each slot's
 * lightness and passes its results through InGamut, while IntoLibrary takes the library's own sRGB
 * values unchanged. MainHue is the reference from which both TowardsHue and HueSteps measure their
 * angles. FormatColourways and ParseColourways are two sides of one line layout and have to change
 * together; the reading and writing functions at the end only join them to files. No state is kept
 * between calls.
 */
#include "palette/colourways.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>

#include "store/location.h"
#include "render/oklab.h"
#include "store/atomic_file.h"
#include "store/whole_file.h"

namespace tess {

namespace {

// Multiplying by this turns radians into degrees, dividing turns degrees into radians.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Chroma below this is grey: its hue means nothing.
constexpr double kGrey = 1e-4;

// OKLab to linear sRGB, unclipped.
std::array<double, 3> LinearOf(double L, double a, double b) {
  // The power undoes the cube root of OKLab. The exponent is a whole number, so a negative sum
  // gives a negative cube rather than NaN, and Fits can see that the colour lies outside.
  const double l = std::pow(L + 0.3963377774 * a + 0.2158037573 * b, 3);
  const double m = std::pow(L - 0.1055613458 * a - 0.0638541728 * b, 3);
  const double s = std::pow(L - 0.0894841775 * a - 1.2914855480 * b, 3);
  return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
          -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
          -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

bool Fits(double L, double a, double b) {
  // Rounding in the matrix sums can put black, white or a pure colour a hair outside 0..1; the
  // slack, far smaller than an 8-bit step, keeps such colours from being counted as unfit.
  constexpr double kSlack = 1e-7;
  for (double v : LinearOf(L, a, b)) {
    if (v < -kSlack || v > 1 + kSlack) return false;
  }
  return true;
}

double HueOf(const Lab& c) {
  const double h = std::atan2(c.b, c.a) * kDegrees;
  return h < 0 ? h + 360 : h;
}

// The signed angle from a to b, -180..180.
double Turn(double a, double b) {
  // std::fmod keeps the sign of its first argument, so d lies between -360 and 360 and one
  // correction is enough. From 350 to 10 it is -340, which becomes 20; from 10 to 350 it is 340,
  // which becomes -20.
  double d = std::fmod(b - a, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

Colour AtHue(double L, double chroma, double hueDegrees) {
  const double h = hueDegrees / kDegrees;
  return InGamut(L, chroma * std::cos(h), chroma * std::sin(h));
}

// Slots in order of lightness, darkest first; equal ones by slot.
std::array<int, kStoredColours> ByLightness(const Sixteen& colours) {
  std::array<double, kStoredColours> L{};
  for (int k = 0; k < kStoredColours; ++k) L[k] = ToLab(colours[k]).L;
  std::array<int, kStoredColours> order{};
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return L[x] < L[y]; });
  return order;
}

}  // namespace

double MainHue(const Sixteen& colours) {
  double x = 0, y = 0;
  for (Colour c : colours) {
    const Lab lab = ToLab(c);
    x += lab.a;  // a and b summed weigh each hue by its chroma
    y += lab.b;
  }
  // The limit applies to the length of the sum, so a colourful palette whose hues cancel each
  // other, such as equal amounts of two opposite ones, also gives 0.
  if (std::hypot(x, y) < kGrey) return 0;
  const double h = std::atan2(y, x) * kDegrees;
  return h < 0 ? h + 360 : h;
}

Colour InGamut(double L, double a, double b) {
  L = std::clamp(L, 0.0, 1.0);
  if (!Fits(L, a, b)) {
    // Halves the range of the factor for a and b. The rule kept is that lo fits and hi does not: 0
    // is the grey of this lightness, and 1 has just failed. After 40 steps the two are about 1e-12
    // apart.
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
      const double mid = (lo + hi) / 2;
      (Fits(L, a * mid, b * mid) ? lo : hi) = mid;
    }
    // The lower bound is used because it is the side known to fit. One factor for both a and b
    // leaves the hue as it was.
    a *= lo;
    b *= lo;
  }
  return FromLab({L, a, b});
}

Sixteen TowardsHue(const Sixteen& colours, double hueDegrees, double strength) {
  strength = std::clamp(strength, 0.0, 1.0);
  // This turn is not scaled by strength: at strength 0 the palette is still turned as a whole to
  // the target hue, with the angles between its colours unchanged.
  const double turn = Turn(MainHue(colours), hueDegrees);
  double total = 0;
  for (Colour c : colours) {
    const Lab lab = ToLab(c);
    total += std::hypot(lab.a, lab.b);
  }
  // The palette counts as grey when its mean chroma is below 0.001. Chroma is summed here, not a
  // and b, so opposite hues do not cancel and a colourful palette is not taken for a grey one.
  const bool greys = total / kStoredColours < kGrey * 10;
  Sixteen out{};
  for (int k = 0; k < kStoredColours; ++k) {
    const Lab lab = ToLab(colours[k]);
    const double chroma = std::hypot(lab.a, lab.b);
    if (greys) {
      out[k] = AtHue(lab.L, 0.1 * strength, hueDegrees);
      continue;
    }
    // A grey slot among coloured ones stays grey, since turning its accidental hue would mean
    // nothing.
    if (chroma < kGrey) {
      out[k] = InGamut(lab.L, lab.a, lab.b);
      continue;
    }
    const double turned = HueOf(lab) + turn;
    // With main hue 30 and target 120 the turn is 90, so a slot at hue 50 comes to 140. Strength
    // 0.5 takes it half of the remaining -20 to 130, and strength 1 puts every coloured slot at
    // 120. Angles past 360 do no harm, as Turn and the sine and cosine are periodic.
    out[k] = AtHue(lab.L, chroma, turned + strength * Turn(turned, hueDegrees));
  }
  return out;
}

Sixteen TowardsColours(const Sixteen& colours, const Sixteen& photograph, double strength) {
  strength = std::clamp(strength, 0.0, 1.0);
  const auto mine = ByLightness(colours), theirs = ByLightness(photograph);
  Sixteen out{};
  for (int r = 0; r < kStoredColours; ++r) {
    const Lab lab = ToLab(colours[mine[r]]);
    const Lab to = ToLab(photograph[theirs[r]]);
    // The result goes back to the slot the colour came from, not to its rank, so the palette's
    // order stays. The blend runs straight through the a, b plane: between opposite hues of equal
    // chroma, strength 0.5 gives grey.
    out[mine[r]] =
        InGamut(lab.L, lab.a + (to.a - lab.a) * strength, lab.b + (to.b - lab.b) * strength);
  }
  return out;
}

LibraryColourway IntoLibrary(const Sixteen& colours, const ColourLibrary& library) {
  constexpr double kLightnessBand = 2;  // CIE L*: about a just noticeable step
  LibraryColourway out;
  out.colours = colours;
  if (library.colours.empty()) return out;
  for (int k = 0; k < kStoredColours; ++k) {
    const CieLab lab = CieLabOf(colours[k]);
    // The first pass finds how close in lightness the library can come; the second looks for the
    // nearest colour only among those within the band of that.
    double nearestL = 1e300;
    for (const LibraryColour& c : library.colours) {
      nearestL = std::min(nearestL, std::abs(c.lab.L - lab.L));
    }
    LibraryMatch best;
    for (size_t i = 0; i < library.colours.size(); ++i) {
      const LibraryColour& c = library.colours[i];
      // For a slot of L 50 and library colours of L 53, 54.5 and 56 the nearest is 3 away, so
      // those up to 5 away stay. The one at 56 is left out even if its colour difference is the
      // smallest.
      if (std::abs(c.lab.L - lab.L) > nearestL + kLightnessBand) continue;
      const double d = DeltaE2000(lab, c.lab);
      if (best.index < 0 || d < best.deltaE) best = {static_cast<int>(i), d};
    }
    out.matches[k] = best;
    // The colour that set nearestL also passes the band, so with a library that is not empty an
    // index has been found. Several slots may get the same library colour.
    out.colours[k] = library.colours[best.index].rgb;
  }
  return out;
}

std::vector<double> HueSteps(const Sixteen& colours, int n, double offsetDegrees) {
  n = std::clamp(n, kMinColourways, kMaxColourways);
  std::vector<double> hues;
  const double first = MainHue(colours) + offsetDegrees;
  for (int k = 0; k < n; ++k) {
    // With a first hue of 300 and n = 4 the hues are 300, 30, 120 and 210. A negative offset can
    // leave the remainder below 0, which the next line brings back into the circle.
    double h = std::fmod(first + 360.0 * k / n, 360.0);
    if (h < 0) h += 360;
    hues.push_back(h);
  }
  return hues;
}

namespace {

// A full set as FormatColourways writes it stays under 3 KB; the rest is room for comments and
// blank lines added by hand.
constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr size_t kMaxNameBytes = 200;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A name as a line can hold it: no control characters, at most 200 bytes cut at a character.
std::string CleanName(std::string_view s) {
  std::string out;
  for (char c : s) {
    // The cast matters where char is signed: the bytes of UTF-8 characters beyond ASCII would be
    // negative there and be dropped as control characters.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
  }
  if (out.size() > kMaxNameBytes) {
    size_t n = kMaxNameBytes;
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    out.resize(n);
  }
  // Trimmed last, because dropping control characters or cutting can leave a blank at an end.
  return std::string(Trim(out));
}

bool ParseHex(std::string_view v, Colour& out) {
  if (v.size() != 7 || v[0] != '#') return false;
  unsigned x = 0;
  const auto r = std::from_chars(v.data() + 1, v.data() + 7, x, 16);
  if (r.ec != std::errc() || r.ptr != v.data() + 7) return false;
  out = RGB((x >> 16) & 0xFF, (x >> 8) & 0xFF, x & 0xFF);
  return true;
}

bool ParseColours(std::string_view v, Sixteen& out) {
  for (int k = 0; k < kStoredColours; ++k) {
    const size_t comma = v.find(',');
    // A comma has to follow every colour but the last: 15 colours fail at the fifteenth, which has
    // none, and 17 at the sixteenth, which still has one.
    if ((comma == std::string_view::npos) != (k == kStoredColours - 1)) return false;
    if (!ParseHex(Trim(v.substr(0, comma)), out[k])) return false;
    v = comma == std::string_view::npos ? std::string_view{} : v.substr(comma + 1);
  }
  return true;
}

}  // namespace

std::string FormatColourways(const ColourwaySet& set) {
  std::string t = "format=" + std::to_string(kColourwaysFormat) + "\n";
  t += "name=" + CleanName(set.name) + "\n";
  for (const Colourway& w : set.ways) {
    t += "way=" + CleanName(w.name) + " |";
    for (int k = 0; k < kStoredColours; ++k) t += (k ? "," : " ") + HexOf(w.colours[k]);
    t += "\n";
  }
  return t;
}

// file = { line }
// line = ( empty | "#" comment | "format=" N | "name=" text | "way=" name "|" 16 hex ) LF
// The colourway's name is what stands before the last "|", its colours the 16 "#RRGGBB"
// after it, separated by commas. Blanks around keys, values and names are dropped.
ColourwaysRead ParseColourways(std::string_view text) {
  ColourwaysRead r;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    // Split at the first "=", so a value may hold more of them: "name=A=B" gives the name "A=B".
    const size_t eq = line.find('=');
    const std::string_view key = eq == std::string_view::npos ? line : Trim(line.substr(0, eq));
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(eq + 1));
    std::string why;
    if (eq == std::string_view::npos) {
      why = "ожидалась строка вида параметр=значение";
    } else if (key == "format") {
      int f = 0;
      const auto p = std::from_chars(value.data(), value.data() + value.size(), f);
      if (p.ec != std::errc() || p.ptr != value.data() + value.size() || f < 1) {
        why = "номер формата должен быть целым числом от 1";
      }
    } else if (key == "name") {
      r.set.name = CleanName(value);
    } else if (key == "way") {
      // The last bar is taken because CleanName lets bars through, so a name such as "Red | Blue"
      // is read back whole.
      const size_t bar = value.rfind('|');
      Colourway w;
      if (bar == std::string_view::npos || !ParseColours(Trim(value.substr(bar + 1)), w.colours)) {
        why = "ожидалось имя палитры, «|» и 16 цветов вида #RRGGBB через запятую";
      } else if (r.set.ways.size() >= kMaxColourways) {
        why = "колоритов в наборе не больше 8";
      } else {
        w.name = CleanName(value.substr(0, bar));
        r.set.ways.push_back(std::move(w));
      }
    } else {
      why = "неизвестный параметр";
    }
    if (!why.empty()) r.problems.push_back({number, why});
  }
  return r;
}

std::string ColourwaysPath(const std::string& settingsPath) {
  return CompanionPath(settingsPath, ".colourways");
}

ColourwaysRead ReadColourways(const std::string& path) {
  return ReadSmallFile<ColourwaysRead>(path, kMaxFileBytes, ParseColourways);
}

// Names are cleaned on the way out and reading keeps at most eight colourways, so only a set
// within those rules comes back equal to the one written.
int WriteColourways(const std::string& path, const ColourwaySet& set, std::string* reason) {
  return WriteFileAtomically(path, FormatColourways(set), kDatabaseFileRules, reason);
}

}  // namespace tess
