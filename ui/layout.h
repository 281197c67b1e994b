// The main window's control tree: every control with its fixed properties, and the menu
// bar. What changes while the program runs (panel positions, label texts, check marks that
// follow a state) is set later by the window's logic.
#pragma once

#include <array>
#include <memory>

#include "platform/controls.h"
#include "ui/controls.h"
#include "ui/edition.h"

namespace tess {

// A control's place inside its container, in twips.
struct Placement {
  double left, top, width, height;
};

// How the window of an edition differs from the others.
struct EditionLayout {
  // Pattern-name labels LblFns and palette-name labels LblSps, each numbered from 1.
  int nameLabels;
  // Faces of the count buttons GP3DFns(1) to (4) and GP3DSps(1) to (4).
  std::array<const char*, 4> patternCountFaces;
  std::array<const char*, 4> paletteCountFaces;
  // Captions of the count items mnuSlideFns(4) to (7) and mnuSlideSps(4) to (7).
  std::array<const char*, 4> patternCountItems;
  std::array<const char*, 4> paletteCountItems;

  // The vertical lines exist: LineV and LnVizirV on the picture, LnVert in the graph.
  bool verticalLines;
  // LblFnGraph shows the ordinate of the last cross-section click.
  bool graphLabelShown;
  // The read-out label LblYY in the bottom strip.
  bool readOutLabel;
  Placement readOut;

  // Right-hand panel PicFunct (its own position is set by the layout pass).
  double functWidth, functHeight;
  // Space between the right-hand panel and the listing panel under it.
  double listingGap;
  // The pattern list's title sits in the header strip instead of the right-hand panel
  // and follows the panel's left edge.
  bool patternTitleInHeader;
  Placement patternTitle;  // LblFnLst
  Placement patternList;   // CboFunction
  Placement valueBoxes;    // PicMMS
  Placement firstRange;    // CmdRange(0); the other two follow 240 lower each
  Placement paletteTitle;  // LblSpectr
  Placement paletteList;   // CboSpectr
  Placement graph;         // PicGraph
  Placement strip;         // Pic0F
};

// Creates the window MDIForm1 with every control and menu of `edition`, and points the
// members of `c` at them. The level lines LnHorizonal(1) to (16) are made later by
// SetRange; LblYY and the vertical lines stay null in the editions without them.
std::unique_ptr<platform::FrameWindow> BuildMainWindow(WindowControls& c, const Edition& edition);

}  // namespace tess
