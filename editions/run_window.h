// Starts one edition's window and runs it until it is closed.
#pragma once

#include "ui/edition.h"

namespace tess {

int RunWindow(const Edition& edition, int argc, char** argv);

}  // namespace tess
