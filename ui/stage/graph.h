// The cross-section graph of the current pattern along one row, and the click on the
// picture that chooses the row or reports a pixel's colour.
#pragma once

#include <string>

#include "ui/stage/stage.h"

namespace tess {

// Redraws the graph of pattern InxFn in palette InxSpectr for the ordinate argument y. It
// lets events run between its samples; a stop of the run it is drawn in, or another graph
// started meanwhile, ends it where it stands.
void SetGraphik(Stage& s, float y);

// A mouse button pressed over the picture at (X, Y) twips; `databaseWork` is the
// window's mode.
void PictureClick(Stage& s, double X, double Y, bool databaseWork);

// The mouse moved over the picture: a redraw of the graph left pending by a scale or
// shift command happens now.
void PictureMouseMove(Stage& s);

// A number with the given count of decimals, as the labels show it ("0.0", "0.000").
std::string FormatFixed(double v, int decimals);

}  // namespace tess
