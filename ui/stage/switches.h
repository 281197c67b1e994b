// Where the editions differ in the window's painting.
#pragma once

namespace tess {

struct RenderSwitches {
  bool shortLogLines = false;       // SetSlideFns logs "Uzor = ... Pal = ..." lines too
  bool paletteStepBack = true;      // SetSlideSps starts one palette back after an edit
  bool graphHalfOrdinate = true;    // the graph samples at y / 2 (else at y, drawn + 0.5)
  bool colourMessageOnClick = true; // a click outside database work reports the colour
  bool clickLabelTimes180 = true;   // LblFnGraph shows y * 180 (else y)
  bool clickShowsYmaxSMinusY = false;  // LblYY gets "YmaxS - Y = ..."
};

}  // namespace tess
