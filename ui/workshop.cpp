/*
 * Carries out the window's commands that move pictures, print files, recipes and palettes to and
 * from files. A picture or print command first freezes the tables and the picture area into shared
 * constant objects, and the dialogs' previews and the background work read those, so the window
 * can go on changing meanwhile. Repeats of the pattern go through one plan, which both the picture
 * export and the print files follow, so a tile comes out the same in each. What the work failed at
 * is handed back through a shared optional and told when the task is done. Recipes and palettes go
 * the other way: the checks come first, and the tables are changed through MainWindow once they
 * have passed.
 */
#include "ui/workshop.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

#include "image/export.h"
#include "image/image_file.h"
#include "image/png_encoder.h"
#include "model/words.h"
#include "notation/program.h"
#include "palette/colour_library.h"
#include "palette/from_picture.h"
#include "palette/print_set.h"
#include "render/frame.h"
#include "render/oklab.h"
#include "render/scheduler.h"
#include "repeat/lattice.h"
#include "repeat/tile.h"
#include "store/location.h"
#include "ui/colourways.h"
#include "ui/error_report.h"
#include "ui/main_window.h"
#include "ui/pattern_values.h"
#include "ui/snapshot.h"
#include "ui/stage/graph.h"
#include "ui/stage/strip.h"

namespace tess {

namespace {

constexpr const char* kSavePictureTitle = "Сохранить картинку";
constexpr const char* kOpenRecipeTitle = "Открыть рецепт картинки";
constexpr const char* kExportPaletteTitle = "Экспорт палитры";
constexpr const char* kImportPaletteTitle = "Импорт палитры";
constexpr const char* kPaletteFromPictureTitle = "Палитра из картинки";
constexpr const char* kPrintFilesTitle = "Файлы для печати";
// Starts with a line break because it is put after a reason. It belongs only to refusals made
// before the tables are touched.
constexpr const char* kNothingChanged = "\nНичего не изменено.";

constexpr const char* kPngFilter = "Картинка PNG (*.png)|*.png";
// The export's filter says at once what is written: its pairs are, in this order, the
// current palette and all palettes, each as GIMP and as Adobe files.
constexpr const char* kPaletteExportFilter =
    "Палитра GIMP (*.gpl)|*.gpl|Adobe Swatch Exchange (*.ase)|*.ase|"
    "Все палитры, GIMP (*.gpl)|*.gpl|Все палитры, Adobe Swatch Exchange (*.ase)|*.ase";
constexpr const char* kPaletteImportFilter =
    "Палитры GIMP и Adobe (*.gpl *.ase)|*.gpl;*.ase|Палитра GIMP (*.gpl)|*.gpl|"
    "Adobe Swatch Exchange (*.ase)|*.ase|Все файлы (*)|*";
constexpr const char* kPictureFilter =
    "Картинки PNG и JPEG (*.png *.jpg *.jpeg)|*.png;*.jpg;*.jpeg|Все файлы (*)|*";

// Stands in wherever a choice brings no resolution of its own (0 or less), and gives the paper
// presets their size in pixels.
constexpr int kPrintDpi = 300;

}  // namespace

// The periods of a scene's pattern, looked for once for each search range: the dialog's
// previews and the export share them.
struct LatticeMemo {
  // Guards the three fields below. It is held to read or store a result but not during the search,
  // so two threads may look for the same periods at once and the later one simply stores its own
  // result over the first.
  std::mutex m;
  bool found = false;
  // The key of the stored result, compared exactly. That works because the same scale and size go
  // through the same arithmetic and give the same double; another size gives another range and a
  // new search.
  double range = 0;
  Lattice lattice;
};

// What a picture is painted from, with what the file says of it besides.
struct PictureScene : Snapshot {
  // Goes into the recipe in the picture file. TakeRecipe refuses a recipe whose edition differs
  // from the running program's.
  std::string edition;
  std::string title;   // of a picture as shown
  bool valid = false;  // the current pattern and palette are entries of the tables
  // Copies of a scene share this memo, and it is keyed by the range alone. A copy given another
  // pattern would need a memo of its own, or it could be handed the first pattern's periods.
  std::shared_ptr<LatticeMemo> periods = std::make_shared<LatticeMemo>();
};

namespace {

using Scene = PictureScene;

// Whether the scene's pattern and palette are entries of its tables.
bool Valid(const Scene& s) {
  // InxFns and InxSpectrs are the last used numbers, not counts, hence <=: with InxFns 4 the
  // numbers 0 to 4 pass. The test against kTableSlots keeps the index inside the arrays even if
  // the stored last number is too large.
  return s.InxFn >= 0 && s.InxFn <= s.patterns.InxFns && s.InxFn < kTableSlots &&
         s.InxSpectr >= 0 && s.InxSpectr <= s.palettes.InxSpectrs && s.InxSpectr < kTableSlots;
}

std::shared_ptr<const Scene> TakeScene(const MainWindow& w) {
  // Filled here and then handed out as const, so previews and workers can hold it as long as they
  // need without seeing later edits of the tables.
  auto s = std::make_shared<Scene>();
  static_cast<Snapshot&>(*s) = w.TakeSnapshot();
  s->edition = w.edition().name;
  s->valid = Valid(*s);
  // The names over the cells of the frame on the screen, or the current pattern's.
  for (const std::string& name : w.CellNames()) {
    // Several cells give one title, such as "A; B"; the separator is added only once there is
    // something before it.
    if (!s->title.empty()) s->title += "; ";
    s->title += name;
  }
  // The name is read only after valid has been set, since an InxFn outside the table must not
  // index the names. With no cells and no valid pattern the title stays empty, and WriteShown then
  // leaves it out of the file.
  if (s->title.empty() && s->valid) s->title = s->patterns.StrNameFn[s->InxFn];
  return s;
}

std::vector<uint8_t> RgbOf(const platform::Image& image) {
  // Three bytes a pixel in the order red, green, blue, with no padding between rows: pixel 2 fills
  // bytes 6 to 8.
  std::vector<uint8_t> rgb(image.pixels.size() * 3);
  for (size_t k = 0; k < image.pixels.size(); ++k) {
    const Colour c = platform::Picture::FromDisplay(image.pixels[k]);
    rgb[3 * k] = static_cast<uint8_t>(Red(c));
    rgb[3 * k + 1] = static_cast<uint8_t>(Green(c));
    rgb[3 * k + 2] = static_cast<uint8_t>(Blue(c));
  }
  return rgb;
}

// Position t of a mirrored repeat of n: the picture, then itself backwards.
int Mirrored(int t, int n) {
  // t must lie in 0 to 2n - 1, so callers take it modulo 2n first. With n = 4, t = 3 and t = 4
  // both give 3, and t = 7 gives 0: the edge pixel appears twice, and the next period starts on
  // the pixel it ended with.
  return t < n ? t : 2 * n - 1 - t;
}

// The painted tile fitted into width x height: as it is, or a repeat three times each way.
platform::Image Fitted(const platform::Image& painted, bool repeat, int width, int height) {
  // Without a repeat the caller has already painted at the full size, so there is nothing to fit.
  if (!repeat) return painted;
  platform::Image out;
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<size_t>(width) * height, 0);
  const int w = painted.width, h = painted.height;
  for (int y = 0; y < height; ++y) {
    const int sy = Mirrored(y % (2 * h), h);
    for (int x = 0; x < width; ++x) {
      const int sx = Mirrored(x % (2 * w), w);
      out.pixels[static_cast<size_t>(y) * width + x] =
          painted.pixels[static_cast<size_t>(sy) * w + sx];
    }
  }
  return out;
}

using platform::RepeatKind;

bool IsTrueTile(RepeatKind k) {
  // These four rest on periods found in the pattern itself, so they can fail for a pattern that
  // has none. The other kinds are folded from any painted source by reflection.
  return k == RepeatKind::Smallest || k == RepeatKind::Straight || k == RepeatKind::HalfDrop ||
         k == RepeatKind::HalfBrick;
}

TileType TileTypeOf(RepeatKind k) {
  // Any kind not named here becomes Smallest, so this is meant for kinds that have passed
  // IsTrueTile.
  return k == RepeatKind::Straight    ? TileType::Straight
         : k == RepeatKind::HalfDrop  ? TileType::HalfDrop
         : k == RepeatKind::HalfBrick ? TileType::HalfBrick
                                      : TileType::Smallest;
}

Fold FoldOf(RepeatKind k) {
  // Any kind not named here becomes Mirror, so true tiles have to be sorted out before this is
  // called.
  return k == RepeatKind::P4m    ? Fold::P4m
         : k == RepeatKind::P3m1 ? Fold::P3m1
         : k == RepeatKind::P6m  ? Fold::P6m
                                 : Fold::Mirror;
}

Repeat RepeatOf(TileType t) {
  // Smallest shares Repeat::Straight, because its tile is laid in plain rows and columns too.
  return t == TileType::HalfDrop    ? Repeat::HalfDrop
         : t == TileType::HalfBrick ? Repeat::HalfBrick
                                    : Repeat::Straight;
}

Repeat RepeatOf(Fold f) {
  // Mirror has no branch and would come out as P6m. PlanRepeatOf therefore picks Repeat::Mirror
  // itself and calls this for the kaleidoscopes only.
  return f == Fold::P4m ? Repeat::P4m : f == Fold::P3m1 ? Repeat::P3m1 : Repeat::P6m;
}

// The periods of the scene's pattern, looked for as far as three times the plane that a
// picture of width x height shows.
Lattice PeriodsOf(const Scene& scene, int width, int height, const std::atomic<bool>& cancelled) {
  // InxFn has to be an entry of the table already; it is used as an index without a test.
  const float M = scene.patterns.M[scene.InxFn];
  LatticeSearch search;
  // The longer side counts, so that a tall or a wide picture is searched as far in either
  // direction.
  search.range = 3 * PlaneStep(M, width) * std::max(width, height);
  {
    // The lock ends with this block, before the search, so a preview that finds its answer stored
    // does not wait for another thread's long search.
    const std::lock_guard<std::mutex> lock(scene.periods->m);
    if (scene.periods->found && scene.periods->range == search.range) return scene.periods->lattice;
  }
  const Lattice L = FindLattice(scene.Frame(width, height, &cancelled), search);
  // A search that was cut short is not stored: the next caller with the same range would take its
  // partial answer for the final one.
  if (!L.cancelled && !cancelled) {
    const std::lock_guard<std::mutex> lock(scene.periods->m);
    scene.periods->found = true;
    scene.periods->range = search.range;
    scene.periods->lattice = L;
  }
  return L;
}

// The true tile of the choice (its size the tile asked for); not ok when the search was
// cancelled or the pattern has no such tile, with the reason and the folded repeats offered.
TilePlan TrueTileOf(const Scene& scene, const platform::PictureChoice& choice,
                    const std::atomic<bool>& cancelled) {
  const Lattice L = PeriodsOf(scene, choice.width, choice.height, cancelled);
  TilePlan plan;
  // The plan goes back unfilled on a cancel, without a reason in its text. Callers that show the
  // text look at the cancel flag before they look at ok.
  if (L.cancelled || cancelled) return plan;
  const int dpi = choice.dpi > 0 ? choice.dpi : kPrintDpi;
  TileRequest want;
  want.type = TileTypeOf(choice.repeat);
  // The pixels asked for become centimetres on paper: 3000 pixels at 300 dpi are 3000 × 2.54 / 300
  // = 25.4 cm.
  want.widthCm = choice.width * 2.54 / dpi;
  want.heightCm = choice.height * 2.54 / dpi;
  want.dpi = dpi;
  plan = PlanTile(L, scene.patterns.M[scene.InxFn], want);
  if (!plan.ok) {
    plan.text +=
        " Бесшовный раппорт из любого узора дают зеркальные: зеркальный (pmm) и "
        "калейдоскопы p4m, p3m1 и p6m.";
  }
  return plan;
}

}  // namespace

