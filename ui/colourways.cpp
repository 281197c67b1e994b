/*
 * Paints one pattern in a set of sixteen-colour palettes and writes the results as pictures,
 * optional print sets and a presentation sheet. RunColourways takes a snapshot, gives the dialog
 * callbacks for previewing, generating, reading and writing sets, saves the answered set, and
 * starts a background task if an export was asked for. That task runs ExportColourways, which
 * writes colourway by colourway and the sheet last, stopping at the first problem. Painting in a
 * colourway works on a copy of the snapshot with one palette replaced, so the previews, the
 * pictures and the sheet can share one scene.
 */
#include "ui/colourways.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "image/export.h"
#include "palette/exchange.h"
#include "palette/from_picture.h"
#include "palette/print_set.h"
#include "render/frame.h"
#include "render/oklab.h"
#include "store/location.h"
#include "ui/error_report.h"
#include "ui/main_window.h"
#include "ui/workshop.h"

namespace tess {

namespace {

constexpr const char* kTitle = "Колориты";
constexpr int kSheetPictureSide = 480;

std::string Stem(const ColourwaySet& set) {
  return FileNameOf(set.name, "Колориты");
}

// Padding keeps files in number order when sorted by name: 3 gives "03" and 12 stays "12".
std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// The snapshot painting colourway `k`: the current palette's 16 colours replaced by it.
Snapshot InColourway(const Snapshot& scene, const Colourway& way) {
  Snapshot s = scene;
  auto& pal = s.palettes.Pal[s.InxSpectr];
  std::copy(way.colours.begin(), way.colours.end(), pal.begin());
  // The slot just past the stored colours is set to black whatever the scene held there, so
  // colourways differ only in the colours they name.
  pal[kStoredColours] = RGB(0, 0, 0);
  s.palettes.StrNameSps[s.InxSpectr] = UsablePaletteName(way.name, "Колорит");
  return s;
}

// InxFns and InxSpectrs are last used indices, hence the inclusive comparisons; kTableSlots bounds
// the arrays themselves. InColourway and SheetOf index the tables without checks of their own, so
// this has to hold before either is called.
bool Paintable(const Snapshot& scene) {
  return scene.InxFn >= 0 && scene.InxFn <= scene.patterns.InxFns && scene.InxFn < kTableSlots &&
         scene.InxSpectr >= 0 && scene.InxSpectr <= scene.palettes.InxSpectrs &&
         scene.InxSpectr < kTableSlots;
}

platform::ColourwayPalette PaletteOf(std::string name, const Sixteen& colours) {
  platform::ColourwayPalette p;
  p.name = std::move(name);
  std::copy(colours.begin(), colours.end(), p.colours.begin());
  return p;
}

// Rounding comes before the remainder, so 359.6 becomes 360 and then "0°", not "360°".
std::string Degrees(double h) {
  return std::to_string(static_cast<int>(std::lround(h)) % 360) + "°";
}

}  // namespace

// `index` counts from 0 while the number in the name counts from 1. An index past the end takes
// the numbered fallback name instead of reading outside the set. The number also keeps two
// colourways with the same palette name from overwriting each other's file.
std::string ColourwayFileName(const ColourwaySet& set, int index) {
  const std::string name = index < static_cast<int>(set.ways.size()) ? set.ways[index].name : "";
  return Stem(set) + " — " + TwoDigits(index + 1) + " " +
         FileNameOf(name, "Колорит " + std::to_string(index + 1)) + ".png";
}

// Cut from the picture's name so that a print set and its picture begin alike. The 4 is the length
// of the extension ColourwayFileName appends, and the two must change together.
std::string ColourwayStem(const ColourwaySet& set, int index) {
  std::string name = ColourwayFileName(set, index);
  return name.substr(0, name.size() - 4);  // without ".png"
}

std::string SheetFileName(const ColourwaySet& set) {
  return Stem(set) + " — колориты.pdf";
}

// The scene must have passed Paintable. If painting is broken off, the sheet comes back with just
// the colourways finished so far, so a caller has to look at `cancelled` before using it.
platform::ColourwaySheet SheetOf(const Snapshot& scene, const ColourwaySet& set,
                                 const ColourwaysExport& how, int pictureSide,
                                 const std::atomic<bool>& cancelled, const ColourwayTile* tile) {
  platform::ColourwaySheet sheet;
  sheet.title = set.name.empty() ? "Колориты" : set.name;
  sheet.subtitle = "Узор «" + scene.patterns.StrNameFn[scene.InxFn] + "»";
  if (how.library) sheet.subtitle += ", библиотека цветов «" + how.library->name + "»";
  sheet.paper = how.paper;
  // Shrinks the longer side to `pictureSide` and never enlarges. An export of 4000 x 3000 with a
  // side of 480 gives a scale of 0.12 and a picture of 480 x 360. The 1 in the inner list keeps
  // the divisor above zero.
  const double scale =
      std::min(1.0, static_cast<double>(pictureSide) / std::max({how.width, how.height, 1}));
  // A very narrow export could round to nothing: 2 pixels at a scale of 0.12 are 0.24, which
  // rounds to 0 and is raised to 1.
  const int w = std::max(1, static_cast<int>(std::lround(how.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(how.height * scale)));
  for (const Colourway& way : set.ways) {
    platform::SheetColourway out;
    out.name = way.name;
    const Snapshot s = InColourway(scene, way);
    if (tile && tile->width > 0 && tile->height > 0) {
      // The tile laid 2 x 2, each pixel of the sheet's picture the nearest of the fabric's.
      const double fit = std::min(
          1.0, static_cast<double>(pictureSide) / (2.0 * std::max(tile->width, tile->height)));
      const int tw = std::max(1, static_cast<int>(std::lround(tile->width * fit)));
      const int th = std::max(1, static_cast<int>(std::lround(tile->height * fit)));
      out.picture.width = 2 * tw;
      out.picture.height = 2 * th;
      out.picture.pixels.resize(static_cast<size_t>(4) * tw * th);
      const auto& pal = s.palettes.Pal[s.InxSpectr];
      for (int y = 0; y < 2 * th; ++y) {
        // y runs over both copies, so fy runs over two tile heights. With th 160 and a tile 400
        // high, y = 200 gives 500, a point in the second copy. The product is taken in 64 bits
        // because it can outgrow an int for large tiles.
        const int fy = static_cast<int>(static_cast<int64_t>(y) * tile->height / th);
        for (int x = 0; x < 2 * tw; ++x) {
          const int fx = static_cast<int>(static_cast<int64_t>(x) * tile->width / tw);
          int tx, ty;
          // The fabric point may lie outside the first tile; InTile brings it back to a tile pixel
          // according to the laying, so the sheet shows how neighbouring copies join.
          InTile(tile->laying, tile->width, tile->height, fx, fy, tx, ty);
          const uint8_t slot = tile->pixels[static_cast<size_t>(ty) * tile->width + tx];
          // A slot number beyond the palette takes the last slot's colour instead of reading past
          // the array.
          out.picture.pixels[static_cast<size_t>(y) * 2 * tw + x] =
              platform::Picture::ToDisplay(pal[std::min<int>(slot, kPaletteSlots - 1)]);
        }
      }
    } else if (!PaintCoarseToFine(
                   s, w, h, cancelled, [](const platform::Image&) {}, out.picture)) {
      return sheet;
    }
    const std::vector<Colour> colours(way.colours.begin(), way.colours.end());
    // Stays empty without a library or with an empty one. The size test in the loop below then
    // leaves each swatch's library name and difference at their defaults, as a negative match
    // index does for a single colour.
    std::vector<LibraryMatch> matches;
    if (how.library && !how.library->colours.empty()) matches = MatchPalette(*how.library, colours);
    for (int k = 0; k < kStoredColours; ++k) {
      platform::SheetSwatch sw;
      sw.rgb = way.colours[k];
      const CieLab lab = CieLabOf(sw.rgb);
      sw.L = lab.L;
      sw.a = lab.a;
      sw.b = lab.b;
      if (k < static_cast<int>(matches.size()) && matches[k].index >= 0) {
        sw.library = how.library->colours[matches[k].index].name;
        sw.deltaE = matches[k].deltaE;
      }
      out.swatches.push_back(sw);
    }
    sheet.ways.push_back(std::move(out));
  }
  return sheet;
}

// `files` grows as files are finished, so after a failure or a cancel it still lists those already
// written; nothing is deleted from the folder. The sheet is made last and is therefore absent
// unless every colourway succeeded.
ColourwaysExportResult ExportColourways(const Snapshot& scene, const ColourwaySet& set,
                                        const ColourwaysExport& how, platform::Services& sys,
                                        const std::atomic<bool>& cancelled,
                                        const std::function<void(double)>& progress) {
  ColourwaysExportResult r;
  if (!Paintable(scene) || set.ways.empty() || how.width < 1 || how.height < 1) {
    r.problem = Problem{Problem::Kind::Invalid, 0, "Рисовать нечего: нет узора или колоритов."};
    return r;
  }
  // A repeat's tile is planned and painted once: every colourway has the same slots.
  RepeatPlan plan;
  ColourwayTile tile;
  if (how.tiled) {
    plan = PlanRepeat(scene, how.repeat, how.width, how.height, how.dpi, cancelled);
    // Looked at before `plan.ok`, so that a plan broken off by the user is reported as Cancelled
    // and not as an Invalid one.
    if (cancelled) {
      r.problem = Problem{Problem::Kind::Cancelled, 0, {}};
      return r;
    }
    if (!plan.ok) {
      r.problem = Problem{Problem::Kind::Invalid, 0, plan.text};
      return r;
    }
    if (!PaintRepeatTile(scene, plan, cancelled, tile.pixels)) {
      r.problem = Problem{Problem::Kind::Cancelled, 0, {}};
      return r;
    }
    tile.width = plan.width;
    tile.height = plan.height;
    tile.laying = plan.laying;
  }
  // The sheet counts as one more picture.
  const double parts = static_cast<double>(set.ways.size()) + 1;
  for (size_t i = 0; i < set.ways.size(); ++i) {
    const Snapshot s = InColourway(scene, set.ways[i]);
    ExportRequest q;
    // Declared next to the request, outside the branch, so that what RepeatExport puts in it lasts
    // as long as `q` is in use.
    PatternTable tilePatterns;
    if (how.tiled) {
      q = RepeatExport(s, plan, tilePatterns, &cancelled);
    } else {
      q.frame = s.Frame(how.width, how.height, &cancelled);
    }
    // With four colourways `parts` is 5, so the second one half done reports (1 + 0.5) / 5 = 0.3.
    // The callback holds `i` and `progress` by reference, so `q` must not outlive this pass of the
    // loop.
    q.frame.progress = [&](int64_t done, int64_t total) {
      if (progress && total > 0) {
        progress((static_cast<double>(i) + static_cast<double>(done) / total) / parts);
      }
    };
    q.dpi = how.dpi;
    q.edition = how.edition;
    const std::string path = how.folder + "/" + ColourwayFileName(set, static_cast<int>(i));
    const ExportResult written = ExportPicture(path, q);
    if (written.problem) {
      r.problem = written.problem;
      return r;
    }
    r.files.push_back(path);
    if (how.printSets) {
      // The colourway's files for print, from the same slots as its picture.
      std::vector<uint8_t> painted;
      // The print set gets a pointer, not a copy, so both possible sources have to live until
      // WritePrintSet returns. A tile's slots were painted before the loop; without a tile they
      // are painted here from the picture's own frame.
      const std::vector<uint8_t>* slots = &tile.pixels;
      if (!how.tiled) {
        if (!PaintSlots(q.frame, painted)) {
          r.problem = Problem{Problem::Kind::Cancelled, 0, {}};
          return r;
        }
        slots = &painted;
      }
      PrintSetRequest print;
      // The frame's size has to agree with the slots handed over beside it: the tile's own size
      // when tiled, otherwise the size asked for.
      print.frame = s.Frame(how.tiled ? tile.width : how.width,
                            how.tiled ? tile.height : how.height, &cancelled);
      print.painted = slots;
      print.picture = PrintPicture::Tiff;
      print.separations = SeparationFormat::Tiff;
      print.dpi = how.dpi;
      print.colours = how.colours;
      print.library = how.library && !how.library->colours.empty() ? how.library : nullptr;
      print.folder = how.folder;
      print.stem = ColourwayStem(set, static_cast<int>(i));
      const PrintSetResult printed = WritePrintSet(print);
      if (printed.problem) {
        r.problem = printed.problem;
        return r;
      }
      r.files.insert(r.files.end(), printed.files.begin(), printed.files.end());
    }
  }
  const platform::ColourwaySheet sheet =
      SheetOf(scene, set, how, kSheetPictureSide, cancelled, how.tiled ? &tile : nullptr);
  // SheetOf returns an incomplete sheet when cancelled, so this test must come before the sheet is
  // written.
  if (cancelled) {
    r.problem = Problem{Problem::Kind::Cancelled, 0, {}};
    return r;
  }
  const std::string path = how.folder + "/" + SheetFileName(set);
  // An empty string means success; otherwise it is the reason, which is put into the message after
  // the path.
  const std::string why = sys.WriteColourwaySheet(path, sheet);
  if (!why.empty()) {
    r.problem =
        Problem{Problem::Kind::WriteFailed, 0, "Не удалось записать лист " + path + ": " + why};
    return r;
  }
  r.files.push_back(path);
  // The full share is reported only here, once the sheet is on disk; the colourways alone end at n
  // / (n + 1).
  if (progress) progress(1);
  return r;
}

platform::ColourwayPalettes GenerateColourways(const Sixteen& from,
                                               const platform::ColourwayGeneration& how) {
  platform::ColourwayPalettes out;
  // The count from the dialog is forced into the allowed range, and `hues` is asked for the same
  // n, so `hues[k]` in the library branch stays within bounds.
  const int n = std::clamp(how.count, kMinColourways, kMaxColourways);
  const std::vector<double> hues = HueSteps(from, n, how.hue);
  switch (how.move) {
    case platform::ColourwayMove::Hue:
      for (double h : hues) {
        out.palettes.push_back(
            PaletteOf("Оттенок " + Degrees(h), TowardsHue(from, h, how.strength)));
      }
      break;
    case platform::ColourwayMove::Picture: {
      const PictureColours photo = PaletteFromPicture(how.file);
      if (photo.problem) {
        out.message = photo.problem->text;
        return out;
      }
      for (int k = 0; k < n; ++k) {
        // Strength rises in equal steps and the last colourway gets it in full: 0.9 over three
        // gives 0.3, 0.6 and 0.9.
        const double strength = how.strength * (k + 1) / n;
        out.palettes.push_back(PaletteOf(photo.name + " " + std::to_string(k + 1),
                                         TowardsColours(from, photo.colours, strength)));
      }
      break;
    }
    case platform::ColourwayMove::Library: {
      const ColourLibraryResult read = ReadColourLibrary(how.file);
      if (read.problem) {
        out.message = read.problem->text;
        return out;
      }
      for (int k = 0; k < n; ++k) {
        const LibraryColourway w =
            IntoLibrary(TowardsHue(from, hues[k], how.strength), read.library);
        const std::string name = read.library.name + " " + std::to_string(k + 1);
        out.palettes.push_back(PaletteOf(name, w.colours));
        // How far the library let each slot go from the colour it was to take.
        double least = 1e300, most = 0;
        // The starting values let the first match set both ends; differences of 1.25, 3.5 and 0.8
        // leave 0.8 and 3.5.
        for (const LibraryMatch& m : w.matches) {
          least = std::min(least, m.deltaE);
          most = std::max(most, m.deltaE);
        }
        char range[64];
        std::snprintf(range, sizeof range, "%.2f–%.2f", least, most);
        // Here `message` is a report beside the palettes, not a failure. The heading is written
        // once, for the first colourway, and later ones are joined with semicolons.
        out.message +=
            (out.message.empty() ? "ΔE2000 до цветов библиотеки: " : "; ") + name + " " + range;
      }
      break;
    }
  }
  return out;
}

namespace {

ColourwaySet SetOf(const platform::ColourwaysChoice& c) {
  ColourwaySet set;
  set.name = c.name;
  for (const platform::ColourwayPalette& p : c.palettes) {
    // Colourways beyond the maximum are dropped, keeping the first ones in their order.
    if (set.ways.size() >= kMaxColourways) break;
    Colourway w;
    w.name = p.name;
    std::copy(p.colours.begin(), p.colours.end(), w.colours.begin());
    set.ways.push_back(w);
  }
  return set;
}

platform::ColourwayPalettes PalettesOf(const ColourwaySet& set) {
  platform::ColourwayPalettes out;
  out.name = set.name;
  for (const Colourway& w : set.ways) out.palettes.push_back(PaletteOf(w.name, w.colours));
  return out;
}

// An empty result means there is nothing to tell. Skipped lines are listed under a heading that is
// added only before the first of them.
std::string ProblemsText(const std::string& path, const ColourwaysRead& read) {
  if (read.unreadable) return "Не удалось прочитать файл " + path + ": " + read.reason;
  std::string t;
  for (const ColourwayLineProblem& p : read.problems) {
    t += (t.empty() ? "В файле " + path + " пропущены строки:" : std::string()) + "\nстрока " +
         std::to_string(p.line) + ": " + p.text;
  }
  return t;
}

}  // namespace

// Closing the dialog without an answer changes nothing. With an answer the set is saved even if no
// export follows, while `folder` is updated only after the folder and the size of the set have
// been accepted. The scene is held by a shared pointer because both the preview callback and the
// background task use it.
void RunColourways(MainWindow& w, platform::Services& sys, std::string& folder) {
  auto scene = std::make_shared<Snapshot>(w.TakeSnapshot());
  if (!Paintable(*scene)) {
    Tell(sys, kTitle, "Текущего узора или его палитры нет в таблицах: рисовать нечего.");
    return;
  }
  Sixteen current{};
  std::copy_n(scene->palettes.Pal[scene->InxSpectr].begin(), kStoredColours, current.begin());
  const std::string companion = ColourwaysPath(w.settingsPath());

  platform::ColourwaysRequest r;
  r.title = kTitle;
  r.current = "Текущий узор: «" + scene->patterns.StrNameFn[scene->InxFn] + "» (номер " +
              std::to_string(scene->InxFn) + ").";
  for (int p = 0; p <= scene->palettes.InxSpectrs && p < kTableSlots; ++p) {
    Sixteen c{};
    std::copy_n(scene->palettes.Pal[p].begin(), kStoredColours, c.begin());
    r.table.push_back(PaletteOf(scene->palettes.StrNameSps[p], c));
  }
  const ColourwaysRead kept = ReadColourways(companion);
  // A kept set is offered only if it has enough colourways; otherwise the dialog starts from the
  // current palette and generated ones.
  if (kept.set.ways.size() >= static_cast<size_t>(kMinColourways)) {
    r.initial.name = kept.set.name;
    r.initial.palettes = PalettesOf(kept.set).palettes;
  } else {
    r.initial.name = scene->patterns.StrNameFn[scene->InxFn];
    r.initial.palettes.push_back(PaletteOf(scene->palettes.StrNameSps[scene->InxSpectr], current));
    // Generated with default settings. The first generated palette is left out because the current
    // palette, unaltered, already stands in its place.
    const platform::ColourwayPalettes made = GenerateColourways(current, {});
    for (size_t k = 1; k < made.palettes.size(); ++k)
      r.initial.palettes.push_back(made.palettes[k]);
  }
  r.initial.width = std::max(1, w.picture().pixelWidth());
  r.initial.height = std::max(1, w.picture().pixelHeight());
  r.initial.folder = folder.empty() ? sys.PicturesFolder() : folder;
  r.fileFolder = r.initial.folder;
  r.maxSide = kMaxPicturePixels;
  r.preview = [scene](const std::array<Colour, 16>& colours, int width, int height,
                      const std::atomic<bool>& cancelled, platform::Image& out,
                      const std::function<void(const platform::Image&)>& sketch) {
    Colourway way{"", {}};
    std::copy(colours.begin(), colours.end(), way.colours.begin());
    return PaintCoarseToFine(InColourway(*scene, way), width, height, cancelled, sketch, out);
  };
  r.generate = [](const std::array<Colour, 16>& from, const platform::ColourwayGeneration& how) {
    Sixteen c{};
    std::copy(from.begin(), from.end(), c.begin());
    return GenerateColourways(c, how);
  };
  r.readPalettes = [](const std::string& path) {
    platform::ColourwayPalettes out;
    const PaletteFileResult read = ReadPaletteFile(path);
    if (read.problem) {
      out.message = read.problem->text;
      return out;
    }
    for (const NamedPalette& p : read.palettes) {
      out.palettes.push_back(PaletteOf(p.name, BlendSixteen(p.colours)));
    }
    return out;
  };
  // The palettes are filled in before the message, so lines that could be read are still offered
  // when others were skipped.
  r.readSet = [](const std::string& path) {
    const ColourwaysRead read = ReadColourways(path);
    platform::ColourwayPalettes out = PalettesOf(read.set);
    if (read.missing)
      out.message = "Файла " + path + " нет.";
    else
      out.message = ProblemsText(path, read);
    return out;
  };
  // Returns an empty string on success. It is spelled std::string() because both returns must have
  // the same type for the lambda's result to be deduced.
  r.writeSet = [](const std::string& path, const platform::ColourwaysChoice& c) {
    std::string why;
    if (WriteColourways(path, SetOf(c), &why) != 0) {
      return "Не удалось записать файл " + path + ": " + why;
    }
    return std::string();
  };

  const std::optional<platform::ColourwaysChoice> answer = sys.ColourwaysDialog(r);
  if (!answer) return;
  const ColourwaySet set = SetOf(*answer);
  std::string why;
  // A failure to save the set is told but does not stop the export, which works from `set` in
  // memory.
  if (WriteColourways(companion, set, &why) != 0) {
    Tell(sys, kTitle, "Не удалось записать набор колоритов в файл " + companion + ": " + why);
  }
  if (!answer->exportSet) return;
  if (answer->folder.empty()) {
    Tell(sys, kTitle, "Не выбрана папка для файлов.");
    return;
  }
  if (set.ways.size() < static_cast<size_t>(kMinColourways)) {
    Tell(sys, kTitle, "В наборе должно быть от 2 до 8 колоритов.");
    return;
  }
  folder = answer->folder;
  // ColourwaysExport holds just a plain pointer to the library, so the library is shared with the
  // task, which keeps it alive until the work is over.
  auto library = std::make_shared<ColourLibrary>();
  if (!answer->library.empty()) {
    ColourLibraryResult read = ReadColourLibrary(answer->library);
    if (read.problem) {
      Tell(sys, kTitle, read.problem->text + "\nФайлы не записаны.");
      return;
    }
    *library = std::move(read.library);
  }
  ColourwaysExport how;
  how.folder = answer->folder;
  how.width = std::clamp(answer->width, 1, kMaxPicturePixels);
  how.height = std::clamp(answer->height, 1, kMaxPicturePixels);
  how.dpi = answer->dpi;
  how.paper = answer->paper;
  how.edition = w.edition().name;
  how.printSets = answer->printSets;
  how.colours = std::clamp(answer->colours, kMinColourCap, kMaxColourCap);
  how.tiled = answer->tiled;
  how.repeat = answer->repeat;
  const bool withLibrary = !answer->library.empty();

  auto failure = std::make_shared<std::optional<Problem>>();
  platform::BackgroundTask task;
  task.title = kTitle;
  task.text = "Колориты рисуются и записываются в папку " + how.folder + "…";
  platform::Services* services = &sys;
  task.work = [scene, set, how, library, withLibrary, failure, services](
                  const std::atomic<bool>& cancelled, const std::function<void(double)>& progress) {
    // The captured `how` is const inside the lambda, so the library pointer is set on a copy.
    ColourwaysExport h = how;
    if (withLibrary) h.library = library.get();
    const ColourwaysExportResult written =
        ExportColourways(*scene, set, h, *services, cancelled, progress);
    if (written.problem && written.problem->kind != Problem::Kind::Cancelled) {
      *failure = written.problem;
    }
  };
  // A stored failure is told first, even if the task was also cancelled; the beep marks an export
  // that ran to its end. Cancelling is not stored as a failure, so it ends silently. The slot has
  // no lock, which relies on `done` running after `work` has returned.
  task.done = [services, failure](bool cancelled) {
    if (*failure) {
      Tell(*services, kTitle, (*failure)->text);
    } else if (!cancelled) {
      services->Beep();
    }
  };
  sys.RunInBackground(std::move(task));
}

}  // namespace tess
