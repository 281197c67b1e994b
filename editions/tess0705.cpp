// The program TESS0705.
#include "editions/run_window.h"

int main(int argc, char** argv) { return tess::RunWindow(tess::kEditionTess0705, argc, argv); }
