/*
 * Changes the values of a picture at random and crosses two pictures into one. Mutate asks
 * Changeable which kinds of value can move, then hands each one drawn to its helper, and tries
 * again from the parent while nothing has changed. The helpers take their choices from one
 * generator passed by reference, so the order and number of draws are part of the result: an added
 * or moved draw gives other variants for the same seed. Formula numbers are changed as text, found
 * by NumbersIn and compiled again before they are taken.
 */
#include "variants/variant.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "notation/notation.h"
#include "render/oklab.h"

namespace tess {

namespace {

constexpr double kScaleLeap = 8;   // the factor a scale changes by at full strength
constexpr int kShiftLeap = 16;     // the slots the shift moves by at full strength
constexpr double kT2Leap = 8;      // T2 at full strength
constexpr double kNumberLeap = 4;  // a formula text's number at full strength
constexpr int kAttempts = 8;       // before a mutation gives up finding a change

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rounded to hundredths: the values read as the labels and the file show them.
double Hundredths(double v) { return std::round(v * 100) / 100; }

// The factor is 8 to the power g * strength, so growing and shrinking are equally likely. For
// value 1, strength 0.3 and g 0.5 it is exp(0.15 * ln 8), about 1.366, which rounds to 1.37.
float Scale(float value, double strength, VariantRng& rng) {
  const double g = rng.Signed();
  const double factor = std::exp(g * strength * std::log(kScaleLeap));
  double v = Hundredths(static_cast<double>(value) * factor);
  if (!std::isfinite(v)) v = value;
  // The least of nudges still moves it by a hundredth.
  if (v == static_cast<double>(value)) v = Hundredths(v + (g < 0 ? -0.01 : 0.01));
  // Clamped last, so a scale already at its limit can come back unchanged; Mutate's further
  // attempts allow for that.
  return static_cast<float>(std::clamp(v, static_cast<double>(kMinVariantScale),
                                       static_cast<double>(kMaxVariantScale)));
}

int16_t Shift(int16_t up, double strength, VariantRng& rng) {
  const double g = rng.Signed();
  // One slot at the least, even at strength 0. At full strength with g at 0.5 it is 1 +
  // floor(7.5), which is 8. The sum below is made in int, so it cannot wrap before it is clamped
  // to 16 bits.
  const int slots = 1 + static_cast<int>(std::floor(std::fabs(g) * strength * (kShiftLeap - 1)));
  const int shifted = up + (g < 0 ? -slots : slots);
  return static_cast<int16_t>(std::clamp(shifted, -32768, 32767));
}

float ShiftT2(float T2, double strength, VariantRng& rng) {
  const double g = rng.Signed();
  // Added rather than multiplied, so that a T2 of 0 can move too: g 0.5 at strength 0.3 adds 1.2.
  double v = Hundredths(static_cast<double>(T2) + g * strength * kT2Leap);
  if (!std::isfinite(v)) v = 0;
  if (v == static_cast<double>(T2)) v = Hundredths(v + (g < 0 ? -0.01 : 0.01));
  return static_cast<float>(std::clamp(v, -static_cast<double>(kMaxVariantT2),
                                       static_cast<double>(kMaxVariantT2)));
}

// An empty table gives -1, so loops up to this index do not run; the upper bound keeps the index
// within the table's slots.
int16_t LastPalette(const PaletteTable& t) {
  return static_cast<int16_t>(std::clamp<int>(t.InxSpectrs, -1, kTableSlots - 1));
}

std::array<Colour, kStoredColours> ColoursOf(const PaletteTable& t, int16_t p) {
  std::array<Colour, kStoredColours> c{};
  std::copy_n(t.Pal[p].begin(), kStoredColours, c.begin());
  return c;
}

// Sets colours, index and name together, since they must describe the same palette.
void TakePalette(Variant& v, const PaletteTable& t, int16_t p) {
  v.colours = ColoursOf(t, p);
  v.palette = p;
  v.paletteName = t.StrNameSps[p];
}

// The palettes of the table other than the variant's colours, nearest first in OKLab; the
// index breaks ties, so that the order is the same everywhere.
std::vector<int16_t> NearestPalettes(const Variant& v, const PaletteTable& t) {
  std::vector<std::pair<double, int16_t>> by;
  for (int16_t p = 0; p <= LastPalette(t); ++p) {
    const auto c = ColoursOf(t, p);
    // Leaves out the variant's own palette and its duplicates under other numbers, so that a pick
    // from the list does change the colours.
    if (c == v.colours) continue;
    by.emplace_back(PaletteDistance(v.colours, c), p);
  }
  std::sort(by.begin(), by.end());
  std::vector<int16_t> out;
  for (const auto& [d, p] : by) out.push_back(p);
  return out;
}

// One of the nearest palettes, the nearest fraction `strength` of them (one at the least).
int16_t NearPalette(const std::vector<int16_t>& nearest, double strength, VariantRng& rng) {
  // The list must not be empty, or the clamp below would have its bounds crossed. With 10 palettes
  // and strength 0.25, ceil(2.5) leaves the nearest 3 to choose from.
  const int n = static_cast<int>(nearest.size());
  const int among = std::clamp(static_cast<int>(std::ceil(strength * n)), 1, n);
  return nearest[static_cast<size_t>(rng.Below(among))];
}

void MutatePalette(Variant& v, const PaletteTable& t, double strength, VariantRng& rng) {
  const std::vector<int16_t> nearest = NearestPalettes(v, t);
  if (nearest.empty()) return;
  switch (rng.Below(3)) {
    case 0:  // another palette of the table
      TakePalette(v, t, NearPalette(nearest, strength, rng));
      return;
    case 1: {  // a neighbour in the table: the palette before or after it
      // A blend has no place in the table, so its step starts from the palette nearest to it.
      const int16_t from = v.palette >= 0 ? v.palette : nearest.front();
      const int16_t last = LastPalette(t);
      int16_t to = static_cast<int16_t>(from + (rng.Chance(0.5) ? 1 : -1));
      // Steps off either end turn back inwards: below 0 goes to 1, past the last goes to the one
      // before it. In a table of one palette this ends at -1, and the check below takes the
      // nearest palette instead.
      if (to < 0) to = 1;
      if (to > last) to = static_cast<int16_t>(last - 1);
      if (to < 0 || to > last || ColoursOf(t, to) == v.colours) {
        TakePalette(v, t, nearest.front());
      } else {
        TakePalette(v, t, to);
      }
      return;
    }
    default: {  // a blend with another palette, a share of the way that grows with strength
      const int16_t other = NearPalette(nearest, strength, rng);
      // At full strength the share runs from 0.25 to 1, at strength 0.3 from 0.075 to 0.3; the
      // floor of 0.05 keeps some blend even at strength 0.
      const double f = std::clamp(strength * (0.25 + 0.75 * rng.Uniform()), 0.05, 1.0);
      const auto blended = BlendPalettes(v.colours, ColoursOf(t, other), f);
      if (blended == v.colours) return;
      const std::string name = v.paletteName + " + " + t.StrNameSps[other];
      v.colours = blended;
      // A blend may land exactly on a palette of the table; it then takes that palette's number
      // and name instead of the joined name.
      v.palette = static_cast<int16_t>(FindPalette(t, blended));
      v.paletteName = v.palette >= 0 ? t.StrNameSps[v.palette] : name;
      return;
    }
  }
}

// A number's text of `decimals` digits after the point; written by hand, since the
// library's formatting follows the locale, which may want a comma.
std::string NumberText(double v, int decimals) {
  double scale = 1;
  for (int k = 0; k < decimals; ++k) scale *= 10;
  const long long whole = std::llround(std::clamp(v, 0.0, 1e9) * scale);
  std::string digits = std::to_string(whole);
  if (decimals == 0) return digits;
  // Zeros in front leave at least one digit before the point: 0.05 with two decimals is 5, padded
  // to "005" and then written "0.05".
  if (digits.size() <= static_cast<size_t>(decimals)) {
    digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  return digits;
}

// Expects the digits and single point that NumbersIn finds. "2.50" is read as 250 over 100 with
// decimals 2; decimals stays -1 for a whole number, which is how the caller tells it from one with
// a point.
double ReadNumber(const std::string& text, size_t at, size_t length, int& decimals) {
  double v = 0, scale = 1;
  decimals = -1;
  for (size_t k = at; k < at + length; ++k) {
    if (text[k] == '.') {
      decimals = 0;
      continue;
    }
    v = v * 10 + (text[k] - '0');
    if (decimals >= 0) {
      ++decimals;
      scale *= 10;
    }
  }
  return v / scale;
}

// The text with some of its numbers scaled; the same text when it has none.
std::string MutateNumbers(const std::string& text, double strength, VariantRng& rng) {
  const std::vector<NumberInText> numbers = NumbersIn(text);
  if (numbers.empty()) return text;
  // One number is picked to change whatever the chances say; the others change with a chance of
  // 0.2 to 0.8. The forced one draws no chance of its own.
  const size_t forced = static_cast<size_t>(rng.Below(static_cast<int>(numbers.size())));
  const double p = 0.2 + 0.6 * strength;
  std::string out;
  size_t from = 0;
  for (size_t k = 0; k < numbers.size(); ++k) {
    const NumberInText& n = numbers[k];
    out.append(text, from, n.at - from);
    from = n.at + n.length;
    if (k != forced && !rng.Chance(p)) {
      out.append(text, n.at, n.length);
      continue;
    }
    int decimals = 0;
    const double v = ReadNumber(text, n.at, n.length, decimals);
    const double factor = std::exp(rng.Signed() * strength * std::log(kNumberLeap));
    double changed = v * factor;
    if (decimals < 0) {  // a whole number stays whole, and moves by one at the least
      changed = std::round(changed);
      // Rounding can undo a small factor: 3 times 1.1 rounds back to 3 and becomes 4. Zero only
      // goes up, to 1, so no minus sign enters the text.
      if (changed == v) changed = v + (factor < 1 && v > 0 ? -1 : 1);
      out += NumberText(changed, 0);
    } else {
      const int kept = std::max(decimals, 1);
      // No factor moves zero, so 0.0 gets a step in its last digit and becomes 0.1.
      out += NumberText(changed == v ? v + 1 / std::pow(10.0, kept) : changed, kept);
    }
  }
  out.append(text, from, std::string::npos);
  return out;
}

// Text and program change together or not at all: when the text does not compile, the variant
// stays as it was and the result is false.
bool TakeText(Variant& v, const std::string& text) {
  const notation::CompileResult c = notation::Compile(text);
  if (!c.program) return false;
  v.text = text;
  v.program = c.program;
  return true;
}

// A composed variant takes another text and keeps its number and name; a built-in one takes
// another number with that pattern's name. Neither kind turns into the other here, and with
// nothing to choose from the variant is left alone.
void ForeignFormula(Variant& v, const MutationContext& ctx, VariantRng& rng) {
  if (v.composed()) {
    std::vector<const std::string*> others;
    for (const std::string& t : ctx.formulaTexts) {
      if (!t.empty() && t != v.text) others.push_back(&t);
    }
    if (others.empty()) return;
    TakeText(v, *others[static_cast<size_t>(rng.Below(static_cast<int>(others.size())))]);
    return;
  }
  std::vector<int16_t> others;
  for (int16_t n : ctx.builtIns) {
    if (n != v.pattern) others.push_back(n);
  }
  if (others.empty()) return;
  v.pattern = others[static_cast<size_t>(rng.Below(static_cast<int>(others.size())))];
  v.name = ctx.patterns.StrNameFn[v.pattern];
}

// The kinds of `what` that can change the variant at all.
std::vector<VariantKind> Changeable(const Variant& v, const MutationContext& ctx, unsigned what) {
  // The kinds are listed in a fixed order, which Mutate follows when it draws, so reordering them
  // changes the variants a seed gives.
  std::vector<VariantKind> kinds;
  for (VariantKind k : {kVaryM, kVaryMz, kVaryUp, kVaryRange, kVaryT2}) {
    if (what & k) kinds.push_back(k);
  }
  // InxSpectrs is the last index, so 1 means two palettes, the fewest that offer another one.
  if ((what & kVaryPalette) && ctx.palettes.InxSpectrs >= 1) kinds.push_back(kVaryPalette);
  if ((what & kVaryNumbers) && v.composed() && !NumbersIn(v.text).empty()) {
    kinds.push_back(kVaryNumbers);
  }
  if (what & kVaryFormula) {
    // For a composed variant the list may still hold nothing but its own text; ForeignFormula then
    // changes nothing and Mutate tries again.
    const bool others = v.composed() ? !ctx.formulaTexts.empty()
                                     : std::any_of(ctx.builtIns.begin(), ctx.builtIns.end(),
                                                   [&](int16_t n) { return n != v.pattern; });
    if (others) kinds.push_back(kVaryFormula);
  }
  return kinds;
}

}  // namespace

// The palette's number and name count as well, so equal colours under another name are a different
// variant.
bool Variant::SameAs(const Variant& o) const {
  return pattern == o.pattern && name == o.name && text == o.text && M == o.M && Mz == o.Mz &&
         Up == o.Up && range == o.range && T2 == o.T2 && colours == o.colours &&
         palette == o.palette && paletteName == o.paletteName;
}

Recipe RecipeOf(const Variant& v, const std::string& edition, int width, int height) {
  Recipe r;
  r.edition = edition;
  r.formula = v.pattern;
  r.pattern = v.name;
  r.M = v.M;
  r.Mz = v.Mz;
  r.Up = v.Up;
  r.range = v.range;
  r.palette = v.paletteName;
  r.colours = v.colours;
  r.width = width;
  r.height = height;
  r.T2 = v.T2;
  return r;
}

// The state moves on by an odd constant and wraps at 64 bits, so it passes through all 2^64 values
// before it repeats.
uint64_t VariantRng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The upper 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and rounding never
// yields 1.
double VariantRng::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

double VariantRng::Signed() { return 2 * Uniform() - 1; }

int VariantRng::Below(int n) {
  if (n < 1) return 0;
  // Scales the upper 32 bits to n without a remainder: for n = 3 and upper bits 0x80000000 the
  // product shifted down is 1. Both factors are below 2^32, so the product fits in 64 bits.
  return static_cast<int>((Next() >> 32) * static_cast<uint64_t>(n) >> 32);
}

uint64_t MixSeed(uint64_t a, uint64_t b) {
  // The multiplication makes the two arguments count differently; with a plain exclusive or, (1,
  // 2) and (2, 1) would both start from 3.
  VariantRng r(a ^ (b * 0xD6E8FEB86659FD93ull));
  r.Next();
  return r.Next();
}

double PaletteDistance(const std::array<Colour, kStoredColours>& a,
                       const std::array<Colour, kStoredColours>& b) {
  // Compared slot by slot, so the same colours in another order are still far apart.
  double sum = 0;
  for (int k = 0; k < kStoredColours; ++k) {
    const Lab x = ToLab(a[k]), y = ToLab(b[k]);
    sum += std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) +
                     (x.b - y.b) * (x.b - y.b));
  }
  return sum / kStoredColours;
}

