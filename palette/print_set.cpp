/*
 * Turns a painted pattern into a set of files: an indexed picture, one-bit separations and a CSV
 * report. WritePrintSet checks the request, has the palette merged automatically or by a table,
 * and paints into one byte buffer that is rewritten in place from palette slots to merged colour
 * numbers. The picture, the separations, the point counts and the report all draw on that buffer,
 * so the merge must be settled first. The files are prepared one after another and kept pending; a
 * last loop puts them in place.
 */
#include "palette/print_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>

#include "image/print_formats.h"
#include "render/oklab.h"
#include "store/atomic_file.h"

namespace tess {

namespace {

// Squared distance: it is only compared with other distances, so the root would change nothing.
double Distance2(const Lab& x, const Lab& y) {
  const double dL = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
  return dL * dL + da * da + db * db;
}

// The merged colour nearest black, for slot 16.
uint8_t NearestBlack(const std::vector<Colour>& colours) {
  const Lab black = ToLab(RGB(0, 0, 0));
  // The strict comparison below lets the earlier colour win a tie, so the result does not waver
  // between equal candidates.
  size_t best = 0;
  for (size_t i = 1; i < colours.size(); ++i) {
    if (Distance2(ToLab(colours[i]), black) < Distance2(ToLab(colours[best]), black)) best = i;
  }
  return static_cast<uint8_t>(best);
}

// std::to_chars ignores the locale, so the decimal sign is a point and cannot be taken for the
// comma between CSV fields. A number too long for the buffer comes out as "0".
std::string Fixed(double v, int decimals) {
  char s[64];
  const auto [end, error] = std::to_chars(s, s + sizeof s, v, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "0";
  std::string out(s, end);
  // A tiny negative value rounds to a signed zero: -0.001 with two decimals is "-0.00", which
  // becomes "0.00" here.
  if (out.find_first_not_of("-0.") == std::string::npos && out[0] == '-') out.erase(0, 1);
  return out;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b".
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string out = "\"";
  for (const char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// A name a file system takes: no folder separators, no characters Windows refuses.
std::string SafeName(const std::string& name) {
  std::string out;
  for (const char c : name) {
    // Bytes of UTF-8 letters are 0x80 and above. Where char is signed they would be negative and
    // pass for control characters, so the comparison is made unsigned.
    const auto u = static_cast<unsigned char>(c);
    const bool refused =
        u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
    out += refused ? '_' : c;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  return out;
}

// File systems take names of up to 255 bytes: a longer one is cut, not inside a character,
// leaving room for the ending.
std::string Shortened(std::string name) {
  constexpr size_t kMaxStemBytes = 240;
  if (name.size() <= kMaxStemBytes) return name;
  // name[end] is the first byte cut off. While it is a continuation byte (10xxxxxx) the cut falls
  // inside a character and moves back: with a two-byte letter at bytes 239 and 240, end goes from
  // 240 to 239 and the whole letter is dropped.
  size_t end = kMaxStemBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  name.resize(end);
  return name;
}

std::string StemOf(const PrintSetRequest& request) {
  return request.stem.empty() ? std::string("Узор") : request.stem;
}

// An empty folder leaves the name relative; prefixing "/" would point it at the root.
std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

PrintSetResult Failed(Problem::Kind kind, int error, const std::string& text) {
  PrintSetResult r;
  r.problem = Problem{kind, error, text};
  return r;
}

}  // namespace

ColourMerge MergeColours(const std::array<Colour, kStoredColours>& slots, int k) {
  // Clamping to at least 2 matters to the loop below: with more than k groups there are three or
  // more, at most two of them anchors, so a pair that may be merged is there to be found.
  k = std::clamp(k, kMinColourCap, kMaxColourCap);
  struct Group {
    Colour colour;
    Lab lab;
    std::vector<int> slots;
    bool anchor = false;
  };
  // Groups stand in the order of their first slots. Joining exactly equal colours here also means
  // that a palette with few different colours may need no merging at all.
  std::vector<Group> groups;
  for (int s = 0; s < kStoredColours; ++s) {
    auto same = std::find_if(groups.begin(), groups.end(),
                             [&](const Group& g) { return g.colour == slots[s]; });
    if (same != groups.end()) {
      same->slots.push_back(s);
    } else {
      groups.push_back({slots[s], ToLab(slots[s]), {s}});
    }
  }
  // Ties go to the earlier group. With a single group both indices are 0 and it is simply marked
  // twice.
  size_t darkest = 0, lightest = 0;
  for (size_t i = 1; i < groups.size(); ++i) {
    if (groups[i].lab.L < groups[darkest].lab.L) darkest = i;
    if (groups[i].lab.L > groups[lightest].lab.L) lightest = i;
  }
  groups[darkest].anchor = groups[lightest].anchor = true;
  while (static_cast<int>(groups.size()) > k) {
    size_t bi = 0, bj = 0;
    double best = -1;
    for (size_t i = 0; i < groups.size(); ++i) {
      for (size_t j = i + 1; j < groups.size(); ++j) {
        // Merging the two anchors would lose one end of the palette's range of lightness.
        if (groups[i].anchor && groups[j].anchor) continue;
        const double d = Distance2(groups[i].lab, groups[j].lab);
        // A strict comparison keeps the first of equally near pairs, which makes the merge
        // repeatable. The negative start value marks that no pair has been seen yet.
        if (best < 0 || d < best) {
          best = d;
          bi = i;
          bj = j;
        }
      }
    }
    Group& a = groups[bi];
    Group& b = groups[bj];
    // a has the lower first slot, so the merged group stays where a is.
    const bool keepB = b.anchor || (!a.anchor && b.slots.size() > a.slots.size());
    // The survivor's colour is taken over unmixed, so a merged colour is one of the palette's own.
    // If neither is an anchor and a has one slot while b has three, a takes b's colour but keeps
    // its own place.
    if (keepB) {
      a.colour = b.colour;
      a.lab = b.lab;
    }
    // The anchor mark passes on to the merged group, so later rounds still protect that colour.
    a.anchor = a.anchor || b.anchor;
    a.slots.insert(a.slots.end(), b.slots.begin(), b.slots.end());
    std::sort(a.slots.begin(), a.slots.end());
    // This comes last because b refers to the element being erased. bj is greater than bi, so the
    // groups up to a keep their positions.
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(bj));
  }
  ColourMerge m;
  for (size_t g = 0; g < groups.size(); ++g) {
    m.colours.push_back(groups[g].colour);
    for (const int s : groups[g].slots) m.slotTo[s] = static_cast<uint8_t>(g);
  }
  // This slot has no stored colour and takes no part in the merging, so it is mapped once the
  // final colours are known.
  m.slotTo[kPaletteSlots - 1] = NearestBlack(m.colours);
  return m;
}

// Checks the table while filling the merge, so after a problem the merge may be half filled and
// must not be used. A k out of range is refused here, where MergeColours would clamp it.
ColourMergeResult MergeByTable(const std::array<Colour, kStoredColours>& slots, int k,
                               const std::array<int, kStoredColours>& yarns) {
  ColourMergeResult r;
  const auto refuse = [&](const std::string& text) {
    r.problem = Problem{Problem::Kind::Invalid, 0, text};
    return r;
  };
  if (k < kMinColourCap || k > kMaxColourCap) {
    return refuse("Цветов может быть от " + std::to_string(kMinColourCap) + " до " +
                  std::to_string(kMaxColourCap) + ", а не " + std::to_string(k) + ".");
  }
  // first[y] is the lowest slot given to yarn y, or -1 while it has none.
  std::vector<int> first(k, -1);
  for (int s = 0; s < kStoredColours; ++s) {
    // Must come before first is indexed by the yarn. The message counts yarns from 1 but slots
    // from 0.
    if (yarns[s] < 0 || yarns[s] >= k) {
      return refuse("Цвету " + std::to_string(s) + " палитры назначена пряжа " +
                    std::to_string(yarns[s] + 1) + ", а пряж всего " + std::to_string(k) + ".");
    }
    if (first[yarns[s]] < 0) first[yarns[s]] = s;
    r.merge.slotTo[s] = static_cast<uint8_t>(yarns[s]);
  }
  // Colours are added in yarn order, so that index y is yarn y. With k = 2 and yarns starting 1,
  // 0, yarn 0 takes the colour of slot 1 and yarn 1 that of slot 0. Yarns of equal colour stay
  // separate.
  for (int y = 0; y < k; ++y) {
    if (first[y] < 0) {
      return refuse("Пряже " + std::to_string(y + 1) +
                    " не назначен ни один цвет палитры: в файле было бы меньше " +
                    std::to_string(k) + " цветов.");
    }
    r.merge.colours.push_back(slots[first[y]]);
  }
  r.merge.slotTo[kPaletteSlots - 1] = NearestBlack(r.merge.colours);
  return r;
}

// Works in whole hundredths of a per cent: each share is rounded down, then the units left over go
// to the largest remainders. Points 1, 1, 1 give 3333 units each, 9999 together, and the one left
// goes to the first: 33.34, 33.33, 33.33. Negative points count as zero.
std::vector<double> SharesOf(const std::vector<int64_t>& points) {
  constexpr int64_t kUnits = 10000;  // hundredths of a per cent
  int64_t total = 0;
  for (const int64_t p : points) total += std::max<int64_t>(p, 0);
  std::vector<double> shares(points.size(), 0);
  // Without points there is nothing to divide by, and the shares stay 0 instead of adding up to
  // 100.
  if (total == 0) return shares;
  std::vector<int64_t> units(points.size());
  std::vector<std::pair<int64_t, size_t>> remainders;
  int64_t given = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // p × kUnits / total without overflow for totals up to 2^63 / kUnits.
    const int64_t p = std::max<int64_t>(points[i], 0);
    const int64_t rest = p % total * kUnits;
    units[i] = p / total * kUnits + rest / total;
    remainders.emplace_back(rest % total, i);
    given += units[i];
  }
  // Stable, so that equal remainders are served in colour order.
  std::stable_sort(remainders.begin(), remainders.end(),
                   [](const auto& x, const auto& y) { return x.first > y.first; });
  // Rounding down loses less than one unit a colour, so one pass is enough and no colour gains
  // more than one unit.
  for (size_t n = 0; given < kUnits && n < remainders.size(); ++n, ++given) {
    ++units[remainders[n].second];
  }
  for (size_t i = 0; i < points.size(); ++i) shares[i] = static_cast<double>(units[i]) / 100;
  return shares;
}

std::string PictureFileName(const PrintSetRequest& request) {
  const char* ending = request.picture == PrintPicture::Bmp ? ".bmp" : ".tif";
  // The stem is cleaned before the folder is joined on, so a stem "a/b" becomes "a_b" while the
  // folder keeps its separators.
  return InFolder(request.folder, Shortened(SafeName(StemOf(request))) + ending);
}

// `colour` counts from 0 and is written from 01, matching the report's first column.
std::string SeparationFileName(const PrintSetRequest& request, int colour, Colour rgb,
                               const std::string& libraryName) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d", colour + 1);
  std::string name = StemOf(request) + " — цвет " + number + " " + HexOf(rgb);
  if (!libraryName.empty()) name += " " + libraryName;
  // The assembled name is cut from its end, so a very long stem can push out the number and the
  // colour. WritePrintSet refuses a set in which two names then coincide.
  name = Shortened(SafeName(name));
  return InFolder(request.folder,
                  name + (request.separations == SeparationFormat::Tiff ? ".tif" : ".png"));
}

std::string ReportFileName(const PrintSetRequest& request) {
  return InFolder(request.folder, Shortened(SafeName(StemOf(request) + " — цвета")) + ".csv");
}

// `library` must be the one the matches were found in, since a match holds only an index into it.
std::string FormatColourReport(const std::vector<PrintColour>& colours,
                               const ColourLibrary* library) {
  std::string out = "№,hex,L,a,b,слоты,цвет библиотеки,hex библиотеки,ΔE2000,точек,доля %\n";
  for (size_t i = 0; i < colours.size(); ++i) {
    const PrintColour& c = colours[i];
    std::string slots;
    // Separated by spaces, so that the list stays one CSV field.
    for (const int s : c.slots) slots += (slots.empty() ? "" : " ") + std::to_string(s);
    out += std::to_string(i + 1) + "," + HexOf(c.rgb) + "," + Fixed(c.lab.L, 2) + "," +
           Fixed(c.lab.a, 2) + "," + Fixed(c.lab.b, 2) + "," + slots + ",";
    if (library && c.match && c.match->index >= 0) {
      const LibraryColour& m = library->colours[static_cast<size_t>(c.match->index)];
      out += CsvField(m.name) + "," + HexOf(m.rgb) + "," + Fixed(c.match->deltaE, 2);
    } else {
      // Two commas here and the one before the points leave name, hex and ΔE empty, and the
      // columns after them stay in line with the header.
      out += ",,";
    }
    out += "," + std::to_string(c.points) + "," + Fixed(c.share, 2) + "\n";
  }
  return out;
}

PrintSetResult WritePrintSet(const PrintSetRequest& q) {
  const FrameRequest& f = q.frame;
  if (!f.library || !f.patterns || !f.palettes || f.InxFn < 0 || f.InxFn > kLastPattern ||
      f.InxSpectr < 0 || f.InxSpectr > kLastPattern) {
    return Failed(Problem::Kind::Invalid, 0, "Текущего узора или его палитры нет в таблицах.");
  }
  // Each side is checked before the product, which is taken in 64 bits because two permitted sides
  // might overflow an int.
  if (f.width < 1 || f.height < 1 || f.width > kMaxPicturePixels ||
      f.height > kMaxPicturePixels ||
      static_cast<int64_t>(f.width) * f.height > kMaxPrintPoints) {
    return Failed(Problem::Kind::Invalid, 0,
                  "Размер " + std::to_string(f.width) + " × " + std::to_string(f.height) +
                      " не годится: ширина и высота — от 1 до " +
                      std::to_string(kMaxPicturePixels) + " точек, всего не больше " +
                      std::to_string(kMaxPrintPoints / 1000000) + " миллионов точек.");
  }
  std::array<Colour, kStoredColours> slots{};
  std::copy_n(f.palettes->Pal[f.InxSpectr].begin(), kStoredColours, slots.begin());
  ColourMerge merge;
  if (q.yarns) {
    ColourMergeResult m = MergeByTable(slots, q.colours, *q.yarns);
    if (m.problem) return Failed(Problem::Kind::Invalid, 0, m.problem->text);
    merge = std::move(m.merge);
  } else {
    // Refused here, since MergeColours would quietly clamp the number and the set would not be
    // what was asked for.
    if (q.colours < kMinColourCap || q.colours > kMaxColourCap) {
      return Failed(Problem::Kind::Invalid, 0,
                    "Цветов может быть от " + std::to_string(kMinColourCap) + " до " +
                        std::to_string(kMaxColourCap) + ".");
    }
    merge = MergeColours(slots, q.colours);
  }

  // Painted whole, as the merged colours' numbers.
  const int width = f.width, height = f.height;
  const int64_t points = static_cast<int64_t>(width) * height;
  // Writing counts as half as much again as painting: 1000 points make a total of 1500, and
  // painting ends at 1000.
  const int64_t total = points + points / 2;
  FrameRequest frame = f;
  // The painter's progress goes through the callback built for each band below, which adds the
  // bands already done and uses the total that includes writing.
  frame.progress = nullptr;
  std::vector<uint8_t> pixels(static_cast<size_t>(points));
  if (q.painted) {
    if (q.painted->size() != pixels.size()) {
      return Failed(Problem::Kind::Invalid, 0, "Нарисованная картинка не того размера.");
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
      // A value beyond the last slot is taken as the last slot, which keeps the index inside
      // slotTo.
      pixels[i] = merge.slotTo[std::min<int>((*q.painted)[i], kPaletteSlots - 1)];
    }
    if (f.progress) f.progress(points, total);
  } else {
    SlotPainter painter(frame);
    int64_t done = 0;
    for (int band = 0; band < painter.bandCount(); ++band) {
      // Bands are painted straight into their rows of the whole picture, so nothing is copied
      // afterwards.
      uint8_t* out = &pixels[static_cast<size_t>(painter.FirstRow(band)) * width];
      std::function<void(int64_t)> progress;
      if (f.progress) progress = [&](int64_t n) { f.progress(done + n, total); };
      // A band that is not finished is reported as a cancelled set; no file has been opened by
      // then.
      if (!painter.PaintBand(band, out, progress)) {
        return Failed(Problem::Kind::Cancelled, 0, {});
      }
      const size_t n = static_cast<size_t>(painter.BandRows(band)) * width;
      // From here the band holds indices into merge.colours instead of slots. It must happen
      // exactly once a band: a second pass would take merged numbers for slots.
      for (size_t i = 0; i < n; ++i) out[i] = merge.slotTo[std::min<int>(out[i], kPaletteSlots - 1)];
      done += static_cast<int64_t>(n);
    }
  }
  std::vector<int64_t> counts(merge.colours.size(), 0);
  // Each slotTo entry is an index into merge.colours, so the counts need no range check.
  for (const uint8_t p : pixels) ++counts[p];
  const std::vector<double> shares = SharesOf(counts);

  PrintSetResult result;
  for (size_t i = 0; i < merge.colours.size(); ++i) {
    PrintColour c;
    c.rgb = merge.colours[i];
    // CIELAB for the report and the library match; the merging itself measures in OKLab.
    c.lab = CieLabOf(c.rgb);
    for (int s = 0; s < kStoredColours; ++s) {
      // Lists stored slots only. Points of the extra last slot are counted in the colour it maps
      // to, though that slot is not listed.
      if (merge.slotTo[s] == i) c.slots.push_back(s);
    }
    if (q.library && !q.library->colours.empty()) c.match = NearestColour(*q.library, c.lab);
    c.points = counts[i];
    c.share = shares[i];
    result.colours.push_back(std::move(c));
  }

  // Every file beside its target until all are complete.
  struct Pending {
    std::string path;
    // Owned here until the set ends, so an early return destroys the prepared files together with
    // the list.
    std::unique_ptr<AtomicFile> file;
    // Noted before the file is written; the rollback removes a path only where nothing stood
    // before.
    bool existed = false;
  };
  std::vector<Pending> pending;
  const auto writeFailed = [](const std::string& path, const std::string& why, int error) {
    return Failed(Problem::Kind::WriteFailed, error > 0 ? error : 0,
                  "Не удалось записать файл " + path + ": " + why + ".");
  };
  const auto cancelled = [&] { return f.cancel && f.cancel->load(); };
  // Files of the set written so far, for the progress: the picture and the separations.
  const int64_t files = (q.picture != PrintPicture::None ? 1 : 0) +
                        (q.separations != SeparationFormat::None
                             ? static_cast<int64_t>(std::count_if(
                                   counts.begin(), counts.end(), [](int64_t c) { return c > 0; }))
                             : 0);
  int64_t written = 0;
  // Prepares one file through `body`, which returns 0 or an error code, and adds it to the pending
  // ones. An empty result means success; otherwise it holds the failure to return.
  const auto write = [&](const std::string& path,
                         const std::function<int(FILE*)>& body) -> std::optional<PrintSetResult> {
    if (cancelled()) return Failed(Problem::Kind::Cancelled, 0, {});
    // Without this check the second file of the same name would replace the first when put in
    // place.
    for (const Pending& p : pending) {
      if (p.path == path) return writeFailed(path, "два файла набора получили одно имя", 0);
    }
    Pending p;
    p.path = path;
    struct stat st {};
    // lstat looks at the link itself, so even a link to nowhere counts as something that was
    // there.
    p.existed = ::lstat(path.c_str(), &st) == 0;
    p.file = std::make_unique<AtomicFile>();
    if (int e = p.file->Open(path)) return writeFailed(path, p.file->Reason(e), e);
    if (int e = body(p.file->file())) return writeFailed(path, p.file->Reason(e), e);
    pending.push_back(std::move(p));
    if (f.progress && files > 0) f.progress(points + points / 2 * ++written / files, total);
    return std::nullopt;
  };
  const auto indexRows = [&](int y, uint8_t* row) {
    std::copy_n(&pixels[static_cast<size_t>(y) * width], width, row);
  };
  if (q.picture != PrintPicture::None) {
    IndexedPicture picture{width, height, merge.colours, indexRows};
    const std::string path = PictureFileName(q);
    auto failed = write(path, [&](FILE* out) {
      return q.picture == PrintPicture::Bmp ? WriteIndexedBmp(out, picture, q.knotsPerCm)
                                            : WriteIndexedTiff(out, picture, q.dpi);
    });
    if (failed) return *failed;
  }
  if (q.separations != SeparationFormat::None) {
    // Beside a loom's BMP the separations have its resolution.
    const double separationDpi =
        q.picture == PrintPicture::Bmp && q.knotsPerCm > 0 ? q.knotsPerCm * 2.54 : q.dpi;
    for (size_t i = 0; i < merge.colours.size(); ++i) {
      // Skipping keeps the numbering: if the second of three colours has no points, the files are
      // 01 and 03, in step with the report, which still lists the second.
      if (counts[i] == 0) continue;
      const auto colour = static_cast<uint8_t>(i);
      // The mask is worked out row by row from the shared pixels, so a separation needs no second
      // picture in memory.
      IndexedPicture mask{width, height, {}, [&](int y, uint8_t* row) {
                            const uint8_t* src = &pixels[static_cast<size_t>(y) * width];
                            for (int x = 0; x < width; ++x) row[x] = src[x] == colour ? 1 : 0;
                          }};
      const PrintColour& c = result.colours[i];
      const std::string libraryName =
          c.match && c.match->index >= 0 ? q.library->colours[c.match->index].name : "";
      const std::string path =
          SeparationFileName(q, static_cast<int>(i), merge.colours[i], libraryName);
      auto failed = write(path, [&](FILE* out) {
        return q.separations == SeparationFormat::Tiff
                   ? WriteBilevelTiff(out, mask, separationDpi)
                   : WriteBilevelPng(out, mask, separationDpi, std::max(1, f.threads));
      });
      if (failed) return *failed;
    }
  }
  {
    const std::string report = FormatColourReport(result.colours, q.library);
    auto failed = write(ReportFileName(q), [&](FILE* out) {
      // Cleared first, so that an error left by an earlier call is not given as the reason; if the
      // failed write sets none, EIO stands in.
      errno = 0;
      if (std::fwrite(report.data(), 1, report.size(), out) != report.size()) {
        return errno ? errno : EIO;
      }
      return 0;
    });
    if (failed) return *failed;
  }
  // The last point at which cancelling takes effect: once the first file is put in place, the loop
  // no longer asks.
  if (cancelled()) return Failed(Problem::Kind::Cancelled, 0, {});
  for (size_t i = 0; i < pending.size(); ++i) {
    if (int e = pending[i].file->Commit()) {
      PrintSetResult failed = writeFailed(pending[i].path, pending[i].file->Reason(e), e);
      // The files put in place before it go again where they are new; the rest are dropped
      // by their AtomicFile.
      for (size_t j = 0; j < i; ++j) {
        if (!pending[j].existed) ::unlink(pending[j].path.c_str());
      }
      return failed;
    }
    // Paths are added as their files are put in place, in the order written.
    result.files.push_back(pending[i].path);
  }
  return result;
}

}  // namespace tess