// Laid straight, or with each column half a tile lower than the one before (half-drop), or
// each row half a tile to the right (half-brick).
void InTile(TileType type, int w, int h, int x, int y, int& tx, int& ty) {
  // Needs w and h of at least 1, and x and y not negative. For a straight tile these two
  // remainders are the whole answer; the shifted layings replace one of them below.
  tx = x % w;
  ty = y % h;
  // With w = 8 and h = 10, the point x = 8, y = 0 is in column 1, so 0 - 1 × 5 = -5, and the tile
  // row is 5; row 0 comes at y = 5, half a tile lower. The remainder of a negative number is
  // negative in C++, so h is added and the remainder taken again.
  if (type == TileType::HalfDrop) ty = ((y - x / w * (h / 2)) % h + h) % h;
  // The same with the axes exchanged: the row number y / h decides the shift, and odd rows start
  // half a tile to the right. The half is a whole number of pixels, which is exact for an even w.
  if (type == TileType::HalfBrick) tx = ((x - y / h * (w / 2)) % w + w) % w;
}

namespace {

// The tile laid over width x height, with its seams marked (a dashed line on the first
// pixels of each tile) on request.
platform::Image Laid(const platform::Image& tile, TileType type, int width, int height,
                     bool seams) {
  platform::Image out;
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<size_t>(width) * height, 0);
  const int w = tile.width, h = tile.height;
  // An empty tile would make InTile divide by zero; the picture goes back filled with zeros
  // instead.
  if (w < 1 || h < 1) return out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int tx, ty;
      InTile(type, w, h, x, y, tx, ty);
      uint32_t c = tile.pixels[static_cast<size_t>(ty) * w + tx];
      // The dashes change every three pixels along the edge: x + y of 0 to 2 gives black, 3 to 5
      // white. Using both keeps the seam visible on light and dark patterns.
      if (seams && (tx == 0 || ty == 0)) c = (x + y) / 3 % 2 ? 0xFFFFFFFFu : 0xFF000000u;
      out.pixels[static_cast<size_t>(y) * width + x] = c;
    }
  }
  return out;
}

// Tiles of w x h, three or more each way, fitting width x height.
void TileFitting(double aspect, int width, int height, int& w, int& h) {
  // aspect is height over width. For aspect 2 in 300 × 300 the width starts at 100 and the height
  // at 200; that is over a third of the height, so the tile becomes 50 × 100, three rows of six.
  w = std::max(2, width / 3);
  h = std::max(2, static_cast<int>(std::lround(w * aspect)));
  // Below 6 pixels of height a third would be less than the smallest tile of 2, so the size found
  // from the width is kept.
  if (h > height / 3 && height >= 6) {
    h = std::max(2, height / 3);
    w = std::max(2, static_cast<int>(std::lround(h / aspect)));
  }
  // Even sides let InTile shift by exactly half a tile; with an odd side the preview would show a
  // half-drop or half-brick a little out of place.
  w -= w % 2;
  h -= h % 2;
  w = std::max(w, 2);
  h = std::max(h, 2);
}

std::string Centimetres(int pixels, int dpi) {
  char buffer[32];
  // 1000 pixels at 300 dpi print as "8.47" and leave as "8,47", the decimal comma of the Russian
  // text around them. A dpi of 0 counts as 1 so that the division stands.
  std::snprintf(buffer, sizeof buffer, "%.2f", pixels * 2.54 / std::max(1, dpi));
  std::string out = buffer;
  for (char& c : out) {
    if (c == '.') c = ',';
  }
  return out;
}

// What a fold's tile is, in the picture dialog's words.
std::string FoldNote(Fold fold, const FoldSize& real, int dpi) {
  return std::string("Раппорт «") + FoldName(fold) + "»: " + std::to_string(real.tileWidth) +
         " × " + std::to_string(real.tileHeight) + " точек, " + Centimetres(real.tileWidth, dpi) +
         " × " + Centimetres(real.tileHeight, dpi) + " см; складывается прямо, без шва, из узора " +
         std::to_string(real.sourceWidth) + " × " + std::to_string(real.sourceHeight) +
         " точек и его отражений.";
}

