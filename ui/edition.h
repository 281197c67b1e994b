// Everything in which the three programs differ, in one record per edition. Shared code
// reads the record; nothing is chosen at compile time.
#pragma once

#include <array>
#include <string_view>

#include "formulas/pattern.h"

namespace tess {

struct Edition {
  const char* name;  // also the program file's base name: TESS0707, TESS0705, Tessora
  const FormulaLibrary* library;
  std::array<int, 4> slideCounts;  // cells per frame of the four count buttons
};

extern const Edition kEditionTess0707;
extern const Edition kEditionTess0705;
extern const Edition kEditionTessora;

// The edition of that name (case as written), or nullptr.
const Edition* FindEdition(std::string_view name);

}  // namespace tess
