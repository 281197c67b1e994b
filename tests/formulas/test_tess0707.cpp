// Every printed reference value of the TESS0707 formula table.
#include "tests/formulas/reference_rows.h"

namespace tess {
namespace {

using testing::ExpectReferenceValues;
using testing::kTess0707Rows;

TEST(Tess0707Library, ReproducesEveryReferenceValue) {
  ExpectReferenceValues(kLibraryTess0707, kTess0707Rows);
}

}  // namespace
}  // namespace tess