// A true tile or a kaleidoscope, tiled over width x height at the preview's size: the same
// part of the plane as the file's tile, in fewer pixels.
bool PaintRepeatPreview(const Scene& scene, const platform::PictureChoice& choice, int width,
                        int height, const std::atomic<bool>& cancelled, platform::Image& out) {
  if (IsTrueTile(choice.repeat)) {
    const TilePlan plan = TrueTileOf(scene, choice, cancelled);
    // Tested before ok, because a cancelled search also gives a plan that is not ok, and its empty
    // reason would be shown as a note.
    if (cancelled) return false;
    if (!plan.ok) {
      // The pattern as it is, with the reason.
      platform::Image painted;
      // A pattern without a true tile still counts as painted: the dialog gets the plain pattern
      // and, in the note, why there is no tile and which repeats can be had.
      if (!PaintCoarseToFine(scene, width, height, cancelled, {}, painted)) return false;
      out = painted;
      out.note = plan.text;
      return true;
    }
    int w, h;
    TileFitting(plan.H / plan.W, width, height, w, h);
    // A copy, because the scale is changed below and the scene is shared with other previews and
    // with the export.
    Scene small = scene;
    TilePlan p = plan;
    p.width = w;
    // The step times w is plan.W again, so the scale is the square root of the tile's width in the
    // plane: W = 9 gives M = 3 whatever the preview's size. The few pixels of the preview thus
    // span the whole tile, not a corner of it.
    const double step = plan.W / w;
    p.M = static_cast<float>(std::sqrt(step * w));
    small.patterns.M[scene.InxFn] = p.M;
    platform::Image tile;
    if (!PaintCoarseToFine(small, w, h, cancelled, {}, tile)) return false;
    out = Laid(tile, plan.type, width, height, choice.seams);
    out.note = plan.text;
    return true;
  }
  const Fold fold = FoldOf(choice.repeat);
  // The fold is worked out twice: here for the size the file will have, which gives the shape and
  // the note, and below for the small tile that is really painted.
  const FoldSize real = FoldForTile(fold, choice.width, choice.height);
  int w, h;
  TileFitting(static_cast<double>(real.tileHeight) / std::max(1, real.tileWidth), width, height, w,
              h);
  const FoldSize f = FoldForTile(fold, w, h);
  // A tile too small to fold gives no preview, and the indexing below relies on sides of at least
  // 1.
  if (f.tileWidth < 1) return false;
  platform::Image source;
  if (!PaintCoarseToFine(scene, f.sourceWidth, f.sourceHeight, cancelled, {}, source)) return false;
  platform::Image tile;
  tile.width = f.tileWidth;
  tile.height = f.tileHeight;
  tile.pixels.resize(static_cast<size_t>(f.tileWidth) * f.tileHeight);
  for (int y = 0; y < f.tileHeight; ++y) {
    for (int x = 0; x < f.tileWidth; ++x) {
      int sx, sy;
      // Only the source is computed from the formula. Each pixel of the tile is copied from the
      // source pixel that the fold's reflections bring there, so the edges meet without a seam.
      FoldSource(fold, f, x, y, sx, sy);
      tile.pixels[static_cast<size_t>(y) * f.tileWidth + x] =
          source.pixels[static_cast<size_t>(sy) * f.sourceWidth + sx];
    }
  }
  out = Laid(tile, TileType::Straight, width, height, choice.seams);
  // The note takes its numbers from the file's tile, not from the reduced one on the screen.
  out.note = FoldNote(fold, real, choice.dpi > 0 ? choice.dpi : kPrintDpi);
  return true;
}

// Paints what the dialog shows for a choice, by one of three ways: the shown picture resampled, a
// true tile or kaleidoscope laid out, or the pattern painted straight or mirrored. False means
// there is nothing to show, because of a cancel, a size out of range or a scene without a valid
// pattern. Rough pictures reach sketch only on the third way.
bool PaintPreview(const Scene& scene, const platform::Image& shown,
                  const platform::PictureChoice& choice, int width, int height,
                  const std::atomic<bool>& cancelled, platform::Image& out,
                  const std::function<void(const platform::Image&)>& sketch) {
  if (width < 1 || height < 1 || width > kMaxFramePixels || height > kMaxFramePixels) {
    return false;
  }
  if (choice.kind == platform::PictureKind::AsShown) {
    if (shown.width < 1 || shown.height < 1) return false;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
      // The nearest pixel is taken, without blending: with 800 rows shown in 200, row 10 reads row
      // 40. As y is less than height, the result stays below shown.height.
      const size_t sy = static_cast<size_t>(y) * shown.height / height;
      for (int x = 0; x < width; ++x) {
        const size_t sx = static_cast<size_t>(x) * shown.width / width;
        out.pixels[static_cast<size_t>(y) * width + x] = shown.pixels[sy * shown.width + sx];
      }
    }
    return !cancelled;
  }
  // Comes after the picture as shown, which needs only its pixels and can be previewed even when
  // the tables no longer hold the pattern.
  if (!scene.valid) return false;
  if (choice.kind == platform::PictureKind::Repeat && choice.repeat != RepeatKind::Mirror) {
    return PaintRepeatPreview(scene, choice, width, height, cancelled, out);
  }
  // A repeat shows three of its tiles each way, so that a seam would show too.
  const bool repeat = choice.kind == platform::PictureKind::Repeat;
  // A mirrored tile is twice its source, and three tiles fit across, hence a sixth: 300 gives 305
  // / 6 = 50, a tile of 100. Rounding up means that 301 gives 51 and the third tile is cut a
  // little, rather than a fourth one begun.
  const int w = repeat ? std::max(1, (width + 5) / 6) : width;
  const int h = repeat ? std::max(1, (height + 5) / 6) : height;
  std::function<void(const platform::Image&)> rough;
  if (sketch) {
    // Rough pictures go through the same fitting as the final one, so the layout does not jump
    // when the fine picture arrives.
    rough = [&](const platform::Image& tile) { sketch(Fitted(tile, repeat, width, height)); };
  }
  platform::Image painted;
  if (!PaintCoarseToFine(scene, w, h, cancelled, rough, painted)) return false;
  out = Fitted(painted, repeat, width, height);
  return true;
}

// The picture area as it is: its pixels, with the recipe only where they are exactly what
// the current pattern paints as a one-cell frame of that size. Anything else (several cells,
// a frame half painted, a scale changed since) could not be painted again from a recipe.
void WriteShown(const Scene& scene, const platform::Image& shown, const std::string& path,
                const std::atomic<bool>& cancelled, const std::function<void(double)>& progress,
                std::optional<Problem>& failure) {
  std::vector<std::pair<std::string, std::string>> texts;
  if (!scene.title.empty()) texts.emplace_back("Title", scene.title);
  if (scene.valid) {
    FrameRequest f = scene.Frame(shown.width, shown.height, &cancelled);
    f.progress = [&progress](int64_t done, int64_t total) {
      // Painting the comparison picture takes the first nine tenths of the progress; the rest is
      // left for writing the file.
      if (total > 0) progress(0.9 * static_cast<double>(done) / static_cast<double>(total));
    };
    std::vector<uint8_t> rgb;
    RenderFrame(f, rgb);
    // The flag is read before the comparison, as a half painted frame would differ and lose the
    // recipe. Leaving here also means that no file has been written yet.
    if (cancelled) return;
    if (ImageOf(rgb, shown.width, shown.height).pixels == shown.pixels) {
      texts.emplace_back(kRecipeKeyword, FormatRecipe(RecipeOf(f, scene.edition, Repeat::None)));
    }
  }
  // The pixels go back to the slots of the palette they were painted in.
  const Colour* slots = scene.valid ? scene.palettes.Pal[scene.InxSpectr].data() : nullptr;
  const ExportResult written = ExportShown(path, shown.width, shown.height, RgbOf(shown), slots,
                                           kScreenDpi, texts, ThreadCount());
  progress(1);
  failure = written.problem;
}

