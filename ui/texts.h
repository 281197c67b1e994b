// What the three editions say in their hints and help boxes. The texts are data, one record
// per edition; the window asks for the text of a box or of a control's hint and shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tess {

// The help boxes of the menus: the main hint, one box for each of four menus, the two
// boxes about the program, and the box of the workshop's menu.
enum class HelpBox { Main, Mode, Patterns, Palettes, Options, Service, About, Authors, Workshop };

struct HelpText {
  std::string title;
  std::string text;  // the box's lines joined by "\n"
};

// Which control a hint is for.
enum class HintFor {
  // Toolbar buttons.
  File,
  NonStop,
  PatternCount,
  PatternOrder,
  PaletteCount,
  PaletteOrder,
  Clear,
  Analys,
  Vizir,
  Save,
  Full,
  // The right-hand and listing panels, the graph and the pattern-name labels LblFns(i).
  ScaleM,
  ScaleMz,
  Shift,
  PatternListTitle,
  PaletteListTitle,
  Graph,
  Listing,
  PatternName,
  // The palette-name labels LblSps(i).
  PaletteName,
};

struct EditionTexts;  // one record per edition, defined beside the texts

extern const EditionTexts kTextsTess0707;
extern const EditionTexts kTextsTess0705;
extern const EditionTexts kTextsTessora;

// The title and text of a help box; versionDate is StrVersionDate, shown in the authors box.
HelpText Help(const EditionTexts& texts, HelpBox box, std::string_view versionDate);

// The hint text of a control, or nullopt where the edition shows no hint for it.
// k: the count button's number 1 to 4 (PatternCount, PaletteCount); down: the state the text
// follows (NonStop: the button is down; Analys: InxAnalys is true). Both are ignored elsewhere.
std::optional<std::string> Hint(const EditionTexts& texts, HintFor what, int k = 0,
                                bool down = false);

}  // namespace tess