std::array<Colour, kStoredColours> BlendPalettes(const std::array<Colour, kStoredColours>& a,
                                                 const std::array<Colour, kStoredColours>& b,
                                                 double f) {
  std::array<Colour, kStoredColours> out{};
  for (int k = 0; k < kStoredColours; ++k) out[k] = FromLab(Mix(ToLab(a[k]), ToLab(b[k]), f));
  return out;
}

std::vector<NumberInText> NumbersIn(const std::string& text) {
  std::vector<NumberInText> out;
  size_t k = 0;
  while (k < text.size()) {
    // A digit after a name character or a point starts no number, so the 1 of "x1" is passed over.
    // In "sin(2.5*x1)+3" the finds are 2.5 at 4, length 3, and 3 at 12, length 1.
    const bool starts = IsDigit(text[k]) && (k == 0 || (!IsNameChar(text[k - 1]) && text[k - 1] != '.'));
    if (!starts) {
      ++k;
      continue;
    }
    size_t end = k;
    while (end < text.size() && IsDigit(text[end])) ++end;
    // The point belongs to the number only when a digit follows it: "5." yields just "5".
    if (end + 1 < text.size() && text[end] == '.' && IsDigit(text[end + 1])) {
      ++end;
      while (end < text.size() && IsDigit(text[end])) ++end;
    }
    // A number run into a name ("2x") is no number of its own; nor the dots of "0, 1, ..., 5".
    if (end < text.size() && IsNameChar(text[end])) {
      k = end;
      continue;
    }
    out.push_back({k, end - k});
    k = end;
  }
  return out;
}

