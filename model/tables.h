// The program's database in memory: the pattern table, the palette table and the
// start-up settings. Every subsystem works on these tables; the settings file is
// their only persistent form.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tess {

inline constexpr int kTableSlots = 151;    // indices 0 to 150
inline constexpr int kPaletteSlots = 17;   // colour numbers 0 to 16; 16 is always black
inline constexpr int kStoredColours = 16;  // slots 0 to 15 come from the file

// Flags are 16-bit integers: true = -1, false = 0.
inline constexpr int16_t kTrue = -1;
inline constexpr int16_t kFalse = 0;

struct PatternTable {
  std::array<std::string, kTableSlots> StrNameFn{};  // UTF-8
  std::array<int16_t, kTableSlots> Spectr{};
  std::array<float, kTableSlots> M{};
  std::array<float, kTableSlots> Mz{};
  std::array<int16_t, kTableSlots> Up{};
  int16_t InxFns = -1;  // index of the last pattern in use
  bool operator==(const PatternTable&) const = default;
};

// A colour value: red in the lowest byte, green, blue, top byte 0.
using Colour = uint32_t;
constexpr Colour RGB(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }
constexpr unsigned Red(Colour c) { return c & 0xFF; }
constexpr unsigned Green(Colour c) { return (c >> 8) & 0xFF; }
constexpr unsigned Blue(Colour c) { return (c >> 16) & 0xFF; }

struct PaletteTable {
  std::array<std::string, kTableSlots> StrNameSps{};  // UTF-8
  std::array<std::array<Colour, kPaletteSlots>, kTableSlots> Pal{};
  int16_t InxSpectrs = -1;  // index of the last palette in use
  bool operator==(const PaletteTable&) const = default;
};

struct Settings {
  int16_t InxFn = 0;       // current pattern
  int16_t InxSpectr = 0;   // current palette
  int16_t InxNonStop = 0;  // true: Non-Stop slide mode, false: Stop-Card
  int16_t InxMsg = 0;      // true: hints shown
  int16_t InxAnalys = 0;   // true: database work, false: demo viewing
};

// A calendar date and time of day, local time.
struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// Whether the tables were edited (InxChanged): the close question and the palette slide's
// step back read it. Every edit marks it; a fresh database starts unedited, and a pattern
// slide that starts on a pattern other than the one it last ended on clears it again.
class EditState {
 public:
  void MarkEdited() { InxChanged_ = kTrue; }
  void Clear() { InxChanged_ = kFalse; }
  bool edited() const { return InxChanged_ != 0; }
  int16_t InxChanged() const { return InxChanged_; }

 private:
  int16_t InxChanged_ = kFalse;
};

struct Database {
  Settings settings;
  PatternTable patterns;
  PaletteTable palettes;
  EditState edits;

  // Start-up gives pattern 0 these values before the file is read.
  Database() {
    patterns.M[0] = 1.0f;
    patterns.Mz[0] = 16.0f;
    patterns.Up[0] = 0;
  }
};

}  // namespace tess