std::string StemOf(const std::string& path) {
  // "/a/rug.v2.png" gives "rug.v2": only the last ending goes. A name whose only dot comes first,
  // such as ".png", is kept whole, so the stem does not become empty.
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string TwoDecimals(double v) {
  char s[32];
  // to_chars does not look at the locale, so the decimal sign is a point everywhere. A number too
  // long for the buffer gives an error and is shown as "?".
  const auto [end, error] = std::to_chars(s, s + sizeof s, v, std::chars_format::fixed, 2);
  return error == std::errc() ? std::string(s, end) : std::string("?");
}

// "Подобрать по библиотеке": a line a slot, its colour, the nearest library colour, ΔE2000.
std::string MatchText(const std::string& path, const std::array<Colour, kStoredColours>& slots) {
  const ColourLibraryResult read = ReadColourLibrary(path);
  // A library that cannot be read gives its problem as the text, so the dialog shows the reason
  // where the matches would stand.
  if (read.problem) return read.problem->text;
  const std::vector<LibraryMatch> matches =
      MatchPalette(read.library, std::vector<Colour>(slots.begin(), slots.end()));
  std::string out = "Библиотека «" + read.library.name + "», " +
                    CountOf(static_cast<long long>(read.library.colours.size()), "цвет", "цвета",
                            "цветов") +
                    ".\n";
  for (size_t k = 0; k < matches.size(); ++k) {
    // Matches come in the order of the slots, so k names both the slot and its match; index leads
    // into the library's own list.
    const LibraryColour& c = read.library.colours[static_cast<size_t>(matches[k].index)];
    out += "Цвет " + std::to_string(k) + " " + HexOf(slots[k]) + " → «" + c.name + "» " +
           HexOf(c.rgb) + ", ΔE2000 " + TwoDecimals(matches[k].deltaE) + "\n";
  }
  if (!read.skipped.empty()) {
    out += "Пропущены повреждённые строки файла:\n";
    for (const std::string& line : read.skipped) out += line + "\n";
  }
  return out;
}

}  // namespace

namespace {

// The one place where a repeat's sizes are decided, used for the note in the print dialog, for the
// picture export and for the print files. The plan keeps two sizes: that of the finished tile and
// that of the part of the pattern to be painted for it. If it is not ok, text holds what the user
// is told, except after a cancel.
RepeatPlan PlanRepeatOf(const Scene& scene, platform::RepeatKind kind, int width, int height,
                        int dpi, const std::atomic<bool>& cancelled) {
  RepeatPlan out;
  if (IsTrueTile(kind)) {
    platform::PictureChoice choice;
    choice.kind = platform::PictureKind::Repeat;
    choice.width = width;
    choice.height = height;
    choice.dpi = dpi;
    choice.repeat = kind;
    out.tile = TrueTileOf(scene, choice, cancelled);
    // Copied before ok is tested, so that the reason for a refusal reaches the caller as well.
    out.text = out.tile.text;
    if (!out.tile.ok) return out;
    out.ok = true;
    out.repeat = RepeatOf(out.tile.type);
    out.laying = out.tile.type;
    // A true tile is painted directly, so its source and the tile are the same size; for a fold
    // the source is smaller and is reflected into the tile.
    out.width = out.sourceWidth = out.tile.width;
    out.height = out.sourceHeight = out.tile.height;
    return out;
  }
  const Fold fold = FoldOf(kind);
  const FoldSize f = FoldForTile(fold, width, height);
  if (f.tileWidth < 1 || f.tileHeight < 1) {
    out.text = "Раппорт «" + std::string(FoldName(fold)) + "» из картинки " +
               std::to_string(width) + " × " + std::to_string(height) + " не сложить.";
    return out;
  }
  out.ok = true;
  out.text = FoldNote(fold, f, dpi > 0 ? dpi : kPrintDpi);
  // Mirror is set apart here because RepeatOf(Fold) knows only the three kaleidoscopes.
  out.repeat = fold == Fold::Mirror ? Repeat::Mirror : RepeatOf(fold);
  out.width = f.tileWidth;
  out.height = f.tileHeight;
  out.sourceWidth = f.sourceWidth;
  out.sourceHeight = f.sourceHeight;
  return out;
}

}  // namespace

RepeatPlan PlanRepeat(const Snapshot& scene, platform::RepeatKind kind, int width, int height,
                      int dpi, const std::atomic<bool>& cancelled) {
  // The scene made here has a new memo of periods, so each call for a true tile searches again;
  // callers who hold a scene use PlanRepeatOf and share the result.
  Scene s;
  static_cast<Snapshot&>(s) = scene;
  s.valid = Valid(s);
  return PlanRepeatOf(s, kind, width, height, dpi, cancelled);
}

// Turns a plan into what the exporter takes. The caller provides patterns and should keep it, and
// the cancel flag, for as long as the request is used, because a true tile's frame is built with
// that table. The progress, dpi and edition are left for the caller to set afterwards.
ExportRequest RepeatExport(const Snapshot& scene, const RepeatPlan& plan, PatternTable& patterns,
                           const std::atomic<bool>* cancelled) {
  ExportRequest q;
  q.frame = scene.Frame(plan.sourceWidth, plan.sourceHeight, cancelled);
  q.repeat = plan.repeat;
  if (IsTrueTile(plan.repeat)) q.frame = TileFrame(q.frame, plan.tile, patterns);
  return q;
}

// Fills slots with one byte a pixel, plan.width × plan.height of them, for callers that need
// palette slots and not a file. A true tile is painted straight into it; for a fold the smaller
// source is painted first and then reflected. False means that the painting did not finish and
// slots is not to be used.
bool PaintRepeatTile(const Snapshot& scene, const RepeatPlan& plan,
                     const std::atomic<bool>& cancelled, std::vector<uint8_t>& slots) {
  PatternTable patterns;
  const ExportRequest q = RepeatExport(scene, plan, patterns, &cancelled);
  if (IsTrueTile(plan.repeat)) return PaintSlots(q.frame, slots);
  std::vector<uint8_t> source;
  if (!PaintSlots(q.frame, source)) return false;
  // True tiles have already returned, so what remains after Mirror, P4m and P3m1 is P6m. A further
  // kind of fold would need its own branch here.
  const Fold fold = plan.repeat == Repeat::Mirror ? Fold::Mirror
                    : plan.repeat == Repeat::P4m  ? Fold::P4m
                    : plan.repeat == Repeat::P3m1 ? Fold::P3m1
                                                  : Fold::P6m;
  slots = FoldTile(fold, FoldOfSource(fold, plan.sourceWidth, plan.sourceHeight), source.data());
  return true;
}

std::vector<platform::PicturePreset> PicturePresets(int shownWidth, int shownHeight) {
  std::vector<platform::PicturePreset> presets;
  if (shownWidth > 0 && shownHeight > 0) {
    for (const auto& [name, times] :
         {std::pair{"Как область картинки", 1}, std::pair{"Вдвое больше", 2},
          std::pair{"Вчетверо больше", 4}}) {
      // A multiple over the limit is left out of the list rather than cut down, since a cut would
      // change the proportions the name promises.
      if (static_cast<long>(shownWidth) * times > kMaxPicturePixels ||
          static_cast<long>(shownHeight) * times > kMaxPicturePixels) {
        continue;
      }
      // A dpi of 0 says that the preset is a size in pixels and not on paper.
      presets.push_back({name, shownWidth * times, shownHeight * times, 0});
    }
  }
  // Millimetres to inches to pixels, rounded: 210 mm gives 2480 and 297 mm gives 3508, so an
  // upright A4 is 2480 × 3508.
  const auto paper = [](double mm) { return static_cast<int>(std::lround(mm / 25.4 * kPrintDpi)); };
  presets.push_back({"A4, книжная", paper(210), paper(297), kPrintDpi});
  presets.push_back({"A4, альбомная", paper(297), paper(210), kPrintDpi});
  presets.push_back({"A3, книжная", paper(297), paper(420), kPrintDpi});
  presets.push_back({"A3, альбомная", paper(420), paper(297), kPrintDpi});
  return presets;
}