Variant Mutate(const Variant& parent, const MutationContext& ctx, unsigned what,
               double strength, VariantRng& rng) {
  const double s = std::isfinite(strength) ? std::clamp(strength, 0.0, 1.0) : 0.5;
  const std::vector<VariantKind> kinds = Changeable(parent, ctx, what);
  if (kinds.empty()) return parent;
  // The chance for the kinds not forced, from 0.25 at strength 0 to 0.75 at strength 1.
  const double p = 0.25 + 0.5 * s;
  Variant v = parent;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Starts afresh from the parent, while the generator runs on, so the next attempt draws other
    // values. After the last failed attempt the result equals the parent.
    v = parent;
    const VariantKind forced = kinds[static_cast<size_t>(rng.Below(static_cast<int>(kinds.size())))];
    for (VariantKind k : kinds) {
      if (k != forced && !rng.Chance(p)) continue;
      switch (k) {
        case kVaryM: v.M = Scale(v.M, s, rng); break;
        case kVaryMz: v.Mz = Scale(v.Mz, s, rng); break;
        case kVaryUp: v.Up = Shift(v.Up, s, rng); break;
        case kVaryRange:
          // Adds 1 or 2 modulo 3, so a mode from 0 to 2 always becomes one of the other two: 2
          // goes to 0 or 1.
          v.range = static_cast<int16_t>((std::clamp<int>(v.range, 0, 2) + 1 + rng.Below(2)) % 3);
          break;
        case kVaryT2: v.T2 = ShiftT2(v.T2, s, rng); break;
        case kVaryPalette: MutatePalette(v, ctx.palettes, s, rng); break;
        case kVaryNumbers: {
          const std::string text = MutateNumbers(v.text, s, rng);
          // A text too long or not compiling leaves the old one in place. A foreign formula comes
          // after this in the order and replaces the changed numbers when both are drawn.
          if (text.size() <= static_cast<size_t>(notation::kMaxTextLength)) TakeText(v, text);
          break;
        }
        case kVaryFormula: ForeignFormula(v, ctx, rng); break;
      }
    }
    if (!v.SameAs(parent)) break;
  }
  return v;
}

