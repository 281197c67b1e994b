// tessora-tune: makes an edition's default database. For every pattern it measures the
// formula's values over a 1280 x 800 picture at a range of X/Y scales and proposes the
// scales M, Mz and the shift Up under which the picture shows the pattern well: as many
// colours as the values allow, none covering more than half the picture, and detail that
// is neither a blur nor a noise. Names and palettes come from two text files.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "render/colour.h"
#include "render/frame.h"
#include "render/geometry.h"
#include "render/oklab.h"
#include "store/ini.h"
#include "ui/edition.h"

namespace {

using tess::Colour;

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kStep = 4;          // sample every 4th point each way
constexpr int16_t kOffset = 30000;  // measure with this shift so that the raw sign survives

// Scales offered; one decimal, as the window's labels show them. The formula sees the
// plane from -M^2/2 to M^2/2 across the picture: from 2 to 6 that is between one and a
// few periods of its sines each way, where the motifs show and repeat.
const float kScalesM[] = {2, 2.2f, 2.5f, 2.8f, 3, 3.3f, 3.6f, 4, 4.5f, 5, 5.5f, 6};
// Where none of those scales keeps every colour under half the picture, or shows six
// colours, a wider range is tried.
const float kWiderScalesM[] = {1, 1.2f, 1.5f, 1.8f, 6.5f, 7, 8, 9, 10, 12};
const float kScalesMz[] = {0.3f, 0.5f, 0.7f, 1, 1.2f, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5,
                           6, 7, 8, 9, 10, 12, 14, 16, 20, 24, 32, 40, 48, 64};

struct Choice {
  float M = 1, Mz = 1;
  int16_t Up = 0;
  int colours = 0;      // slots covering at least 0.5 % of the picture
  double maxShare = 1;  // share of the most common slot
  double entropy = 0;   // bits
  double edges = 0;     // share of neighbouring samples with different slots
  double score = -1e9;
};

struct Histogram {
  int slots[17] = {};
  int total = 0;
};

// The slot a value gets in the picture, mode 0: values of 16 or more paint slot 0.
inline int SlotOf(double ZZ) { return tess::PointSlot(ZZ, 0); }

Choice Evaluate(const std::vector<double>& raw, int columns, int rows, float M, float Mz,
                int16_t Up) {
  Choice c;
  c.M = M;
  c.Mz = Mz;
  c.Up = Up;
  Histogram h;
  std::vector<uint8_t> slot(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    const double ZZ = std::fabs(static_cast<double>(Mz) * raw[i] + Up);
    slot[i] = static_cast<uint8_t>(SlotOf(ZZ));
    ++h.slots[slot[i]];
  }
  h.total = static_cast<int>(raw.size());
  int changes = 0, pairs = 0;
  for (int x = 0; x < columns; ++x) {
    for (int y = 0; y + 1 < rows; ++y) {
      changes += slot[x * rows + y] != slot[x * rows + y + 1];
      ++pairs;
      if (x + 1 < columns) {
        changes += slot[x * rows + y] != slot[(x + 1) * rows + y];
        ++pairs;
      }
    }
  }
  c.edges = pairs ? static_cast<double>(changes) / pairs : 0;
  int maxCount = 0;
  for (int k = 0; k < 17; ++k) {
    maxCount = std::max(maxCount, h.slots[k]);
    const double p = static_cast<double>(h.slots[k]) / h.total;
    if (p >= 0.005) ++c.colours;
    if (p > 0) c.entropy -= p * std::log2(p);
  }
  c.maxShare = static_cast<double>(maxCount) / h.total;
  return c;
}

// Higher is better. Colours and an even spread count most; a picture whose neighbouring
// samples (4 pixels apart) change colour too often is noise, too rarely a few big blots.
double Score(const Choice& c) {
  double s = c.entropy + 0.25 * std::min(c.colours, 12);
  if (c.maxShare > 0.5) s -= 10 + 20 * (c.maxShare - 0.5);
  if (c.edges > 0.30) s -= 12 * (c.edges - 0.30);
  if (c.edges < 0.04) s -= 20 * (0.04 - c.edges);
  s -= 0.02 * std::fabs(c.M - 3);  // between equals, a middle scale
  return s;
}

Choice Tune(const tess::Edition& edition, tess::PatternTable patterns, int16_t n,
           const std::vector<float>& scales) {
  Choice best;
  for (float M : scales) {
    patterns.M[n] = M;
    patterns.Mz[n] = 1;
    patterns.Up[n] = kOffset;
    tess::FrameRequest r;
    r.library = edition.library;
    r.patterns = &patterns;
    r.InxFn = n;
    r.width = kWidth;
    r.height = kHeight;
    r.threads = 1;  // the patterns themselves are tuned side by side
    std::vector<double> raw = tess::SampleValues(r, kStep);
    for (double& v : raw) v -= kOffset;
    const int rows = (tess::SweepCount(static_cast<int16_t>(kHeight * 15 / 2)) + kStep - 1) / kStep;
    const int columns = static_cast<int>(raw.size()) / rows;
    // The shifts worth trying: those that bring the bulk of the values into the slots.
    std::vector<double> sorted = raw;
    std::sort(sorted.begin(), sorted.end());
    const double lo = sorted[sorted.size() / 50], hi = sorted[sorted.size() * 49 / 50];
    for (float Mz : kScalesMz) {
      const double span = Mz * (hi - lo);
      if (span > 40 || (span < 1 && Mz < 64 && hi > lo)) continue;
      const int center = static_cast<int>(std::lround(-Mz * lo));
      for (int Up = center - 16; Up <= center + 16; ++Up) {
        if (Up < -32768 || Up > 32767) continue;
        Choice c = Evaluate(raw, columns, rows, M, Mz, static_cast<int16_t>(Up));
        c.score = Score(c);
        if (c.score > best.score) best = c;
      }
    }
  }
  return best;
}

struct PaletteSpec {
  std::string name;
  std::vector<Colour> anchors;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tessora-tune: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
  return parts;
}

std::vector<PaletteSpec> ReadPalettes(const std::string& path) {
  std::vector<PaletteSpec> out;
  for (const std::string& line : ReadLines(path)) {
    const auto parts = Split(line, '|');
    if (parts.size() != 2) Fail(path + ": want 'name|#rrggbb #rrggbb ...': " + line);
    PaletteSpec p{parts[0], {}};
    std::stringstream colours(parts[1]);
    for (std::string hex; colours >> hex;) {
      if (hex.size() != 7 || hex[0] != '#') Fail(path + ": bad colour " + hex);
      const unsigned v = static_cast<unsigned>(std::stoul(hex.substr(1), nullptr, 16));
      p.anchors.push_back(tess::RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF));
    }
    if (p.anchors.size() < 2) Fail(path + ": a palette needs two colours or more: " + line);
    out.push_back(p);
  }
  return out;
}

