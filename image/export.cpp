/*
 * Turns a paint request, or pixels already on the screen, into a picture file that appears only
 * when complete. For a request, Run settles the output size and calls Attempt, which paints bands
 * of palette slots, passes them through Write to the PNG encoder or the PPM stream, and commits
 * the file. The PNG's bit depth has to be in the header before slot 16 may have shown, so early
 * bands are held back, and a wrong guess leads to a second attempt. Kaleidoscopes are painted
 * whole and folded first. ExportShown instead builds its palette from finished pixels, while
 * RecipeOf and ApplyRecipe carry a picture's settings out of the tables and back.
 */
#include "image/export.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "image/png_encoder.h"
#include "repeat/tile.h"
#include "store/atomic_file.h"

namespace tess {

namespace {

// The rows of a band as the file has them: with the mirror, each row followed by itself
// reversed, and in the lower half the rows from the bottom up.
void Arrange(const uint8_t* band, int rows, int width, bool mirror, bool upwards,
             std::vector<uint8_t>& out) {
  // With the mirror a row a b c becomes a b c c b a, so each output row takes twice the width.
  const size_t outWidth = static_cast<size_t>(width) * (mirror ? 2 : 1);
  out.resize(outWidth * rows);
  for (int j = 0; j < rows; ++j) {
    const uint8_t* src = band + static_cast<size_t>(upwards ? rows - 1 - j : j) * width;
    uint8_t* dst = &out[outWidth * j];
    std::copy_n(src, width, dst);
    if (mirror) std::reverse_copy(src, src + width, dst + width);
  }
}

class Export {
 public:
  Export(const std::string& path, const ExportRequest& request)
      : path_(path), q_(request), pool_(std::max(1, request.frame.threads)) {}

  ExportResult Run() {
    const FrameRequest& f = q_.frame;
    // Both indexes are used unchecked further on, in Start, Write and RecipeOf, so a request that
    // names no valid pattern or palette ends here, before a file is opened.
    if (!f.library || !f.patterns || !f.palettes || f.InxFn < 0 || f.InxFn > kLastPattern ||
        f.InxSpectr < 0 || f.InxSpectr > kLastPattern || f.width < 1 || f.height < 1 ||
        f.width > kMaxPicturePixels || f.height > kMaxPicturePixels) {
      return Fail(EINVAL, "размер картинки или её узор не годятся");
    }
    mirror_ = q_.repeat == Repeat::Mirror;
    TileOf(q_.repeat, f.width, f.height, outWidth_, outHeight_);
    if (outWidth_ < 1 || outHeight_ < 1) {
      return Fail(EINVAL, std::string("картинку ") + std::to_string(f.width) + " × " +
                              std::to_string(f.height) + " не сложить в раппорт " +
                              RepeatName(q_.repeat));
    }
    if (outWidth_ > kMaxPicturePixels || outHeight_ > kMaxPicturePixels) {
      if (!mirror_) return Fail(EINVAL, "раппорт больше наибольшей картинки");
    }
    folded_ = !mirror_ && q_.repeat != Repeat::None && !IsTrueTile(q_.repeat);
    // The mirror counts its picture twice, as its lower half is painted again from the bottom:
    // 1000 × 800 gives 1,600,000 points. The cast comes first so that the product cannot overflow
    // an int.
    total_ = static_cast<int64_t>(f.width) * f.height * (mirror_ ? 2 : 1);
    // Range mode 2 never gives slot 16: no need to wait and see.
    bool eight = false;
    bool sure = q_.frame.InxRange == 2;
    // Runs at most twice: Attempt asks for a restart only while `eight` is false, and a restart
    // sets it.
    for (;;) {
      const Outcome o = Attempt(eight, sure);
      if (o == Outcome::Restart) {
        eight = sure = true;
        // The work done so far is done again.
        base_ += done_;
        // If slot 16 shows late, after 4 of 10 million points, base_ becomes 4 million and total_
        // 14 million, so the points reported never go back.
        total_ += done_;
        continue;
      }
      if (o == Outcome::Cancelled) {
        ExportResult r;
        r.problem = Problem{Problem::Kind::Cancelled, 0, {}};
        return r;
      }
      if (o == Outcome::Failed) return result_;
      ExportResult r;
      r.bitDepth = q_.format == PictureFormat::Png ? (eight ? 8 : 4) : 0;
      return r;
    }
  }

