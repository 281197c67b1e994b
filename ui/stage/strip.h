// The palette strip beside the graph, the graph's level lines, and the range mode.
#pragma once

#include "ui/stage/stage.h"

namespace tess {

// Shows palette p in the 16 strip cells; a palette outside the table is reported per cell.
void SetColor(Stage& s, int16_t p);
// Lays out the strip cells and the graph's level lines for the current range mode.
void SetRange(Stage& s);
// The range button k (0, 1, 2) was pressed.
void RangeCommand(Stage& s, int k);

}  // namespace tess
