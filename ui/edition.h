// Everything in which the three programs differ, in one record per edition. Shared code
// reads the record; nothing is chosen at compile time.
#pragma once

#include <array>
#include <string_view>

#include "formulas/pattern.h"
#include "ui/stage/switches.h"
#include "store/editing.h"
#include "ui/window_switches.h"

namespace tess {

struct EditionLayout;  // ui/layout.h
struct EditionTexts;   // ui/texts.h

struct Edition {
  const char* name;  // also the program file's base name: TESS0707, TESS0705, Tessora
  const FormulaLibrary* library;
  std::array<int, 4> slideCounts;  // cells per frame of the four count buttons
  const EditionLayout* layout;     // the window's controls where they differ
  RenderSwitches render;           // painting, slides and graph
  WindowSwitches window;           // commands and layout passes
  const EditionTexts* texts;       // hints and help boxes
  const SaveQuestion* saveQuestion;
};

extern const Edition kEditionTess0707;
extern const Edition kEditionTess0705;
extern const Edition kEditionTessora;

// The edition of that name (case as written), or nullptr.
const Edition* FindEdition(std::string_view name);

}  // namespace tess
