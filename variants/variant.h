// Variants of a picture: the values that make one (its formula, scales, shift, range mode,
// T2 and palette), changed a little or a lot at random, and two of them bred into one. The
// grid of "Варианты…" is made of these; plain C++, so that the same seed gives the same
// variants on every machine and every standard library.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/recipe.h"
#include "model/tables.h"
#include "notation/program.h"

namespace tess {

// The values are kept where the tables and the painter take them: the scales as the scale
// commands' fine step allows at the least, the shift and T2 within a range that still
// means something to the colours.
inline constexpr float kMinVariantScale = 0.1f;
inline constexpr float kMaxVariantScale = 1000.0f;
inline constexpr float kMaxVariantT2 = 1000.0f;

struct Variant {
  // The pattern's number, which is its formula's for the built-in ones (0 to 100).
  int16_t pattern = 0;
  std::string name;  // the pattern's name, UTF-8
  // A composed pattern's (101 to 150) formula and its program; empty and none for the
  // built-in formulas.
  std::string text;
  std::shared_ptr<const notation::Program> program;
  float M = 1, Mz = 1;
  int16_t Up = 0;
  int16_t range = 0;  // InxRange, 0 to 2
  float T2 = 0;
  std::array<Colour, kStoredColours> colours{};
  // The palette of the table these colours are, or -1 for a blend the table does not hold.
  int16_t palette = 0;
  std::string paletteName;

  bool composed() const { return !text.empty(); }
  // The same picture: the same values (the program follows from the text).
  bool SameAs(const Variant& o) const;
};

// The recipe of the variant's picture at a size; a composed one's formula is the variant's
// text, which the recipe does not carry.
Recipe RecipeOf(const Variant& v, const std::string& edition, int width, int height);

// The generator of every choice made at random here: SplitMix64, whose numbers are the same
// on every machine, and so are the conversions below, which use no distribution of the
// standard library (those differ from one library to the next).
class VariantRng {
 public:
  explicit VariantRng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  double Uniform();               // [0, 1)
  double Signed();                // [-1, 1)
  int Below(int n);               // 0 to n - 1; 0 when n < 1
  bool Chance(double p) { return Uniform() < p; }

 private:
  uint64_t state_;
};

// One number made of several, well mixed: the seed of a cell, of the next grid.
uint64_t MixSeed(uint64_t a, uint64_t b);

// What may change, each a check box of the window.
enum VariantKind : unsigned {
  kVaryM = 1u << 0,
  kVaryMz = 1u << 1,
  kVaryUp = 1u << 2,
  kVaryRange = 1u << 3,
  kVaryT2 = 1u << 4,
  kVaryPalette = 1u << 5,
  kVaryNumbers = 1u << 6,  // the numbers in a composed pattern's formula text
  kVaryFormula = 1u << 7,  // another formula of the edition ("чужая формула")
};
inline constexpr unsigned kVaryDefault = kVaryM | kVaryMz | kVaryUp | kVaryPalette | kVaryNumbers;
inline constexpr unsigned kVaryAll = 0xFF;

// What a mutation may choose from: the tables as they are when the grid opens.
struct MutationContext {
  PaletteTable palettes;
  PatternTable patterns;
  // The built-in formulas' patterns a foreign formula may be, by number.
  std::vector<int16_t> builtIns;
  // The formula texts a composed pattern may take instead of its own: the edition's
  // formulas written in the notation, and the other composed patterns'.
  std::vector<std::string> formulaTexts;
};

// A variant of `parent`: each kind of value in `what` changes with a chance that grows with
// the strength, and at least one of them always does where any can. Strength 0 is a nudge
// and 1 a leap, relative to each value's range: the scales by a factor (up to eight times
// either way), the shift by up to 16 slots, T2 by up to 8, the palette among those nearest
// in OKLab, or blended with one of them by up to the whole way; the numbers of a formula
// text by a factor, whole numbers staying whole. A text that no longer compiles is not taken.
Variant Mutate(const Variant& parent, const MutationContext& context, unsigned what,
               double strength, VariantRng& rng);

// A child of a and b: the formula, each scale, the shift, the range mode and T2 taken from
// one or the other, the palette from one or the other or, now and then, their blend.
Variant Breed(const Variant& a, const Variant& b, VariantRng& rng);

// The palettes' distance in OKLab: the mean over the 16 slots.
double PaletteDistance(const std::array<Colour, kStoredColours>& a,
                       const std::array<Colour, kStoredColours>& b);

// The colours a fraction f of the way from a to b in OKLab, slot by slot.
std::array<Colour, kStoredColours> BlendPalettes(const std::array<Colour, kStoredColours>& a,
                                                 const std::array<Colour, kStoredColours>& b,
                                                 double f);

// The numbers of a formula text as they stand in it: where each starts, how long it is.
struct NumberInText {
  size_t at = 0, length = 0;
};
std::vector<NumberInText> NumbersIn(const std::string& text);

}  // namespace tess