std::string FileNameOf(std::string_view name, std::string_view fallback) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Control characters and the signs that Windows refuses in names become underscores, so "a/b?"
    // gives "a_b_". Bytes above 0x7F pass, which leaves Cyrillic letters in UTF-8 whole.
    const bool refused =
        u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
    out += refused ? '_' : c;
  }
  // Spaces and dots are cut from both ends, so a name cannot start as a hidden file or end in a
  // way that Windows drops.
  const size_t first = out.find_first_not_of(" .");
  // A name with nothing left takes the fallback through the same cleaning. That call has an empty
  // fallback, so it goes no deeper than one step and can at worst return an empty name.
  if (first == std::string::npos)
    return fallback.empty() ? std::string() : FileNameOf(fallback, {});
  out = out.substr(first, out.find_last_not_of(" .") - first + 1);
  return out;
}

Workshop::Workshop(MainWindow& window, platform::Services& services) : w_(window), sys_(services) {}

void Workshop::Tell(const std::string& title, const std::string& text) {
  tess::Tell(sys_, title, text);
}

bool Workshop::Chosen(const platform::FileDialogResult& answer, const std::string& title) {
  // Three outcomes share one bool: a dialog that failed is told here, a cancelled one has an empty
  // name and stays silent, and a chosen file gives true. Callers can leave on false without a word
  // of their own.
  if (answer.failed) {
    Tell(title, "Окно выбора файла не удалось открыть" +
                    (answer.errorText.empty() ? std::string(".") : ": " + answer.errorText + "."));
    return false;
  }
  return !answer.fileName.empty();
}

std::string Workshop::ChooseToOpen(std::string& folder, const char* filter,
                                   const std::string& title) {
  platform::FileDialogRequest open;
  open.initialFolder = folder;
  open.filter = filter;
  open.title = title;
  const platform::FileDialogResult file = sys_.OpenFileDialog(open);
  if (!Chosen(file, title)) return {};
  // The caller's remembered folder moves only once a file has been chosen; a cancel leaves it
  // where it was.
  folder = FolderOf(file.fileName);
  return file.fileName;
}

void Workshop::TellNoRoom(const std::string& title) {
  Tell(title, "В таблице палитр нет места для новой: в ней уже " +
                  CountOf(kTableSlots, "палитра", "палитры", "палитр") + ". Палитра не добавлена.");
}

bool Workshop::WithEnding(std::string& path, const std::vector<std::string>& endings,
                          const std::string& ending, const std::string& title) {
  for (const std::string& e : endings) {
    // Any ending from the list is accepted as typed, whichever one the filter stands for, and then
    // no question is asked here.
    if (EndsWithNoCase(path, e.c_str())) return true;
  }
  path += ending;
  // The dialog asked about the name as typed; this is another file.
  struct stat st {};
  // A name that stat cannot find is taken as free. With "rug" typed and "rug.png" on the disk, the
  // question below is the only warning before that file is replaced.
  if (::stat(path.c_str(), &st) != 0) return true;
  platform::MessageBoxRequest ask;
  ask.text = "Файл " + path + " уже есть.\nЗаменить его?";
  ask.title = title;
  ask.icon = platform::Icon::Question;
  ask.buttons = platform::Buttons::YesNo;
  // Enter pressed without reading leaves the existing file alone.
  ask.defaultButton = platform::Answer::No;
  return sys_.MessageBox(ask) == platform::Answer::Yes;
}

platform::Image Workshop::ShownPicture() const {
  const platform::Picture& surf = w_.picture();
  platform::Image image;
  image.width = surf.pixelWidth();
  image.height = surf.pixelHeight();
  // The pixels are copied, so what is saved does not change when the window paints on.
  image.pixels = surf.pixels();
  return image;
}

void Workshop::CopyPicture() {
  const platform::Image image = ShownPicture();
  // An empty picture area leaves the clipboard with what it held.
  if (image.width < 1 || image.height < 1) return;
  sys_.CopyImageToClipboard(image);
}

platform::PictureDialogRequest Workshop::PictureRequest() {
  return PictureRequestOf(TakeScene(w_), std::make_shared<const platform::Image>(ShownPicture()));
}

platform::PictureDialogRequest Workshop::PictureRequestOf(
    std::shared_ptr<const PictureScene> scene, std::shared_ptr<const platform::Image> shown) {
  platform::PictureDialogRequest r;
  r.title = kSavePictureTitle;
  r.shownWidth = shown->width;
  r.shownHeight = shown->height;
  r.presets = PicturePresets(r.shownWidth, r.shownHeight);
  r.maxSide = kMaxPicturePixels;
  // The last choice outlives the dialog within a session; the first time, the size of the picture
  // area at print resolution is offered.
  if (chosenBefore_) {
    r.initial = lastChoice_;
  } else {
    r.initial.width = r.shownWidth;
    r.initial.height = r.shownHeight;
    r.initial.dpi = kPrintDpi;
  }
  // A remembered size is out of date for the picture as shown, since the window may have been
  // resized; its size is taken anew each time.
  if (r.initial.kind == platform::PictureKind::AsShown) {
    r.initial.width = r.shownWidth;
    r.initial.height = r.shownHeight;
  }
  if (scene->valid) {
    r.current = "Текущий узор: «" + scene->patterns.StrNameFn[scene->InxFn] + "» (номер " +
                std::to_string(scene->InxFn) + "), палитра «" +
                scene->palettes.StrNameSps[scene->InxSpectr] + "».";
  }
  // The scene and the picture are captured as shared pointers, so the preview keeps them alive and
  // asks nothing of the window.
  r.preview = [scene, shown](const platform::PictureChoice& choice, int width, int height,
                             const std::atomic<bool>& cancelled, platform::Image& out,
                             const std::function<void(const platform::Image&)>& sketch) {
    return PaintPreview(*scene, *shown, choice, width, height, cancelled, out, sketch);
  };
  return r;
}

void Workshop::SavePicture() {
  // Taken again once the dialog is closed: the window may have gone on meanwhile.
  SaveScene([this] { return TakeScene(w_); },
            [this] { return std::make_shared<const platform::Image>(ShownPicture()); });
}

void Workshop::SavePictureOf(const Snapshot& snapshot, const std::string& title,
                             const platform::Image& shown) {
  auto s = std::make_shared<Scene>();
  static_cast<Snapshot&>(*s) = snapshot;
  s->edition = w_.edition().name;
  s->valid = Valid(*s);
  s->title = title;
  std::shared_ptr<const Scene> scene = s;
  auto picture = std::make_shared<const platform::Image>(shown);
  // Both takers give back the same objects each time: a picture from elsewhere does not follow the
  // main window, so there is nothing newer to fetch after the dialog.
  SaveScene([scene] { return scene; }, [picture] { return picture; });
}