Variant Breed(const Variant& a, const Variant& b, VariantRng& rng) {
  const auto pick = [&rng](const auto& x, const auto& y) { return rng.Chance(0.5) ? x : y; };
  // Copied whole, so that text, program, number and name stay matched; the other values are then
  // drawn one by one.
  Variant v = rng.Chance(0.5) ? a : b;  // the formula, its pattern and name as one
  v.M = pick(a.M, b.M);
  v.Mz = pick(a.Mz, b.Mz);
  v.Up = pick(a.Up, b.Up);
  v.range = pick(a.range, b.range);
  v.T2 = pick(a.T2, b.T2);
  const double way = rng.Uniform();
  // A quarter of the draws blend, and the rest split evenly, 0.375 for each parent. With equal
  // colours there is nothing to blend, and that quarter falls to a.
  if (way < 0.25 && a.colours != b.colours) {
    v.colours = BlendPalettes(a.colours, b.colours, 0.5);
    // There is no table here to look the blend up in, so it is marked as not held by one.
    v.palette = -1;
    v.paletteName = a.paletteName + " + " + b.paletteName;
  } else {
    const Variant& from = way < 0.625 ? a : b;
    v.colours = from.colours;
    v.palette = from.palette;
    v.paletteName = from.paletteName;
  }
  return v;
}

}  // namespace tess
