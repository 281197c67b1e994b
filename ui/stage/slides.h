// Slide frames: n cells side by side, either n patterns each in its own palette or one
// pattern in n palettes; in order or at random, frame after frame or one at a time.
#pragma once

#include "ui/stage/stage.h"

namespace tess {

void SetSlideFns(Stage& s, int16_t n);
void SetSlideSps(Stage& s, int16_t n);

// The next pattern (palette): in order, or a random jump with InxFnsRnd (InxSpsRnd) set;
// past the end it wraps to the start of the table.
void StepPattern(Stage& s);
void WrapPattern(Stage& s);
void StepPalette(Stage& s);
void WrapPalette(Stage& s);

// The first n characters of a UTF-8 text.
std::string LeftChars(const std::string& text, size_t n);

}  // namespace tess
