// "Значения узора…" in the menu "Мастерская": the current pattern's name, `M`, `Mz` and `Up`
// typed exactly, where the scale buttons move a scale only in steps of 1 and 0.1. Any
// positive scale the tables can hold is taken, also one below what the buttons reach
// (0.5, 0.05); the name is renamed as Enter in the pattern list renames it, in every
// edition. This side reads the typed texts and puts them into the window; the platform
// shows the dialog.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace tess {

class MainWindow;

// The largest scale: the largest 32-bit float, which the tables and the settings file hold.
// The scale buttons themselves know no upper limit.
inline constexpr float kMaxScale = std::numeric_limits<float>::max();

// The shortest text that reads back as the same float: 1.2f gives "1.2", not
// "1.20000005", so that a value typed comes back as it was typed.
std::string ScaleText(float value);

// The values the texts say.
struct PatternValues {
  std::string name;
  float M = 1, Mz = 1;
  int16_t Up = 0;
};
struct ReadValues {
  std::optional<PatternValues> values;  // empty when a field is refused
  platform::ValuesCheck check;          // the first field refused, and why
};

// Reads what was typed. A scale is a number greater than 0 up to kMaxScale, with a decimal
// point or comma, taken as the nearest float; the shift a whole number of the 16-bit range;
// the name one that renaming takes, or the one `kept` points to (the pattern's name as it
// is), which stays even where renaming would not take it: the settings file holds longer
// names than may be typed.
// Blanks around a number do not count.
ReadValues ReadPatternValues(const platform::PatternValuesTexts& typed,
                             const std::string* kept = nullptr);

// The dialog's request for the current pattern as it is now.
platform::PatternValuesRequest PatternValuesRequest(const MainWindow& w);

// Puts the values into the current pattern all at once, as the scale and shift commands and
// renaming put them: the labels, the list and the graph follow, and a change marks the
// tables edited. Nothing changes when a field is refused; the refusal is told then.
bool ApplyPatternValues(MainWindow& w, platform::Services& sys,
                        const platform::PatternValuesTexts& typed);

// "Значения узора…": the dialog, then its values applied.
void EditPatternValues(MainWindow& w, platform::Services& sys);

}  // namespace tess
