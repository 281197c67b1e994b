// The window's record of its controls lives with the painting stage, which draws on the
// same controls; the window and its helpers find it here as well.
#pragma once

#include "ui/stage/controls.h"
