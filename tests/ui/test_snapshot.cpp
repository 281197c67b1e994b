// The one way from a snapshot to a picture: sketches first, each the picture's size, then the
// picture exactly as the frame painter paints it; a cancel shows nothing more.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "ui/snapshot.h"

namespace tess {
namespace {

Snapshot Scene() {
  Snapshot s;
  s.library = &kLibraryTess0707;
  s.InxFn = 36;
  s.patterns.M[36] = 3;
  s.patterns.Mz[36] = 4;
  for (int k = 0; k < kStoredColours; ++k) s.palettes.Pal[0][k] = RGB(15 * k, 100, 255 - 15 * k);
  return s;
}

TEST(Snapshot, SketchesComeFirstAndThePictureIsTheFramePaintersOwn) {
  const Snapshot scene = Scene();
  std::atomic<bool> cancelled{false};
  std::vector<platform::Image> sketches;
  platform::Image out;
  ASSERT_TRUE(PaintCoarseToFine(
      scene, 100, 70, cancelled, [&](const platform::Image& s) { sketches.push_back(s); }, out));
  ASSERT_FALSE(sketches.empty());
  for (const platform::Image& s : sketches) {
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.height, 70);
    EXPECT_EQ(s.pixels.size(), 7000u);
  }
  std::vector<uint8_t> rgb;
  RenderFrame(scene.Frame(100, 70, nullptr), rgb);
  EXPECT_EQ(out.pixels, ImageOf(rgb, 100, 70).pixels);
  // The coarse sketch's top left square is the frame's top left point.
  EXPECT_EQ(sketches[0].pixels[0], out.pixels[0]);
  EXPECT_EQ(sketches[0].pixels[31 * 100 + 31], out.pixels[0]);

  cancelled = true;
  sketches.clear();
  EXPECT_FALSE(PaintCoarseToFine(
      scene, 100, 70, cancelled, [&](const platform::Image& s) { sketches.push_back(s); }, out));
  EXPECT_TRUE(sketches.empty());
}

}  // namespace
}  // namespace tess