 private:
  // Inside this class the name hides the Outcome that ExportResult derives from. Restart means
  // that a 4-bit header is already written and slot 16 has shown since.
  enum class Outcome { Written, Restart, Cancelled, Failed };

  // Attempt can return only an Outcome, so the full problem waits in result_ until Run hands it
  // on.
  Outcome FailWith(int err, const std::string& why) {
    result_ = Fail(err, why);
    return Outcome::Failed;
  }
  ExportResult Fail(int err, const std::string& why) {
    ExportResult r;
    // A negative code such as kNotARegularFile is no errno; the problem then carries 0 and the
    // text alone tells the reason.
    r.problem = Problem{Problem::Kind::WriteFailed, err > 0 ? err : 0,
                        "Не удалось записать картинку " + path_ + ": " + why + "."};
    return r;
  }
  Outcome FailSystem(int err) { return FailWith(err, file_.Reason(err)); }

  bool Paint(SlotPainter& painter, int band, std::vector<uint8_t>& slots) {
    // done_ moves on only when the band is complete; until then the callback adds the band's own
    // points to this starting value.
    const int64_t before = done_;
    std::function<void(int64_t)> progress;
    if (q_.frame.progress) {
      progress = [&](int64_t points) { q_.frame.progress(base_ + before + points, total_); };
    }
    // Needed each time, since the caller may have moved the buffer's contents away.
    slots.resize(static_cast<size_t>(painter.BandRows(band)) * painter.width());
    if (!painter.PaintBand(band, slots.data(), progress)) return false;
    done_ = before + static_cast<int64_t>(slots.size());
    return true;
  }

  // Writes a band's rows to the encoder or, for a PPM, as RGB.
  int Write(const std::vector<uint8_t>& slots, int rows, bool upwards) {
    const std::vector<uint8_t>* rowsOut = &slots;
    if (mirror_ || upwards) {
      Arrange(slots.data(), rows, q_.frame.width, mirror_, upwards, arranged_);
      rowsOut = &arranged_;
    }
    if (png_) return png_->AddRows(rowsOut->data(), rows);
    const auto& pal = q_.frame.palettes->Pal[q_.frame.InxSpectr];
    rgb_.resize(rowsOut->size() * 3);
    uint8_t* px = rgb_.data();
    for (const uint8_t slot : *rowsOut) {
      const Colour c = pal[slot];
      *px++ = static_cast<uint8_t>(Red(c));
      *px++ = static_cast<uint8_t>(Green(c));
      *px++ = static_cast<uint8_t>(Blue(c));
    }
    // Cleared so that a short write that sets no errno is reported as EIO and not as some older
    // error.
    errno = 0;
    if (std::fwrite(rgb_.data(), 1, rgb_.size(), file_.file()) != rgb_.size()) {
      return errno ? errno : EIO;
    }
    return 0;
  }

  int Start(bool eight) {
    const FrameRequest& f = q_.frame;
    const int width = outWidth_, height = outHeight_;
    if (q_.format == PictureFormat::Ppm) {
      errno = 0;
      if (std::fprintf(file_.file(), "P6\n%d %d\n255\n", width, height) < 0) {
        return errno ? errno : EIO;
      }
      return 0;
    }
    PngHeader h;
    h.width = width;
    h.height = height;
    h.indexed = true;
    h.bitDepth = eight ? 8 : 4;
    const auto& pal = f.palettes->Pal[f.InxSpectr];
    // The palette must match the bit depth: 4 bits reach indexes 0 to 15, so the black of slot 16
    // goes in only with 8.
    h.palette.assign(pal.begin(), pal.begin() + (eight ? kPaletteSlots : kStoredColours));
    h.dpi = q_.dpi;
    const std::string& title = f.patterns->StrNameFn[f.InxFn];
    if (!title.empty()) h.texts.emplace_back("Title", title);
    if (!q_.edition.empty()) {
      h.texts.emplace_back(kRecipeKeyword, FormatRecipe(RecipeOf(f, q_.edition, q_.repeat)));
    }
    // Takes the stream as it is now, so Open must have succeeded before Start is called.
    png_ = std::make_unique<PngEncoder>(file_.file(), h, f.threads, &pool_);
    return png_->Begin();
  }

