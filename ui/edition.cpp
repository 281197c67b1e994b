#include "ui/edition.h"

namespace tess {

const Edition kEditionTess0707 = {"TESS0707", &kLibraryTess0707, {1, 2, 4, 8}};
const Edition kEditionTess0705 = {"TESS0705", &kLibraryTess0705, {1, 2, 3, 4}};
const Edition kEditionTessora = {"Tessora", &kLibraryTessora, {1, 2, 3, 4}};

const Edition* FindEdition(std::string_view name) {
  for (const Edition* e : {&kEditionTess0707, &kEditionTess0705, &kEditionTessora}) {
    if (name == e->name) return e;
  }
  return nullptr;
}

}  // namespace tess
