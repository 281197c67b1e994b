// The picture area's geometry and the column sweep that paints one cell.
#pragma once

#include "ui/stage/stage.h"

namespace tess {

// Recomputes the geometry after the picture area's size may have changed.
void SetSizes(Stage& s);
// Sets the progress line back to its start if the last pass reached the right edge.
void CheckProgressLine(Stage& s);
// Paints columns from ii up to the right edge E of the cell. Returns false when a stop
// was requested (ii then stands at the column being painted).
bool ColumnSweep(Stage& s, double E);

}  // namespace tess