  // A kaleidoscope: the picture is painted whole, then folded into the tile, which is
  // written at once.
  Outcome AttemptFolded(bool& eight) {
    const Fold fold = q_.repeat == Repeat::P4m    ? Fold::P4m
                      : q_.repeat == Repeat::P3m1 ? Fold::P3m1
                                                  : Fold::P6m;
    const FoldSize size = FoldOfSource(fold, q_.frame.width, q_.frame.height);
    SlotPainter painter(q_.frame, q_.rowsPerBand, &pool_);
    // The whole picture is in memory here, one byte a point: 10,000 × 10,000 takes 100 MB,
    // whatever heldPoints says.
    std::vector<uint8_t> source(static_cast<size_t>(q_.frame.width) * q_.frame.height), slots;
    for (int band = 0; band < painter.bandCount(); ++band) {
      if (!Paint(painter, band, slots)) return Outcome::Cancelled;
      std::copy(slots.begin(), slots.end(),
                source.begin() + static_cast<ptrdiff_t>(painter.FirstRow(band)) * q_.frame.width);
    }
    const std::vector<uint8_t> tile = FoldTile(fold, size, source.data());
    // Looks at the tile, not the source: slot 16 in a part that the fold leaves out costs no extra
    // bits. The depth is known before the header is written, so this path never restarts.
    eight = std::find(tile.begin(), tile.end(), kPaletteSlots - 1) != tile.end();
    // Opened only after painting and folding, so a cancel during the painting has no file to clean
    // up.
    if (int e = file_.Open(path_)) return FailSystem(e);
    if (int e = Start(eight)) return FailSystem(e);
    if (int e = Write(tile, size.tileHeight, false)) return FailSystem(e);
    if (q_.frame.cancel && q_.frame.cancel->load()) return Outcome::Cancelled;
    if (png_) {
      if (int e = png_->Finish()) return FailSystem(e);
    }
    if (int e = file_.Commit()) return FailSystem(e);
    if (q_.frame.progress) q_.frame.progress(total_, total_);
    return Outcome::Written;
  }

  // One painting into one new file. With `sure`, the bit depth is settled by `eight`;
  // otherwise the first bands are held until slot 16 shows or they are many.
  Outcome Attempt(bool& eight, bool sure) {
    // Goes before Open, which closes the stream the encoder of a given-up attempt was made for.
    png_.reset();
    done_ = 0;
    if (folded_) return AttemptFolded(eight);
    if (int e = file_.Open(path_)) return FailSystem(e);
    const bool png = q_.format == PictureFormat::Png;
    SlotPainter painter(q_.frame, q_.rowsPerBand, &pool_);
    const int bands = painter.bandCount();
    std::vector<std::vector<uint8_t>> held;  // bands painted before the file is started
    size_t heldPoints = 0;
    bool started = false;
    std::vector<uint8_t> slots;
    auto startAndFlush = [&]() -> int {
      if (int e = Start(eight)) return e;
      started = true;
      for (size_t b = 0; b < held.size(); ++b) {
        // Holding starts with band 0 and skips none, so the position in `held` is the band's
        // number.
        if (int e = Write(held[b], painter.BandRows(static_cast<int>(b)), false)) return e;
      }
      // The last band stays for the lower half of a mirror.
      if (!held.empty()) slots = std::move(held.back());
      held.clear();
      return 0;
    };
    for (int band = 0; band < bands; ++band) {
      if (!Paint(painter, band, slots)) return Outcome::Cancelled;
      if (png && !eight &&
          std::find(slots.begin(), slots.end(), kPaletteSlots - 1) != slots.end()) {
        // The 4-bit header is already out and cannot hold index 16, so the file is begun again;
        // before the start, setting `eight` is enough.
        if (started) return Outcome::Restart;
        eight = true;
      }
      if (!started) {
        heldPoints += slots.size();
        held.push_back(std::move(slots));
        slots.clear();
        // Waiting ends once the depth no longer matters or is known, when enough is held, or at
        // the last band, as a small picture must be started too. With the default of 33,554,432
        // points, a 4000 × 4000 picture is held whole and never painted twice.
        if (!png || sure || eight || heldPoints >= q_.heldPoints || band == bands - 1) {
          if (int e = startAndFlush()) return FailSystem(e);
        }
        continue;
      }
      if (int e = Write(slots, painter.BandRows(band), false)) return FailSystem(e);
    }
    // Painting the bands again, last to first, keeps memory bounded. They hold the same slots as
    // the upper half, so the bit depth needs no second look.
    if (mirror_) {
      // The lower half goes upwards; the last band is still at hand.
      for (int band = bands - 1; band >= 0; --band) {
        if (band != bands - 1 && !Paint(painter, band, slots)) return Outcome::Cancelled;
        // The last band is written again without being painted; counting it here keeps the
        // progress in step with total_.
        if (band == bands - 1) done_ += static_cast<int64_t>(slots.size());
        if (int e = Write(slots, painter.BandRows(band), true)) return FailSystem(e);
      }
    }
    // The last chance to cancel: once Commit has renamed the file, the old one is gone.
    if (q_.frame.cancel && q_.frame.cancel->load()) return Outcome::Cancelled;
    if (png_) {
      if (int e = png_->Finish()) return FailSystem(e);
    }
    if (int e = file_.Commit()) return FailSystem(e);
    if (q_.frame.progress) q_.frame.progress(total_, total_);
    return Outcome::Written;
  }