// The common path of saving: dialog, checks, file name, then work in the background. Each taker is
// called twice, once for the dialog's preview and once after it, and from then on only the second
// result counts. Nothing is written before the name has been settled.
void Workshop::SaveScene(const SceneTaker& takeScene, const ShownTaker& takeShown) {
  const std::string title = kSavePictureTitle;
  const std::optional<platform::PictureChoice> answer =
      sys_.PictureDialog(PictureRequestOf(takeScene(), takeShown()));
  if (!answer) return;
  platform::PictureChoice choice = *answer;
  const std::shared_ptr<const Scene> scene = takeScene();
  const std::shared_ptr<const platform::Image> shown = takeShown();
  const bool asShown = choice.kind == platform::PictureKind::AsShown;
  if (asShown) {
    if (shown->width < 1 || shown->height < 1) {
      Tell(title, "В области картинки нет ни одной точки.");
      return;
    }
    // The size comes from the picture taken after the dialog, which may differ from the size the
    // dialog showed.
    choice.width = shown->width;
    choice.height = shown->height;
  } else if (!scene->valid) {
    Tell(title, "Текущего узора или его палитры нет в таблицах: рисовать нечего.");
    return;
  } else if (choice.width < 1 || choice.height < 1 || choice.width > kMaxPicturePixels ||
             choice.height > kMaxPicturePixels) {
    Tell(title, "Размер картинки " + std::to_string(choice.width) + " × " +
                    std::to_string(choice.height) +
                    " не годится: ширина и высота могут быть от 1 до " +
                    std::to_string(kMaxPicturePixels) + " точек.");
    return;
  }
  // Remembered before the file is chosen, so that someone who cancels there finds the same
  // settings next time.
  lastChoice_ = choice;
  chosenBefore_ = true;

  const bool repeat = choice.kind == platform::PictureKind::Repeat;
  const std::string patternName =
      scene->valid ? scene->patterns.StrNameFn[scene->InxFn] : std::string();
  platform::FileDialogRequest save;
  save.initialFolder = pictureFolder_;
  save.fileName = FileNameOf(patternName, "Узор " + std::to_string(scene->InxFn)) +
                  (repeat ? " — раппорт" : "") + ".png";
  save.filter = kPngFilter;
  save.title = title;
  platform::FileDialogResult file = sys_.SaveFileDialog(save);
  if (!Chosen(file, title)) return;
  std::string path = file.fileName;
  if (!WithEnding(path, {".png"}, ".png", title)) return;
  pictureFolder_ = FolderOf(path);

  // What came of the work, handed from the worker to the user-interface thread.
  auto failure = std::make_shared<std::optional<Problem>>();
  platform::BackgroundTask task;
  task.title = title;
  task.text = "Картинка рисуется и записывается в файл " + path + "…";
  // Runs apart from the user interface, so it takes copies and shared pointers and does not touch
  // this object. The reason for a failure goes into the shared optional, which done reads
  // afterwards.
  task.work = [scene, shown, choice, path, failure](const std::atomic<bool>& cancelled,
                                                    const std::function<void(double)>& progress) {
    if (choice.kind == platform::PictureKind::AsShown) {
      WriteShown(*scene, *shown, path, cancelled, progress, *failure);
      return;
    }
    ExportRequest q;
    q.frame = scene->Frame(choice.width, choice.height, &cancelled);
    // Mirror stands here for any repeat. For the other kinds the whole request is replaced below
    // once the plan is known.
    q.repeat = choice.kind == platform::PictureKind::Repeat ? Repeat::Mirror : Repeat::None;
    // Declared outside the block because a true tile's frame is built with it and is still in use
    // when ExportPicture runs.
    PatternTable tilePatterns;
    if (q.repeat == Repeat::Mirror && choice.repeat != RepeatKind::Mirror) {
      const RepeatPlan plan =
          PlanRepeatOf(*scene, choice.repeat, choice.width, choice.height, choice.dpi, cancelled);
      // Asked before plan.ok: a cancelled search is not a refusal and must not be told as one.
      if (cancelled) return;
      if (!plan.ok) {
        *failure = Problem{Problem::Kind::Invalid, 0, plan.text};
        return;
      }
      q = RepeatExport(*scene, plan, tilePatterns, &cancelled);
    }
    // Progress, dpi and edition are set only now, because RepeatExport returns a new request and
    // would have dropped them.
    q.frame.progress = [&progress](int64_t done, int64_t total) {
      if (total > 0) progress(static_cast<double>(done) / static_cast<double>(total));
    };
    q.dpi = choice.dpi;
    q.edition = scene->edition;
    const ExportResult written = ExportPicture(path, q);
    // A cancel needs no word; only a failure is told.
    if (written.problem && written.problem->kind != Problem::Kind::Cancelled) {
      *failure = written.problem;
    }
  };
  // Only the services: the window may have gone by the time the work is done.
  platform::Services* sys = &sys_;
  task.done = [sys, failure, title](bool cancelled) {
    if (*failure) {
      tess::Tell(*sys, title, (*failure)->text);
    } else if (!cancelled) {
      sys->Beep();  // as a save of the settings file does
    }
  };
  sys_.RunInBackground(std::move(task));
}

void Workshop::EditValues() {
  EditPatternValues(w_, sys_);
}

void Workshop::Colourways() { RunColourways(w_, sys_, pictureFolder_); }

// Files for print shops and looms ------------------------------------------------------

