// The program TESS0707.
#include "editions/run_window.h"

int main(int argc, char** argv) { return tess::RunWindow(tess::kEditionTess0707, argc, argv); }
