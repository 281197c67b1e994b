// Pictures painted straight into files: the PNG's pixels are the frame painter's, its
// recipe paints the same bytes again, the mirrored repeat tiles without a seam, the bit
// depth follows slot 16, and a cancelled or failed export leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>

#include "formulas/arith.h"
#include "image/export.h"
#include "image/recipe.h"
#include "repeat/tile.h"
#include "tests/image/decoded_png.h"
#include "tests/image/temp_dir.h"
#include "tests/support/problem_text.h"

namespace tess {
namespace {

using testing::DecodePng;
using testing::ReadFileBytes;
using testing::TempDir;

// Values from 0 to 16.4 in bands: slots 0 to 16 all show.
bool Waves(FormulaState& s, double& z) {
  VARS;
  SETZ(8.2 + 8.2 * arith::Sin(2 * X + Y));
  return true;
}
// Never above 14: no slot 16.
bool Calm(FormulaState& s, double& z) {
  VARS;
  SETZ(7 + 7 * arith::Sin(2 * X + Y));
  return true;
}
// Slot 16 only in the lowest rows.
bool LateBlack(FormulaState& s, double& z) {
  VARS;
  // Outside Y > 0.9 the value is at most 7 + 7 = 14, so 15.7 is the one value here that can show
  // as slot 16.
  SETZ(Y > 0.9 ? 15.7 : 7 + 7 * arith::Sin(2 * X));
  return true;
}
// The frame is painted on several threads that all call the formula, so both are atomic. At -1 the
// countdown has already passed 0, and the flag is not raised until a test sets a new count.
std::atomic<int> gCallsToCancel{-1};
std::atomic<bool> gCancel{false};
bool Cancelling(FormulaState& s, double& z) {
  // fetch_sub returns the value before the decrement, so a single call sees 0 even when threads
  // race: a count of 0 cancels at the first call, 3000 at the 3001st. The call still delivers its
  // value; stopping is left to the painter.
  if (gCallsToCancel.fetch_sub(1) == 0) gCancel = true;
  return Waves(s, z);
}

// Owns the tables that its requests point to, so a Scene must outlive each request taken from it.
struct Scene {
  FormulaLibrary lib{"test", {}};
  PatternTable patterns;
  PaletteTable palettes;
  explicit Scene(Formula f = &Waves) {
    // Whatever formula index a request or a recipe names, the same function is called.
    for (auto& each : lib.formula) each = f;
    patterns.M.fill(1.5f);
    patterns.Mz.fill(1);
    patterns.StrNameFn[3] = "Волны";
    palettes.StrNameSps[2] = "Проба";
    // The red part 16 * k differs for each k, so no two stored colours are equal and a wrong slot
    // shows as a wrong pixel.
    for (int k = 0; k < kStoredColours; ++k) palettes.Pal[2][k] = RGB(16 * k, 255 - 16 * k, 9 * k);
    palettes.InxSpectrs = 2;
  }
  // Stores pointers, not copies: a table changed after this call still changes what the request
  // paints. Formula 3 and palette 2 are the entries that the constructor named.
  ExportRequest Request(int w, int h) {
    ExportRequest q;
    q.frame.library = &lib;
    q.frame.patterns = &patterns;
    q.frame.palettes = &palettes;
    q.frame.InxFn = 3;
    q.frame.InxSpectr = 2;
    q.frame.width = w;
    q.frame.height = h;
    q.frame.threads = 3;
    q.edition = "TESS0707";
    return q;
  }
};

// The pixels to expect, painted in memory without the export code, from the same request the
// export was given.
std::vector<uint8_t> Frame(const FrameRequest& r) {
  std::vector<uint8_t> rgb;
  RenderFrame(r, rgb);
  return rgb;
}

TEST(ExportPicture, ThePngHoldsTheFramesPixelsItsTitleAndResolution) {
  TempDir dir;
  Scene scene;
  ExportRequest q = scene.Request(123, 77);
  // PNG stores resolution as whole pixels per metre. 300 dots per inch is 11811.02 per metre, kept
  // as 11811, which is 299.9994 on the way back, so getting exactly 300 needs rounding.
  q.dpi = 300;
  ASSERT_TRUE(ExportPicture(dir / "p.png", q).ok());
  const testing::DecodedPng d = DecodePng(dir / "p.png");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 123);
  EXPECT_EQ(d.height, 77);
  EXPECT_EQ(d.rgb, Frame(q.frame));
  EXPECT_EQ(d.dpi, 300);
  EXPECT_EQ(d.texts.at("Title"), "Волны");
  // Compared as text, so the order and the number format of the recipe count too, not just its
  // values.
  EXPECT_EQ(d.texts.at(kRecipeKeyword), FormatRecipe(RecipeOf(q.frame, "TESS0707", Repeat::None)));
}

TEST(ExportPicture, ARecipePaintsTheSameBytesAgain) {
  TempDir dir;
  Scene scene;
  ExportRequest q = scene.Request(90, 61);
  q.frame.T2 = 0.3f;  // the formula does not read it, but the recipe keeps it
  q.frame.InxRange = 1;
  // Set after the request was made, which works because the request points at these tables. Values
  // unlike the constructor's 1.5 and 1 show that the recipe carries them and that the second
  // export does not get them from defaults.
  scene.patterns.M[3] = 1.7f;
  scene.patterns.Mz[3] = 0.9f;
  scene.patterns.Up[3] = -2;
  q.dpi = 96;
  ASSERT_TRUE(ExportPicture(dir / "first.png", q).ok());

  const RecipeResult read = ReadRecipeFromPng(dir / "first.png");
  ASSERT_TRUE(read.ok()) << testing::TextOf(read.problem);
  EXPECT_EQ(read.dpi, 96);
  EXPECT_EQ(read.recipe, RecipeOf(q.frame, "TESS0707", Repeat::None));
  // Fresh tables from the recipe alone.
  Scene again;
  // The second Scene lends its formula library and the names in its requests' defaults; its own
  // tables are replaced by these two, so numbers, names and colours can come from nowhere but the
  // recipe.
  PatternTable patterns;
  PaletteTable palettes;
  ApplyRecipe(read.recipe, patterns, palettes, 0);
  ExportRequest r = again.Request(read.recipe.width, read.recipe.height);
  r.frame.patterns = &patterns;
  r.frame.palettes = &palettes;
  r.frame.InxFn = read.recipe.formula;
  // The first picture used palette 2 and this one uses palette 0, into which the recipe was
  // applied. Equal files therefore also mean that a palette's index leaves no trace in the
  // picture.
  r.frame.InxSpectr = 0;
  r.frame.InxRange = read.recipe.range;
  r.frame.T2 = read.recipe.T2;
  r.repeat = read.recipe.repeat;
  r.dpi = read.dpi;
  r.edition = read.recipe.edition;
  ASSERT_TRUE(ExportPicture(dir / "again.png", r).ok());
  // Whole files are compared, so the title, the recipe text, the resolution and the compressed
  // data must match as well as the pixels.
  EXPECT_EQ(ReadFileBytes(dir / "again.png"), ReadFileBytes(dir / "first.png"));
}

// The repeat is the picture, its mirror image to the right and both mirrored below: each
// edge equals the edge it meets when the repeat is laid side by side or one above another.
TEST(ExportPicture, TheMirroredRepeatTilesWithoutASeam) {
  TempDir dir;
  Scene scene;
  // Odd sizes that are no multiple of the band: 23 rows make four bands of 5 and a last one of 3,
  // so the mirrored half has to begin with the short band.
  const int W = 37, H = 23;
  ExportRequest q = scene.Request(W, H);
  q.repeat = Repeat::Mirror;
  q.rowsPerBand = 5;  // the lower half paints the bands again, upwards
  ASSERT_TRUE(ExportPicture(dir / "r.png", q).ok());
  const testing::DecodedPng d = DecodePng(dir / "r.png");
  // These two must stop the test on a mismatch, because the lambda below indexes the pixels by the
  // doubled size without a check.
  ASSERT_EQ(d.width, 2 * W);
  ASSERT_EQ(d.height, 2 * H);
  const std::vector<uint8_t> frame = Frame(q.frame);
  const auto at = [&](int x, int y) {
    const uint8_t* p = &d.rgb[(static_cast<size_t>(y) * 2 * W + x) * 3];
    return RGB(p[0], p[1], p[2]);
  };
  for (int y = 0; y < 2 * H; ++y) {
    for (int x = 0; x < 2 * W; ++x) {
      // Maps a point of the repeat back to the frame. With W = 37, column 36 is frame column 36,
      // column 37 is 36 again and column 73 is 0; rows fold the same way around H = 23.
      const int fx = x < W ? x : 2 * W - 1 - x, fy = y < H ? y : 2 * H - 1 - y;
      const uint8_t* p = &frame[(static_cast<size_t>(fy) * W + fx) * 3];
      ASSERT_EQ(at(x, y), RGB(p[0], p[1], p[2])) << x << ", " << y;
    }
  }
  // Laid side by side, column 73 touches column 0 of the next copy, and both come from frame
  // column 0. Rows 45 and 0 meet likewise in the loop below.
  for (int y = 0; y < 2 * H; ++y) EXPECT_EQ(at(2 * W - 1, y), at(0, y)) << "row " << y;
  for (int x = 0; x < 2 * W; ++x) EXPECT_EQ(at(x, 2 * H - 1), at(x, 0)) << "column " << x;
  EXPECT_EQ(MirroredRepeat(frame, W, H), d.rgb);  // the preview's repeat is the file's
  EXPECT_EQ(ReadRecipeFromPng(dir / "r.png").recipe.repeat, Repeat::Mirror);
}

TEST(ExportPicture, AKaleidoscopeIsThePictureFoldedAndNamesItsTile) {
  TempDir dir;
  Scene scene;
  for (const Repeat repeat : {Repeat::P4m, Repeat::P3m1, Repeat::P6m}) {
    // P4m needs a square source, as the refusal at the end of this test shows; the other two
    // accept an oblong one.
    ExportRequest q = scene.Request(30, repeat == Repeat::P4m ? 30 : 20);
    q.repeat = repeat;
    q.rowsPerBand = 7;
    ASSERT_TRUE(ExportPicture(dir / "k.png", q).ok());
    const testing::DecodedPng d = DecodePng(dir / "k.png");
    const Fold fold = repeat == Repeat::P4m    ? Fold::P4m
                      : repeat == Repeat::P3m1 ? Fold::P3m1
                                               : Fold::P6m;
    const FoldSize f = FoldOfSource(fold, q.frame.width, q.frame.height);
    ASSERT_EQ(d.width, f.tileWidth);
    ASSERT_EQ(d.height, f.tileHeight);
    // One byte a point, in rows of sourceWidth. The painter fills rows of the frame's own width,
    // so the two widths must agree or the rows would land skewed.
    std::vector<uint8_t> slots(static_cast<size_t>(f.sourceWidth) * f.sourceHeight);
    // Takes the default band height while the export uses 7 rows, so a tile that depended on the
    // banding would differ here.
    SlotPainter painter(q.frame);
    for (int band = 0; band < painter.bandCount(); ++band) {
      painter.PaintBand(band, &slots[static_cast<size_t>(painter.FirstRow(band)) * f.sourceWidth]);
    }
    // The fold works on slots, before any colour is chosen; the palette is applied afterwards, in
    // the comparison below.
    const std::vector<uint8_t> tile = FoldTile(fold, f, slots.data());
    const auto& pal = scene.palettes.Pal[2];
    for (size_t k = 0; k < tile.size(); ++k) {
      ASSERT_EQ(RGB(d.rgb[3 * k], d.rgb[3 * k + 1], d.rgb[3 * k + 2]), pal[tile[k]]) << k;
    }
    const RecipeResult recipe = ReadRecipeFromPng(dir / "k.png");
    ASSERT_TRUE(recipe.ok());
    EXPECT_EQ(recipe.recipe.repeat, repeat);
    EXPECT_EQ(recipe.recipe.tileWidth, f.tileWidth);
    EXPECT_EQ(recipe.recipe.tileHeight, f.tileHeight);
  }
  // A square kaleidoscope of an oblong picture is refused.
  ExportRequest q = scene.Request(30, 20);
  q.repeat = Repeat::P4m;
  EXPECT_FALSE(ExportPicture(dir / "no.png", q).ok());
}

TEST(ExportPicture, FourBitsAPixelUnlessSlot16Shows) {
  // An indexed PNG has 1, 2, 4 or 8 bits a pixel. Sixteen entries fit in 4 bits, and a
  // seventeenth, for slot 16, forces 8.
  struct Case {
    const char* name;
    Formula formula;
    int16_t range;
    int bitDepth, paletteSize;
  };
  for (const Case& c :
       {Case{"slot 16 shows", &Waves, 0, 8, 17}, Case{"below slot 16", &Calm, 0, 4, 16},
        Case{"range mode 2 never reaches 16", &Waves, 2, 4, 16},
        Case{"slot 16 first shows in the last band", &LateBlack, 0, 8, 17}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Scene scene(c.formula);
    ExportRequest q = scene.Request(64, 90);
    q.frame.InxRange = c.range;
    // Bands of 10 rows, of which only the first two are kept: black in the last band
    // makes the export start again with 8 bits.
    q.rowsPerBand = 10;
    // Room for 1280 of the picture's 5760 points, that is two of its nine bands.
    q.heldPoints = 2 * 64 * 10;
    const ExportResult result = ExportPicture(dir / "p.png", q);
    ASSERT_TRUE(result.ok()) << testing::TextOf(result.problem);
    EXPECT_EQ(result.bitDepth, c.bitDepth);
    const testing::DecodedPng d = DecodePng(dir / "p.png");
    EXPECT_EQ(d.bitDepth, c.bitDepth);
    EXPECT_EQ(d.paletteSize, c.paletteSize);
    // The pixels must be right after a fresh start too, not just the depth.
    EXPECT_EQ(d.rgb, Frame(q.frame));
    // A given-up 4-bit attempt must not stay beside the picture.
    EXPECT_EQ(dir.Entries(), 1u);
  }
}

TEST(ExportPicture, APpmHoldsTheFramesPixels) {
  TempDir dir;
  Scene scene;
  ExportRequest q = scene.Request(50, 31);
  q.format = PictureFormat::Ppm;
  // 31 rows make four bands of 7 and one of 3, so the joints between bands and the short last band
  // are both covered by the byte comparison.
  q.rowsPerBand = 7;
  ASSERT_TRUE(ExportPicture(dir / "p.ppm", q).ok());
  const std::vector<uint8_t> rgb = Frame(q.frame);
  EXPECT_EQ(ReadFileBytes(dir / "p.ppm"), "P6\n50 31\n255\n" + std::string(rgb.begin(), rgb.end()));
}

TEST(ExportPicture, ACancelledExportLeavesThePictureThatWasThere) {
  Scene scene(&Cancelling);
  // One cancel comes at the very first point, the other after part of the picture's 10000 points
  // has been computed.
  for (const int at : {0, 3000}) {
    SCOPED_TRACE(at);
    TempDir dir;
    testing::WriteFileBytes(dir / "p.png", "the old picture");
    gCallsToCancel = at;
    // The previous round leaves the flag raised. Without this reset the second round would be
    // cancelled before it began and would no longer test a stop part way.
    gCancel = false;
    ExportRequest q = scene.Request(100, 100);
    q.frame.cancel = &gCancel;
    q.rowsPerBand = 10;
    const ExportResult r = ExportPicture(dir / "p.png", q);
    ASSERT_TRUE(r.problem.has_value());
    EXPECT_EQ(r.problem->kind, Problem::Kind::Cancelled);
    EXPECT_EQ(ReadFileBytes(dir / "p.png"), "the old picture");
    EXPECT_EQ(dir.Entries(), 1u);
  }
}

TEST(ExportPicture, AFailedWriteSaysWhyAndLeavesNothing) {
  TempDir dir;
  Scene scene;
  // The folder is missing, so the failure comes from opening a file, before there is anything to
  // clean up.
  ExportResult r = ExportPicture(dir / "no/such/p.png", scene.Request(10, 10));
  ASSERT_TRUE(r.problem.has_value());
  EXPECT_EQ(r.problem->kind, Problem::Kind::WriteFailed);
  EXPECT_EQ(testing::ErrorOf(r.problem), ENOENT);
  EXPECT_EQ(testing::TextOf(r.problem), "Не удалось записать картинку " + dir / "no/such/p.png" +
                                            ": нет такого файла или папки.");

  // A full disk, as a file size limit shows it.
  testing::WriteFileBytes(dir / "p.png", "the old picture");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Just the soft limit is lowered, so the process may raise it again without privileges.
  small.rlim_cur = 2000;
  // By default SIGXFSZ kills the process. Ignored, it lets the write past the limit fail with
  // EFBIG, which the export can report.
  const auto previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ExportRequest q = scene.Request(400, 300);
  // PPM is not compressed, so the size is certain: 400 * 300 * 3 bytes and a header of 15 make
  // 360015, far over the 2000 allowed.
  q.format = PictureFormat::Ppm;
  // The limit and the signal are put back before any check of the result, since a failing ASSERT
  // leaves the function at once and would hand the small limit to the tests that follow.
  r = ExportPicture(dir / "p.png", q);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  ASSERT_TRUE(r.problem.has_value());
  EXPECT_EQ(r.problem->kind, Problem::Kind::WriteFailed);
  EXPECT_EQ(testing::ErrorOf(r.problem), EFBIG);
  EXPECT_EQ(ReadFileBytes(dir / "p.png"), "the old picture");
  // Counts the old picture alone: no temporary file is left, and the first export did not create
  // the folder it missed.
  EXPECT_EQ(dir.Entries(), 1u);

  const ExportResult big = ExportPicture(dir / "big.png", scene.Request(kMaxPicturePixels + 1, 1));
  ASSERT_TRUE(big.problem.has_value());
  EXPECT_EQ(big.problem->kind, Problem::Kind::WriteFailed);
}

// A picture taken from the screen gets the palette the painted pictures have: the slots in
// their order, black as the 17th where it shows, the colours of other palettes after them.
TEST(ExportShown, ThePaletteIsTheSlotsInTheirOrder) {
  std::array<Colour, kPaletteSlots> slots{};
  // Red is at least 10 in each stored colour, so none of them equals black or the two extra
  // colours below, whose red is 0 and 1.
  for (int k = 0; k < kStoredColours; ++k) slots[k] = RGB(10 + 15 * k, 200 - 11 * k, 7 * k);
  slots[kPaletteSlots - 1] = RGB(0, 0, 0);
  const Colour other = RGB(0, 128, 0), another = RGB(1, 2, 3);
  struct Case {
    const char* what;
    std::vector<Colour> pixels;  // in order; the picture is 4 pixels wide
    bool withSlots;
    int entries, bitDepth;
  };
  // Entries follow from the pixels: the 16 stored slots count even when few show, black makes 17,
  // and two foreign colours after it make 19. Without slots just the two colours in use remain,
  // which fit in 1 bit.
  const std::vector<Case> cases = {
      {"a few slots, backwards", {slots[9], slots[3], slots[3], slots[0]}, true, 16, 4},
      {"slot 16 shows", {slots[5], slots[16], slots[2], slots[16]}, true, 17, 8},
      {"another palette's colours", {another, slots[1], other, slots[16]}, true, 19, 8},
      {"without a palette", {another, other, another, other}, false, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<uint8_t> rgb;
    for (const Colour p : c.pixels) {
      rgb.insert(rgb.end(), {static_cast<uint8_t>(Red(p)), static_cast<uint8_t>(Green(p)),
                             static_cast<uint8_t>(Blue(p))});
    }
    const ExportResult r =
        ExportShown(dir / "shown.png", 4, 1, rgb, c.withSlots ? slots.data() : nullptr, 96, {}, 2);
    ASSERT_TRUE(r.ok()) << testing::TextOf(r.problem);
    const auto png = DecodePng(dir / "shown.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.paletteSize, c.entries);
    EXPECT_EQ(png.bitDepth, c.bitDepth);
    EXPECT_EQ(png.rgb, rgb);
    // The bound keeps to slots that are in the file: 16 entries check indices 0 to 15, while 19
    // entries check the 17 slots and leave out the foreign colours behind them.
    if (c.withSlots) {
      // Every slot's colour stands at its slot's index.
      for (int k = 0; k < std::min(c.entries, kPaletteSlots); ++k) {
        EXPECT_EQ(png.palette[k], slots[k]) << k;
      }
    } else {
      // With no slots to fix the order, the colour met first in the row stands first.
      EXPECT_EQ(png.palette, (std::vector<uint32_t>{another, other}));
    }
  }
}

TEST(ExportShown, MoreThan256ColoursAreWrittenAsRgb) {
  TempDir dir;
  std::array<Colour, kPaletteSlots> slots{};
  std::vector<uint8_t> rgb;
  for (int k = 0; k < 300; ++k) {
    // Red and green together spell k, so all 300 pixels differ: 255 gives (255, 0, 9) and 256
    // gives (0, 1, 9). A PNG palette ends at 256 entries, so none can hold them.
    rgb.insert(rgb.end(), {static_cast<uint8_t>(k % 256), static_cast<uint8_t>(k / 256), 9});
  }
  ASSERT_TRUE(ExportShown(dir / "many.png", 300, 1, rgb, slots.data(), 0, {}, 1).ok());
  const auto png = DecodePng(dir / "many.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(png.rgb, rgb);
  const ExportResult failed = ExportShown(dir / "no/such.png", 300, 1, rgb, slots.data(), 0, {}, 1);
  ASSERT_TRUE(failed.problem.has_value());
  EXPECT_EQ(failed.problem->kind, Problem::Kind::WriteFailed);
  EXPECT_EQ(testing::ErrorOf(failed.problem), ENOENT);
}

}  // namespace
}  // namespace tess