void Workshop::PrintFiles() {
  const std::string title = kPrintFilesTitle;
  auto scene = TakeScene(w_);
  // Checked before the dialog opens, since the request below reads names and colours at these
  // indexes.
  if (!scene->valid) {
    Tell(title, "Текущего узора или его палитры нет в таблицах: рисовать нечего.");
    return;
  }
  const std::string patternName = scene->patterns.StrNameFn[scene->InxFn];
  platform::PrintFilesRequest r;
  r.title = title;
  r.current = "Текущий узор: «" + patternName + "» (номер " + std::to_string(scene->InxFn) +
              "), палитра «" + scene->palettes.StrNameSps[scene->InxSpectr] + "».";
  std::array<Colour, kStoredColours> slots{};
  std::copy_n(scene->palettes.Pal[scene->InxSpectr].begin(), kStoredColours, slots.begin());
  r.palette = slots;
  r.maxSide = kMaxPicturePixels;
  r.maxPoints = kMaxPrintPoints;
  if (printedBefore_) {
    r.initial = lastPrint_;
  } else {
    // An empty picture area would give a size of 0, so at least 1 is offered.
    r.initial.width = std::max(1, w_.picture().pixelWidth());
    r.initial.height = std::max(1, w_.picture().pixelHeight());
    // Until the user says otherwise, each slot keeps its own number as its yarn.
    for (int s = 0; s < kStoredColours; ++s) r.initial.yarns[s] = s;
    r.initial.folder = pictureFolder_.empty() ? sys_.PicturesFolder() : pictureFolder_;
  }
  // Set even when the last choice is reused: the settings carry over, but the files are named
  // after the pattern that is current now.
  r.initial.stem = FileNameOf(patternName, "Узор " + std::to_string(scene->InxFn));
  r.libraryFolder = libraryFolder_.empty() ? r.initial.folder : libraryFolder_;
  r.match = [slots](const std::string& path) { return MatchText(path, slots); };
  r.repeatNote = [scene](const platform::PrintFilesChoice& c) {
    // The question for a note comes without a cancel flag, so a constant false one is passed and
    // the search runs to its end.
    const std::atomic<bool> never{false};
    // Knots in a centimetre become points in an inch: 40 × 2.54 = 101.6, rounded to 102. The work
    // below uses the same rule, so the note and the files agree on the tile.
    const int dpi = c.picture == platform::PrintFileKind::Bmp
                        ? static_cast<int>(std::lround(c.knotsPerCm * 2.54))
                        : c.dpi;
    return PlanRepeatOf(*scene, c.repeat, c.width, c.height, dpi, never).text;
  };
  const std::optional<platform::PrintFilesChoice> answer = sys_.PrintFilesDialog(r);
  if (!answer) return;
  const platform::PrintFilesChoice choice = *answer;
  // Kept before the folder and the library are checked, so a refusal does not cost the user the
  // settings already made.
  lastPrint_ = choice;
  printedBefore_ = true;

  PrintSetRequest q;
  q.picture = choice.picture == platform::PrintFileKind::Tiff  ? PrintPicture::Tiff
              : choice.picture == platform::PrintFileKind::Bmp ? PrintPicture::Bmp
                                                               : PrintPicture::None;
  q.separations = choice.separations == platform::SeparationKind::Png    ? SeparationFormat::Png
                  : choice.separations == platform::SeparationKind::Tiff ? SeparationFormat::Tiff
                                                                         : SeparationFormat::None;
  q.dpi = choice.dpi;
  q.knotsPerCm = choice.knotsPerCm;
  q.colours = choice.colours;
  // Without the table q.yarns stays unset, which is different from a table in which each slot
  // keeps its own number.
  if (choice.byTable) {
    std::array<int, kStoredColours> yarns{};
    std::copy(choice.yarns.begin(), choice.yarns.end(), yarns.begin());
    q.yarns = yarns;
  }
  q.folder = choice.folder;
  q.stem = choice.stem.empty() ? r.initial.stem : choice.stem;
  if (q.folder.empty()) {
    Tell(title, "Не выбрана папка для файлов.");
    return;
  }
  pictureFolder_ = q.folder;
  // Shared with the worker, since the request there holds a plain pointer into it. It stays
  // without colours if no library was chosen.
  auto library = std::make_shared<ColourLibrary>();
  if (!choice.library.empty()) {
    libraryFolder_ = FolderOf(choice.library);
    // Read before the task starts, so that a library that cannot be read stops the command before
    // any file has been written.
    ColourLibraryResult read = ReadColourLibrary(choice.library);
    if (read.problem) {
      Tell(title, read.problem->text + "\nФайлы не записаны.");
      return;
    }
    // Damaged lines do not stop the work: they are listed, and the colours that could be read are
    // used.
    if (!read.skipped.empty()) {
      std::string told = "В библиотеке цветов " + choice.library +
                         " пропущены повреждённые строки:";
      for (const std::string& line : read.skipped) told += "\n" + line;
      Tell(title, told);
    }
    *library = std::move(read.library);
  }

  auto failure = std::make_shared<std::optional<Problem>>();
  platform::BackgroundTask task;
  task.title = title;
  task.text = "Файлы для печати рисуются и записываются в папку " + q.folder + "…";
  const int width = choice.width, height = choice.height;
  const bool tiled = choice.tiled;
  const platform::RepeatKind kind = choice.repeat;
  const int tileDpi = q.picture == PrintPicture::Bmp
                          ? static_cast<int>(std::lround(q.knotsPerCm * 2.54))
                          : static_cast<int>(std::lround(q.dpi));
  task.work = [scene, q, library, width, height, tiled, kind, tileDpi, failure](
                  const std::atomic<bool>& cancelled, const std::function<void(double)>& progress) {
    // The captured request is constant inside the task, so the frame and the pointers are put into
    // a copy.
    PrintSetRequest request = q;
    request.frame = scene->Frame(width, height, &cancelled);
    // A repeat's tile is painted as the picture export paints it, then written as any
    // picture of its size.
    std::vector<uint8_t> tile;
    if (tiled) {
      const RepeatPlan plan = PlanRepeatOf(*scene, kind, width, height, tileDpi, cancelled);
      if (cancelled) return;
      if (!plan.ok) {
        *failure = Problem{Problem::Kind::Invalid, 0, plan.text};
        return;
      }
      if (!PaintRepeatTile(*scene, plan, cancelled, tile)) return;
      // The frame takes the finished tile's size in place of the size asked for, so that it agrees
      // with the slots in tile. That vector lives until the task ends, past the call that reads
      // it.
      request.frame = scene->Frame(plan.width, plan.height, &cancelled);
      request.painted = &tile;
    }
    request.frame.progress = [&progress](int64_t done, int64_t total) {
      if (total > 0) progress(static_cast<double>(done) / static_cast<double>(total));
    };
    // A library without colours counts as none chosen, and the request's pointer is left as it
    // was.
    if (!library->colours.empty()) request.library = library.get();
    const PrintSetResult written = WritePrintSet(request);
    if (written.problem && written.problem->kind != Problem::Kind::Cancelled) {
      *failure = written.problem;
    }
  };
  platform::Services* sys = &sys_;
  task.done = [sys, failure, title](bool cancelled) {
    if (*failure) {
      tess::Tell(*sys, title, (*failure)->text);
    } else if (!cancelled) {
      sys->Beep();
    }
  };
  sys_.RunInBackground(std::move(task));
}

// Recipes ---------------------------------------------------------------------------

void Workshop::OpenRecipe() {
  const std::string title = kOpenRecipeTitle;
  const std::string file = ChooseToOpen(pictureFolder_, kPngFilter, title);
  if (file.empty()) return;
  const RecipeResult read = ReadRecipeFromPng(file);
  if (read.problem) {
    Tell(title, read.problem->text + kNothingChanged);
    return;
  }
  TakeRecipe(read.recipe, file);
}

// Makes a recipe current: every check comes first, and false means that the tables are as they
// were. After that the order matters: the palette is added, the pattern chosen, its values
// compared and replaced, then palette, range and T2 set, and the graph drawn last from all of
// them.
bool Workshop::TakeRecipe(const Recipe& r, const std::string& file) {
  const std::string title = kOpenRecipeTitle;
  // A reference to the live tables, so values read through it after SelectPattern or AddPalette
  // are the current ones.
  const Database& db = w_.tables();
  const std::string edition = w_.edition().name;
  const std::string ofFile = "Рецепт картинки " + file + " ";
  if (r.edition != edition) {
    Tell(title, ofFile + "написан программой " + r.edition + ", а это программа " + edition +
                    ": формулы у них разные." + kNothingChanged);
    return false;
  }
  if (r.formula < 0 || r.formula > db.patterns.InxFns || r.formula >= kTableSlots) {
    Tell(title, ofFile + "написан для узора номер " + std::to_string(r.formula) +
                    ", а в таблице узоров есть только номера с 0 по " +
                    std::to_string(db.patterns.InxFns) + "." + kNothingChanged);
    return false;
  }
  // A number in the table is not enough for a composed pattern: it is painted by its own program,
  // and without one the recipe has nothing to run.
  if (r.formula >= kFirstUserPattern && !w_.UserProgram(r.formula)) {
    Tell(title, ofFile + "написан для сочинённого узора номер " + std::to_string(r.formula) +
                    ", а у этого узора в таблице нет своей формулы." + kNothingChanged);
    return false;
  }
  if (r.range < 0 || r.range > 2) {
    Tell(title, ofFile + "называет режим диапазона " + std::to_string(r.range) +
                    ", а их только три: 0, 1 и 2." + kNothingChanged);
    return false;
  }
  int palette = FindPalette(db.palettes, r.colours);
  // Room matters only if no palette in the table has the recipe's colours; a full table still
  // takes a recipe whose palette is there.
  if (palette < 0 && PaletteRoom() < 1) {
    Tell(title, "Палитры рецепта картинки " + file +
                    " в таблице нет, а места для новой палитры не осталось: в таблице уже " +
                    CountOf(kTableSlots, "палитра", "палитры", "палитр") + "." + kNothingChanged);
    return false;
  }

  const int16_t n = r.formula;
  const bool added = palette < 0;
  if (added) palette = w_.AddPalette(UsablePaletteName(r.palette, StemOf(file)), r.colours);
  // The pattern is chosen as a user's choice would choose it; then its values are set as
  // the scale and shift commands set them, labels included.
  w_.SelectPattern(n);
  const PatternTable& t = db.patterns;
  // Compared before the values are replaced, since afterwards they would always be equal. Opening
  // the recipe of what is already set therefore does not mark the tables as edited here; the range
  // and T2 are not part of the comparison.
  const bool changed =
      added || t.M[n] != r.M || t.Mz[n] != r.Mz || t.Up[n] != r.Up || t.Spectr[n] != palette;
  w_.ReplacePatternValues(n, r.M, r.Mz, r.Up);
  // The recipe's palette becomes the pattern's through the list, and the strip shows it.
  w_.SelectPalette(static_cast<int16_t>(palette));
  w_.ChooseRange(r.range);
  if (changed) w_.MarkEdited();
  // The painting starts from the recipe's T2, as the picture's did: formula 43 and composed
  // formulas that read T2 without setting it give the same pattern back.
  w_.SetStartT2(r.T2);
  // The header names the pattern and palette now current, as the order commands do.
  w_.ShowCurrentNames();
  // Comes last, so that one drawing shows the scale, palette, range and T2 together.
  w_.RedrawGraph(MainWindow::GraphRow::Middle);
  return true;
}