struct PatternSpec {
  std::string name;
  int palette = -1;
  float M = 0;  // 0: let the tuner choose
};

// Lines "n|name|palette number|M", the last two optional.
std::map<int, PatternSpec> ReadNames(const std::string& path) {
  std::map<int, PatternSpec> out;
  for (const std::string& line : ReadLines(path)) {
    const auto parts = Split(line, '|');
    if (parts.size() < 2) Fail(path + ": want 'n|name[|palette[|M]]': " + line);
    PatternSpec p{parts[1]};
    if (parts.size() > 2 && !parts[2].empty()) p.palette = std::stoi(parts[2]);
    if (parts.size() > 3 && !parts[3].empty()) p.M = std::stof(parts[3]);
    out[std::stoi(parts[0])] = p;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> opt;
  for (int i = 1; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
  if (!opt.count("--edition") || !opt.count("--palettes") || !opt.count("--names") ||
      !opt.count("--output")) {
    std::fputs(
        "Usage: tessora-tune --edition NAME --palettes FILE --names FILE --output FILE.ini\n"
        "       [--start N] [--only N]\n"
        "Measures every pattern's values and writes the edition's default database with\n"
        "the proposed scales M, Mz and shift Up; prints one line per pattern.\n",
        stderr);
    return 2;
  }
  const tess::Edition* edition = tess::FindEdition(opt["--edition"]);
  if (!edition) Fail("unknown edition " + opt["--edition"]);
  const std::vector<PaletteSpec> palettes = ReadPalettes(opt["--palettes"]);
  const std::map<int, PatternSpec> names = ReadNames(opt["--names"]);

  tess::Database db;
  db.palettes.InxSpectrs = static_cast<int16_t>(std::min<size_t>(palettes.size(), 151) - 1);
  for (int p = 0; p <= db.palettes.InxSpectrs; ++p) {
    db.palettes.StrNameSps[p] = palettes[p].name;
    // Blended in OKLab, so that the steps between anchors look even.
    const auto colours = tess::BlendSixteen(palettes[p].anchors);
    std::copy(colours.begin(), colours.end(), db.palettes.Pal[p].begin());
  }
  db.patterns.InxFns = 100;
  std::vector<PatternSpec> specs(101);
  for (int16_t n = 0; n <= 100; ++n) {
    const auto it = names.find(n);
    specs[n] = it != names.end() ? it->second : PatternSpec{"Узор " + std::to_string(n)};
    db.patterns.StrNameFn[n] = specs[n].name;
    // Neighbouring patterns get palettes far apart, so that a slide show changes colour.
    db.patterns.Spectr[n] = static_cast<int16_t>(
        specs[n].palette >= 0 ? specs[n].palette : (n * 7) % (db.palettes.InxSpectrs + 1));
  }
  const int only = opt.count("--only") ? std::stoi(opt["--only"]) : -1;
  std::vector<Choice> choices(101);
  std::atomic<int> next{0};
  auto work = [&] {
    for (int n; (n = next.fetch_add(1)) <= 100;) {
      if (only >= 0 && n != only) continue;
      // A scale given in the names file is kept; only the colours are tuned then.
      const std::vector<float> scales =
          specs[n].M > 0 ? std::vector<float>{specs[n].M}
                         : std::vector<float>(std::begin(kScalesM), std::end(kScalesM));
      Choice c = Tune(*edition, db.patterns, static_cast<int16_t>(n), scales);
      if (specs[n].M <= 0 && (c.maxShare > 0.5 || c.colours < 6)) {
        const Choice wider = Tune(*edition, db.patterns, static_cast<int16_t>(n),
                                  std::vector<float>(std::begin(kWiderScalesM), std::end(kWiderScalesM)));
        if (wider.score > c.score + 0.5) c = wider;
      }
      if (specs[n].M <= 0 && c.maxShare > 0.5) {
        // Few distinct values: look for the scale, in tenths, at which they share best.
        std::vector<float> tenths;
        for (int t = 10; t <= 120; ++t) tenths.push_back(t / 10.0f);
        const Choice fine = Tune(*edition, db.patterns, static_cast<int16_t>(n), tenths);
        if (fine.score > c.score) c = fine;
      }
      choices[n] = c;
    }
  };
  tess::WorkerPool pool(tess::ThreadCount());
  pool.Run([&](int) { work(); });
  for (int n = 0; n <= 100; ++n) {
    if (only >= 0 && n != only) continue;
    const Choice& c = choices[n];
    db.patterns.M[n] = c.M;
    db.patterns.Mz[n] = c.Mz;
    db.patterns.Up[n] = c.Up;
    std::printf("%3d  M=%-5g Mz=%-5g Up=%-4d colours=%2d max=%4.1f%% edges=%.2f  %s\n", n, c.M,
                c.Mz, c.Up, c.colours, 100 * c.maxShare, c.edges, specs[n].name.c_str());
  }
  db.settings.InxFn = static_cast<int16_t>(opt.count("--start") ? std::stoi(opt["--start"]) : 1);
  db.settings.InxSpectr = db.patterns.Spectr[db.settings.InxFn];
  db.settings.InxNonStop = tess::kTrue;  // a first slide runs on as a show
  db.settings.InxMsg = tess::kTrue;      // hints help a first-time user
  db.settings.InxAnalys = tess::kFalse;  // start in demo viewing
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const tess::DateTime today{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0};
  if (const auto problem = tess::WriteINIFile(opt["--output"], db, today)) Fail(problem->text);
  return 0;
}