  // This and the request are references to the caller's objects, which must outlive Run.
  const std::string& path_;
  const ExportRequest& q_;
  bool mirror_ = false;
  bool folded_ = false;  // a kaleidoscope
  int outWidth_ = 0, outHeight_ = 0;
  int64_t total_ = 0;  // points to paint, all attempts together
  int64_t base_ = 0;   // points painted in attempts given up
  int64_t done_ = 0;   // points painted in this attempt
  WorkerPool pool_;    // for every band and every chunk of the export
  AtomicFile file_;
  // Declared after the pool and the file, so it is destroyed before both, which it was given to
  // work with.
  std::unique_ptr<PngEncoder> png_;
  std::vector<uint8_t> arranged_, rgb_;
  ExportResult result_;
};

}  // namespace

ExportResult ExportPicture(const std::string& path, const ExportRequest& request) {
  return Export(path, request).Run();
}

ExportResult ExportShown(const std::string& path, int width, int height,
                         const std::vector<uint8_t>& rgb, const Colour* slots, int dpi,
                         const std::vector<std::pair<std::string, std::string>>& texts,
                         int threads) {
  ExportResult r;
  const auto fail = [&](int err, const std::string& why) {
    r.problem = Problem{Problem::Kind::WriteFailed, err > 0 ? err : 0,
                        "Не удалось записать картинку " + path + ": " + why + "."};
    return r;
  };
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return fail(0, "точки картинки не сходятся с её размером");
  }
  PngHeader h;
  h.width = width;
  h.height = height;
  h.dpi = dpi;
  h.texts = texts;
  // The index of a colour is its slot, as in every other picture the program writes: a
  // designer's or a mill's tool reads the index as the slot.
  std::unordered_map<Colour, int> index;
  if (slots) {
    for (int k = 0; k < kStoredColours; ++k) {
      // Where two slots share a colour, its pixels take the lower one, but both stay in the
      // palette so that later indexes do not shift.
      index.try_emplace(slots[k], k);
      h.palette.push_back(slots[k]);
    }
  }
  const auto pixel = [&](size_t p) { return RGB(rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]); };
  const size_t pixels = rgb.size() / 3;
  std::vector<Colour> others;
  bool black = false;
  {
    std::unordered_map<Colour, int> seen;
    // Stops at 257 other colours, as the picture is then written as RGB whatever follows.
    for (size_t p = 0; p < pixels && others.size() <= 256; ++p) {
      const Colour c = pixel(p);
      if (index.count(c)) continue;
      if (slots && c == slots[kPaletteSlots - 1]) {
        black = true;
      } else if (seen.try_emplace(c, 0).second) {
        others.push_back(c);
      }
    }
  }
  // Black keeps index 16 also where only other colours follow, so that every index below
  // 17 is its slot.
  if (black || (slots && !others.empty())) {
    // Where a slot before it is black too, its pixels keep that slot.
    index.try_emplace(slots[kPaletteSlots - 1], kStoredColours);
    h.palette.push_back(slots[kPaletteSlots - 1]);
  }
  // Each new colour gets the palette's current size as its index: with `slots`, the first one gets
  // 17, right after black.
  for (const Colour c : others) {
    if (!index.try_emplace(c, static_cast<int>(h.palette.size())).second) continue;
    h.palette.push_back(c);
  }
  std::vector<uint8_t> samples;
  // With `slots`, the 16 colours, black and 239 others just fit; one more makes 257 entries and
  // the picture RGB.
  h.indexed = h.palette.size() <= 256;
  if (h.indexed) {
    const size_t n = h.palette.size();
    h.bitDepth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    samples.resize(pixels);
    // Every pixel's colour is in the index here, since the search above stops early only for a
    // picture that cannot be indexed.
    for (size_t p = 0; p < pixels; ++p) samples[p] = static_cast<uint8_t>(index.at(pixel(p)));
  } else {
    h.palette.clear();
  }
  r.bitDepth = h.indexed ? h.bitDepth : 8;
  AtomicFile file;
  int e = file.Open(path);
  if (!e) {
    // Lives only in this block, so the encoder is gone before Commit closes the stream.
    PngEncoder png(file.file(), h, threads);
    e = png.Begin();
    if (!e) e = png.AddRows(h.indexed ? samples.data() : rgb.data(), height);
    if (!e) e = png.Finish();
  }
  if (!e) e = file.Commit();
  if (e) return fail(e, file.Reason(e));
  return r;
}