// Palettes ---------------------------------------------------------------------------

int Workshop::PaletteRoom() const {
  // InxSpectrs is the last used number and slots run from 0 to kTableSlots - 1: an empty table
  // with -1 has room for kTableSlots, one whose last slot is used has none. The limits keep a
  // stored number out of range from giving a negative or too large answer.
  return std::max(0, kTableSlots - 1 - std::max<int>(w_.tables().palettes.InxSpectrs, -1));
}

// Adds palettes in order until the table is full and returns how many went in. Palettes without
// colours are passed over and not counted. If losses is given, what a palette loses on the way is
// added to it, a line each; null leaves that out.
int Workshop::AddPalettes(const std::vector<NamedPalette>& palettes,
                          const std::string& fallbackName, std::string* losses) {
  int16_t first = -1;
  int added = 0;
  for (const NamedPalette& p : palettes) {
    // Asked again for each palette, because the one just added has taken a slot.
    if (PaletteRoom() < 1) break;
    if (p.colours.empty()) continue;
    const std::string name = UsablePaletteName(p.name, fallbackName);
    if (const std::string lost = PaletteLosses(p, fallbackName, name); losses && !lost.empty()) {
      *losses += (losses->empty() ? "" : "\n") + lost;
    }
    const int16_t slot = w_.AddPalette(name, BlendSixteen(p.colours));
    // Remembers the first one added, which need not be the first in the list, since empty ones are
    // skipped.
    if (first < 0) first = slot;
    ++added;
  }
  // With nothing added there is no slot to choose: first is still -1, and the current palette
  // stays.
  if (added == 0) return 0;
  // Selected through the list as a user's choice: it becomes the current pattern's palette
  // and the strip shows it; the graph is drawn again in its colours.
  w_.SelectPalette(first);
  w_.RedrawGraph(MainWindow::GraphRow::Chosen);
  return added;
}

void Workshop::ExportPalette() {
  const std::string title = kExportPaletteTitle;
  const PaletteTable& t = w_.tables().palettes;
  const int16_t current = w_.tables().settings.InxSpectr;
  if (current < 0 || current > t.InxSpectrs || current >= kTableSlots) {
    Tell(title, "Текущей палитры нет в таблице палитр: записывать нечего.");
    return;
  }
  platform::FileDialogRequest save;
  save.initialFolder = paletteFolder_;
  save.fileName = FileNameOf(t.StrNameSps[current], "Палитра " + std::to_string(current)) + ".gpl";
  save.filter = kPaletteExportFilter;
  save.title = title;
  const platform::FileDialogResult file = sys_.SaveFileDialog(save);
  if (!Chosen(file, title)) return;
  // Indexes count from 0: 0 and 1 are the current palette as GIMP and Adobe, 2 and 3 all palettes
  // in the same order. So 3 means all palettes with the ending .ase. A change in the order of
  // kPaletteExportFilter has to be followed here.
  const bool all = file.filterIndex >= 2;
  const bool aseChosen = file.filterIndex % 2 == 1;
  std::string path = file.fileName;
  if (!WithEnding(path, {".gpl", ".ase"}, aseChosen ? ".ase" : ".gpl", title)) return;
  paletteFolder_ = FolderOf(path);
  // The ending of the final name decides the format, not the filter: "rug.ase" typed under the
  // GIMP filter is written as an Adobe file, so name and contents agree.
  const PaletteFormat format = EndsWithNoCase(path, ".ase") ? PaletteFormat::Ase : PaletteFormat::Gpl;
  std::vector<NamedPalette> palettes;
  if (all) {
    for (int16_t p = 0; p <= t.InxSpectrs && p < kTableSlots; ++p)
      palettes.push_back(PaletteOf(t, p));
  } else {
    palettes.push_back(PaletteOf(t, current));
  }
  const std::string name =
      all ? std::string("Палитры ") + w_.edition().name : t.StrNameSps[current];
  if (const std::optional<Problem> failed = WritePaletteFile(path, format, name, palettes)) {
    Tell(title, failed->text);
    return;
  }
  sys_.Beep();
}

void Workshop::ImportPalette() {
  const std::string title = kImportPaletteTitle;
  // Asked before the dialog, so nobody picks a file that could not be taken anyway.
  if (PaletteRoom() < 1) return TellNoRoom(title);
  const std::string file = ChooseToOpen(paletteFolder_, kPaletteImportFilter, title);
  if (file.empty()) return;
  const PaletteFileResult read = ReadPaletteFile(file);
  if (read.problem) {
    Tell(title, read.problem->text + kNothingChanged);
    return;
  }
  size_t usable = 0;
  // Counts by the same rule by which AddPalettes skips, so that fewer added than usable can only
  // mean a full table.
  for (const NamedPalette& p : read.palettes) usable += p.colours.empty() ? 0 : 1;
  if (usable == 0) {
    Tell(title, "В файле " + file + " нет ни одного цвета." + kNothingChanged);
    return;
  }
  std::string losses;
  const int added = AddPalettes(read.palettes, StemOf(file), &losses);
  std::string told;
  if (static_cast<size_t>(added) < usable) {
    // With five usable palettes and room for two, two are added and three are reported as left
    // out.
    const long long left = static_cast<long long>(usable) - added;
    told = "В файле " + file + " " +
           CountOf(static_cast<long long>(usable), "палитра", "палитры", "палитр") +
           ", а в таблице палитр нашлось место только для " + std::to_string(added) +
           ": добавлены первые из них, " +
           CountOf(left, "палитра не добавлена", "палитры не добавлены", "палитр не добавлено") +
           ".";
  }
  // Both reports go into one message; if everything fitted and nothing was lost, no message
  // appears.
  if (!losses.empty()) told += (told.empty() ? "" : "\n") + losses;
  if (!told.empty()) Tell(title, told);
}

void Workshop::PaletteFromPicture() {
  const std::string title = kPaletteFromPictureTitle;
  if (PaletteRoom() < 1) return TellNoRoom(title);
  const std::string path = ChooseToOpen(pictureFolder_, kPictureFilter, title);
  if (path.empty()) return;
  // Nothing to take until the work has run: a palette of its default black never reaches the
  // table.
  auto colours = std::make_shared<PictureColours>();
  colours->problem = Problem{Problem::Kind::Cancelled, 0, {}};
  platform::BackgroundTask task;
  task.title = title;
  task.text = "Цвета картинки " + path + " собираются в палитру…";
  // The reading does not look at the cancel flag and runs to its end; a cancel takes effect in
  // done, which then drops the colours.
  task.work = [path, colours](const std::atomic<bool>&, const std::function<void(double)>&) {
    *colours = tess::PaletteFromPicture(path);
  };
  // Captures this, unlike the tasks that write files, because the palette goes into the window's
  // tables. The Workshop has to be there still when the work is done.
  task.done = [this, colours, title](bool cancelled) {
    if (cancelled || (colours->problem && colours->problem->kind == Problem::Kind::Cancelled)) {
      return;
    }
    if (colours->problem) {
      Tell(title, colours->problem->text);
      return;
    }
    // The table may have filled up meanwhile.
    if (PaletteRoom() < 1) return TellNoRoom(title);
    NamedPalette p;
    p.name = colours->name;
    p.colours.assign(colours->colours.begin(), colours->colours.end());
    std::string losses;
    // The name found with the picture is used if it will do; otherwise the palette takes this
    // fixed one.
    AddPalettes({p}, "Палитра из картинки", &losses);
    if (!losses.empty()) Tell(title, losses);
  };
  sys_.RunInBackground(std::move(task));
}

}  // namespace tess
