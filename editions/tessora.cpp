// The program Tessora.
#include "editions/run_window.h"

int main(int argc, char** argv) { return tess::RunWindow(tess::kEditionTessora, argc, argv); }