std::vector<uint8_t> MirroredRepeat(const std::vector<uint8_t>& rgb, int width, int height) {
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> out(4 * row * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = &rgb[row * y];
    uint8_t* top = &out[2 * row * y];
    uint8_t* bottom = &out[2 * row * (2 * height - 1 - y)];
    std::copy_n(src, row, top);
    // Pixels are copied whole, so that their bytes stay in RGB order: at width 2, pixel 0 goes to
    // column 3 and pixel 1 to column 2.
    for (int x = 0; x < width; ++x) std::copy_n(src + 3 * x, 3, top + 3 * (2 * width - 1 - x));
    std::copy_n(top, 2 * row, bottom);
  }
  return out;
}

// Reads the tables without checks: they must be there and both indexes valid, as Run makes sure
// before Start calls this.
Recipe RecipeOf(const FrameRequest& f, std::string_view edition, Repeat repeat) {
  Recipe r;
  r.edition = edition;
  r.formula = f.InxFn;
  r.pattern = f.patterns->StrNameFn[f.InxFn];
  r.M = f.patterns->M[f.InxFn];
  r.Mz = f.patterns->Mz[f.InxFn];
  r.Up = f.patterns->Up[f.InxFn];
  r.range = f.InxRange;
  r.palette = f.palettes->StrNameSps[f.InxSpectr];
  // Only the 16 stored colours go into the recipe; ApplyRecipe sets slot 16 to black itself.
  std::copy_n(f.palettes->Pal[f.InxSpectr].begin(), kStoredColours, r.colours.begin());
  r.width = f.width;
  r.height = f.height;
  r.repeat = repeat;
  if (repeat != Repeat::None && repeat != Repeat::Mirror) {
    TileOf(repeat, f.width, f.height, r.tileWidth, r.tileHeight);
  }
  r.T2 = f.T2;
  return r;
}

// Overwrites the entries in place, so the tables should be copies if their old values are still
// wanted. recipe.formula and `palette` must be valid indexes.
void ApplyRecipe(const Recipe& r, PatternTable& patterns, PaletteTable& palettes, int16_t palette) {
  patterns.StrNameFn[r.formula] = r.pattern;
  patterns.M[r.formula] = r.M;
  patterns.Mz[r.formula] = r.Mz;
  patterns.Up[r.formula] = r.Up;
  patterns.Spectr[r.formula] = palette;
  palettes.StrNameSps[palette] = r.palette;
  std::copy(r.colours.begin(), r.colours.end(), palettes.Pal[palette].begin());
  palettes.Pal[palette][kPaletteSlots - 1] = 0;
}

}  // namespace tess
