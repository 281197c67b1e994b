/*
 * Builds the three edition records and finds them by name. The two older layouts are derived from
 * the primary one while compiling: WithFourCounts swaps the count texts, then Tess0705 or Tessora
 * changes its own fields. A value altered in the primary layout therefore reaches the older ones
 * too, unless a later step overrides it. Switches not named in a record keep the defaults of their
 * struct.
 */
#include "ui/edition.h"

#include "ui/layout.h"
#include "ui/texts.h"

namespace tess {

namespace {

// The primary edition: eight cells per frame at most, nine name labels to a row.
constexpr EditionLayout kLayoutTess0707 = {
    .nameLabels = 9,
    .patternCountFaces = {"У-1", "У-2", "У-4", "У-8"},
    .paletteCountFaces = {"П-1", "П-2", "П-4", "П-8"},
    .patternCountItems = {"Один Узор на весь экран", "Два Узора на экран", "Четыре Узора на экран",
                          "Восемь Узоров на экран"},
    .paletteCountItems = {"Одна Палитра на Узор", "Две Палитры на Узор", "Четыре Палитры на Узор",
                          "Восемь Палитр на Узор"},
    .verticalLines = true,
    .graphLabelShown = false,
    .readOutLabel = false,
    .readOut = {},
    .functWidth = 4290,
    .functHeight = 5520,
    .listingGap = 60,
    .patternTitleInHeader = false,
    .patternTitle = {60, 0, 4155, 255},
    .patternList = {60, 240, 4155, 315},
    .valueBoxes = {60, 615, 3615, 780},
    .firstRange = {3720, 615, 495, 255},
    .paletteTitle = {60, 1455, 4155, 255},
    .paletteList = {60, 1695, 4155, 315},
    .graph = {60, 2055, 3600, 3390},
    .strip = {3660, 2055, 555, 3390},
};

// The older editions count up to four cells and keep four name labels.
constexpr EditionLayout WithFourCounts(EditionLayout l) {
  // The parameter is a copy, so the primary layout keeps its values. The faces and items stand in
  // the order of the edition's slideCounts: the third says three here and goes with the 3 in {1,
  // 2, 3, 4}.
  l.nameLabels = 4;
  l.patternCountFaces = {"У-1", "У-2", "У-3", "У-4"};
  l.paletteCountFaces = {"П-1", "П-2", "П-3", "П-4"};
  l.patternCountItems = {"Один Узор на весь экран", "Два Узора на экран", "Три Узора на экран",
                         "Четыре Узора на экран"};
  l.paletteCountItems = {"Одна Палитра на Узор", "Две Палитры на Узор", "Три Палитры на Узор",
                         "Четыре Палитры на Узор"};
  return l;
}

// TESS0705 reports a cross-section click in LblFnGraph and in the read-out label LblYY.
constexpr EditionLayout Tess0705(EditionLayout l) {
  l.graphLabelShown = true;
  l.readOutLabel = true;
  l.readOut = {7680, 30, 4200, 270};
  return l;
}

// The base edition has horizontal visors only and a shorter right-hand panel with the
// pattern list on top; the list's title lives in the header strip.
constexpr EditionLayout Tessora(EditionLayout l) {
  // Where only `top` is set, the other sides stay as in the primary layout. The graph moves from
  // 2055 to 360 and, 3390 high, ends at 3750, just above the value boxes at 3840. Moving one of
  // these means checking its neighbours.
  l.verticalLines = false;
  l.functWidth = 4260;
  l.functHeight = 5310;
  l.listingGap = 120;
  l.patternTitleInHeader = true;
  l.patternTitle = {0, 45, 4155, 255};
  l.patternList = {0, 0, 4155, 315};
  l.graph.top = 360;
  l.strip.top = 360;
  l.valueBoxes.top = 3840;
  l.firstRange.top = 3840;
  l.paletteTitle.top = 4680;
  l.paletteList.top = 4920;
  return l;
}

// The inner call runs first. The two steps set different fields, so neither undoes the other.
constexpr EditionLayout kLayoutTess0705 = Tess0705(WithFourCounts(kLayoutTess0707));
constexpr EditionLayout kLayoutTessora = Tessora(WithFourCounts(kLayoutTess0707));

}  // namespace

// The values follow the field order of Edition. The counts must match the layout's faces: the
// fourth button reads "У-8" and stands for 8 cells. The header's extern declaration gives this
// const object external linkage; without it the record would be local to this source.
const Edition kEditionTess0707 = {"TESS0707",        &kLibraryTess0707, {1, 2, 4, 8},
                                  &kLayoutTess0707,  RenderSwitches{},  WindowSwitches{},
                                  &kTextsTess0707,   &kSaveQuestion};

// Named switches must keep the order in which their struct declares them, as C++ requires of
// designated initializers.
const Edition kEditionTess0705 = {
    "TESS0705",
    &kLibraryTess0705,
    {1, 2, 3, 4},
    &kLayoutTess0705,
    RenderSwitches{.colourMessageOnClick = false, .clickShowsYmaxSMinusY = true},
    WindowSwitches{.clearBeeps = false,
                   .visorKeepsFlag = false,
                   .orderCommandsShow = false,
                   .renaming = true,
                   .keyCodeBox = true},
    &kTextsTess0705,
    &kSaveQuestion};

const Edition kEditionTessora = {
    "Tessora",
    &kLibraryTessora,
    {1, 2, 3, 4},
    &kLayoutTessora,
    RenderSwitches{.shortLogLines = true,
                   .paletteStepBack = false,
                   .graphHalfOrdinate = false,
                   .colourMessageOnClick = false,
                   .clickLabelTimes180 = false},
    WindowSwitches{.clearBeeps = false,
                   .clearResetsProgress = false,
                   .visorKeepsFlag = false,
                   .orderCommandsShow = false,
                   .mainAreaFraction = 0.8,
                   .renaming = true},
    &kTextsTessora,
    &kSaveQuestionBase};

// Compares characters, not addresses, so a name from any buffer will do, but "tessora" finds
// nothing. The result points to a record that lives as long as the program and is not to be freed.
const Edition* FindEdition(std::string_view name) {
  for (const Edition* e : {&kEditionTess0707, &kEditionTess0705, &kEditionTessora}) {
    if (name == e->name) return e;
  }
  return nullptr;
}

}  // namespace tess
