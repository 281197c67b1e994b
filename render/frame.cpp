#include "render/frame.h"

#include <algorithm>
#include <atomic>

#include "formulas/arith.h"
#include "render/colour.h"
#include "render/geometry.h"

namespace tess {

namespace {

// A pattern function as a painting thread starts it: the picture's aspect, the request's T2
// and the pattern's own formula.
PatternFunction MakePatternFunction(const FrameRequest& r, float aspect) {
  PatternFunction pf(*r.library, *r.patterns);
  pf.Aspect = aspect;
  pf.state.w.T2 = r.T2;
  if (r.userFormula) pf.SetUserFormula(r.InxFn, r.userFormula);
  return pf;
}

// Everything about the sweep that does not depend on the pattern values: the arguments of
// every column and row, with the carrying over of failed divisions that the sweep has.
struct SweepPlan {
  SurfaceGeometry g;
  int columns = 0, rows = 0;
  std::vector<float> XX;         // per column
  std::vector<float> YYFirst;    // per row of the first column (carry starts at 0)
  std::vector<float> YYRest;     // per row of every later column

  explicit SweepPlan(const FrameRequest& r) {
    ComputeSizes(static_cast<double>(r.width) * kTwipsPerPixel,
                 static_cast<double>(r.height) * kTwipsPerPixel, g);
    float XScale = 0, YScale = 0;
    ComputeScales(g, r.patterns->M[r.InxFn], XScale, YScale);
    columns = SweepCount(g.XmaxS);
    rows = SweepCount(g.YmaxS);
    float x = 0;
    for (int c = 0; c < columns; ++c) {
      ComputeArgument(-g.XmaxS + kTwipsPerPixel * c, XScale, x);
      XX.push_back(x);
    }
    float y = 0;
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<float>& out = pass == 0 ? YYFirst : YYRest;
      for (int j = 0; j < rows; ++j) {
        ComputeArgument(-g.YmaxS + kTwipsPerPixel * j, YScale, y);
        out.push_back(y);
      }
    }
  }
  float YY(int column, int row) const { return column == 0 ? YYFirst[row] : YYRest[row]; }
};

// Runs the sweep over every `step`-th column and row on the requested threads and tells
// a visitor the value of every point, failed points carrying the value before them in
// sweep order, exactly as one sweep point after point would. Each thread takes runs of
// columns and has a visitor of its own (made by makeVisitor), told Begin(first, last)
// before a run's points, Point(column index, row index, value) for each, and End() after
// them. The points of a run that fail before its first success take the last value of
// the run before, so they are told once all runs are done.
template <typename MakeVisitor>
void Sweep(const FrameRequest& r, const SweepPlan& plan, int step, MakeVisitor&& makeVisitor) {
  std::vector<int> columns;
  for (int c = 0; c < plan.columns; c += step) columns.push_back(c);
  std::vector<int> rows;
  for (int j = 0; j < plan.rows; j += step) rows.push_back(j);
  const int total = static_cast<int>(columns.size());
  const int threads = std::clamp(r.threads, 1, std::max(1, total));
  // More runs than threads, so that slow and fast parts of a pattern even out.
  const int runCount = std::max(1, std::min(total, threads * 8));
  struct Run {
    int first = 0, last = 0;  // indices into `columns`
    size_t leadingFailures = 0;
    bool anySuccess = false;
    double lastValue = 0;
  };
  std::vector<Run> runs(runCount);
  for (int k = 0; k < runCount; ++k) {
    runs[k].first = total * k / runCount;
    runs[k].last = total * (k + 1) / runCount;
  }
  std::atomic<int> next{0};
  auto work = [&] {
    PatternFunction pf = MakePatternFunction(r, plan.g.Aspect);
    auto visitor = makeVisitor();
    for (int k; (k = next.fetch_add(1)) < runCount;) {
      // Kept in locals while the run goes on: the runs of other threads lie next to this
      // one in memory.
      Run run = runs[k];
      double ZZ = 0;
      visitor.Begin(run.first, run.last);
      for (int i = run.first; i < run.last; ++i) {
        // A cancelled sweep leaves its values incomplete; the caller throws them away.
        if (r.cancel && r.cancel->load(std::memory_order_relaxed)) break;
        const int col = columns[i];
        for (size_t j = 0; j < rows.size(); ++j) {
          if (r.cancel && r.cancel->load(std::memory_order_relaxed)) break;
          double z;
          if (pf.Z(plan.XX[col], plan.YY(col, rows[j]), r.InxFn, z)) {
            ZZ = z;
            run.anySuccess = true;
          } else if (!run.anySuccess) {
            ++run.leadingFailures;
            continue;
          }
          visitor.Point(i, static_cast<int>(j), ZZ);
        }
      }
      visitor.End();
      run.lastValue = ZZ;
      runs[k] = run;
    }
  };
  WorkerPool pool(threads);
  pool.Run([&](int) { work(); });
  if (r.progress) r.progress(total, total);

  double carry = r.ZZ;
  auto visitor = makeVisitor();
  for (const Run& run : runs) {
    size_t n = run.leadingFailures;
    if (n > 0) {
      visitor.Begin(run.first, run.last);
      for (int i = run.first; i < run.last && n > 0; ++i) {
        for (size_t j = 0; j < rows.size() && n > 0; ++j, --n) {
          visitor.Point(i, static_cast<int>(j), carry);
        }
      }
      visitor.End();
    }
    if (run.anySuccess) carry = run.lastValue;
  }
}

// The sweep's arguments for a picture of any size. The rules are the window's geometry
// (half sizes rounded halfway to even, divisors that keep their value when they cannot be
// computed, arguments that keep theirs likewise); only the half sizes may pass 16 bits.
struct WidePlan {
  int32_t XmaxS = 0, YmaxS = 0;
  float Aspect = 0;
  // The sweep's columns, but none beyond the picture (nothing follows them), and its rows,
  // which may reach one beyond the picture.
  int columns = 0, sweepRows = 0;
  std::vector<float> XX;       // per column
  std::vector<float> YYFirst;  // per row of the first column (the carry starts at 0)
  std::vector<float> YYRest;   // per row of every later column

  static int32_t HalfOf(double twips) { return static_cast<int32_t>(RoundHalfEven(twips / 2)); }

  explicit WidePlan(const FrameRequest& r) {
    XmaxS = HalfOf(static_cast<double>(r.width) * kTwipsPerPixel);
    YmaxS = HalfOf(static_cast<double>(r.height) * kTwipsPerPixel);
    if (XmaxS != 0) arith::Store(Aspect, static_cast<double>(YmaxS) / XmaxS);
    float XScale = 0, YScale = 0;
    const float M = r.InxFn >= 0 && r.InxFn <= kLastPattern ? r.patterns->M[r.InxFn] : 0.0f;
    if (M != 0) {
      arith::Store(XScale, 2.0 * XmaxS / M);
      arith::Store(YScale, 2.0 * YmaxS / M);
    }
    columns = std::min(2 * XmaxS / kTwipsPerPixel + 1, r.width);
    sweepRows = 2 * YmaxS / kTwipsPerPixel + 1;
    float x = 0;
    for (int c = 0; c < columns; ++c) {
      ComputeArgument(-XmaxS + kTwipsPerPixel * c, XScale, x);
      XX.push_back(x);
    }
    float y = 0;
    for (std::vector<float>* out : {&YYFirst, &YYRest}) {
      for (int j = 0; j < sweepRows; ++j) {
        ComputeArgument(-YmaxS + kTwipsPerPixel * j, YScale, y);
        out->push_back(y);
      }
    }
  }
  const float* YY(int column) const { return column == 0 ? YYFirst.data() : YYRest.data(); }
};

// Points a band holds when the painter chooses: a few megabytes of slots, few enough bands
// that waiting for the slowest thread at each band's end costs little.
constexpr int64_t kBandPoints = int64_t{1} << 22;
// A band is painted in blocks of this many columns and rows, handed to the threads as they
// come free. A block's row is a cache line's worth of bytes, so that threads seldom write
// into the same line at once.
constexpr int kBlockColumns = 64, kBlockRows = 64;
// The band's last columns go in narrower blocks, enough of them for every thread to take
// several: the band ends when its slowest thread has finished its last block, and a thread
// that shares its core with another program takes twice as long over it. A whole block of
// pattern 36 takes about 2 ms, a narrow one a quarter of a millisecond.
constexpr int kTailColumns = 8;
static_assert(kTailColumns <= kBlockColumns, "a narrow block fits the buffer of a whole one");
// Slot marks of the carried state: no successful point yet, and not worked out yet.
constexpr uint8_t kNone = 0xFF, kUnknown = 0xFE;

}  // namespace

// Which value a failed point takes depends on every point before it in sweep order, so a
// band cannot be painted on its own. A band is painted in blocks, each block noting for
// every column how many points at its top failed before the first success, and the slot of
// its last success; afterwards those leading points get their slot in sweep order: from
// the block above in the same column, from the bands above (the state `front`), or, when
// the column has had no success at all above them, from the last point of the column
// before, worked out over that whole column (the rows not painted yet are evaluated from
// the bottom up until one succeeds, which is nearly always the very last).
struct SlotPainter::State {
  FrameRequest r;
  WidePlan plan;
  int rowsPerBand = 1, bands = 0;
  int paintedBands = 0;  // bands painted in order so far
  int frontierRows = 0;  // rows of every column painted so far
  // Per column: the slot of the last success in the rows above the frontier (kNone: none).
  std::vector<uint8_t> front;
  // Per column: the slot the sweep holds after the whole column (kUnknown: not asked yet).
  std::vector<uint8_t> after;
  // Per band: `front` as the band began, so that the band can be painted again.
  std::vector<std::vector<uint8_t>> starts;
  PatternFunction serial;  // for the points evaluated outside the blocks
  bool cancelled = false;
  std::unique_ptr<WorkerPool> ownPool;
  WorkerPool* pool;

  State(const FrameRequest& request, int rows, WorkerPool* given)
      : r(request), plan(request), serial(MakePatternFunction(request, plan.Aspect)), pool(given) {
    if (!pool) {
      ownPool = std::make_unique<WorkerPool>(std::max(1, r.threads));
      pool = ownPool.get();
    }
    if (rows <= 0) {
      const int64_t perBand = kBandPoints / std::max(1, r.width);
      rows = static_cast<int>(std::clamp<int64_t>(perBand, 1, std::max(1, r.height)));
      // Bands of whole blocks, unless one band holds the picture.
      if (rows < r.height && rows > kBlockRows) rows -= rows % kBlockRows;
    }
    rowsPerBand = rows;
    bands = r.height > 0 ? (r.height + rowsPerBand - 1) / rowsPerBand : 0;
    front.assign(plan.columns, kNone);
    after.assign(plan.columns, kUnknown);
    starts.resize(bands);
  }

  bool Cancelled() const { return r.cancel && r.cancel->load(std::memory_order_relaxed); }
  uint8_t Slot(double ZZ) const { return static_cast<uint8_t>(PointSlot(ZZ, r.InxRange)); }

  // The slot of the last success in column c, or kNone when the whole column fails.
  uint8_t LastOfColumn(int c) {
    const float x = plan.XX[c];
    const float* yy = plan.YY(c);
    for (int j = plan.sweepRows - 1; j >= frontierRows; --j) {
      if (((plan.sweepRows - j) & 255) == 0 && Cancelled()) {
        cancelled = true;
        return kNone;
      }
      double z;
      if (serial.Z(x, yy[j], r.InxFn, z)) return Slot(z);
    }
    return front[c];
  }

  // The slot the sweep holds after column c: its last success, or else the column before's.
  uint8_t After(int c) {
    if (c < 0) return Slot(r.ZZ);  // the value before the first point
    int k = c;
    uint8_t slot = Slot(r.ZZ);
    for (; k >= 0; --k) {
      if (after[k] != kUnknown) {
        slot = after[k];
        break;
      }
      const uint8_t last = LastOfColumn(k);
      if (last != kNone) {
        slot = after[k] = last;
        break;
      }
    }
    for (int m = std::max(k, 0); m <= c; ++m) after[m] = slot;
    return slot;
  }

  bool Paint(int band, uint8_t* out, const std::function<void(int64_t)>& progress) {
    if (band < 0 || band >= bands || band > paintedBands || cancelled) return false;
    const bool firstTime = band == paintedBands;
    const int width = r.width, columns = plan.columns;
    const int r0 = band * rowsPerBand, rows = std::min(rowsPerBand, r.height - r0);
    const int blockColumns = std::min(kBlockColumns, columns);
    const int blocksDown = (rows + kBlockRows - 1) / kBlockRows;
    // The narrow columns hold a whole block's points for every thread, at least.
    const int64_t tailPoints = static_cast<int64_t>(pool->size()) * kBlockColumns * kBlockRows;
    const int tailColumns = static_cast<int>(std::min<int64_t>(
        columns, (tailPoints / std::max(1, rows) + kTailColumns) / kTailColumns * kTailColumns));
    const int wideEnd = columns - tailColumns;
    const int wideUnits = (wideEnd + blockColumns - 1) / blockColumns * blocksDown;
    const int blocks = wideUnits + (tailColumns + kTailColumns - 1) / kTailColumns * blocksDown;
    // Per block row and column: the failures at the block's top, and its last success.
    std::vector<uint8_t> lead(static_cast<size_t>(blocksDown) * columns, 0);
    std::vector<uint8_t> last(static_cast<size_t>(blocksDown) * columns, kNone);

    std::atomic<int> next{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    const int64_t bandPoints = static_cast<int64_t>(rows) * columns;
    auto work = [&](int worker) {
      const bool reporting = worker == 0;
      PatternFunction pf = MakePatternFunction(r, plan.Aspect);
      std::vector<uint8_t> block(static_cast<size_t>(blockColumns) * kBlockRows);
      int64_t reported = 0;
      for (int k; !stop.load(std::memory_order_relaxed) && !pool->ShouldLeave(worker) &&
                  (k = next.fetch_add(1)) < blocks;) {
        // Down the band first, so that the threads work on neighbouring columns.
        const bool wide = k < wideUnits;
        const int unit = wide ? k : k - wideUnits;
        const int down = unit % blocksDown, across = unit / blocksDown;
        const int c0 = wide ? across * blockColumns : wideEnd + across * kTailColumns;
        const int c1 =
            std::min(wide ? wideEnd : columns, c0 + (wide ? blockColumns : kTailColumns));
        const int j0 = down * kBlockRows, j1 = std::min(rows, j0 + kBlockRows);
        const int height = j1 - j0;
        for (int c = c0; c < c1; ++c) {
          if (Cancelled()) {
            stop = true;
            return;
          }
          const float x = plan.XX[c];
          const float* yy = plan.YY(c) + r0;
          uint8_t* column = &block[static_cast<size_t>(c - c0) * kBlockRows];
          double ZZ = 0;
          bool any = false;
          int failures = 0;
          for (int j = j0; j < j1; ++j) {
            // Checked at every point too: a slow formula takes milliseconds a point.
            if (Cancelled()) {
              stop = true;
              return;
            }
            double z;
            if (pf.Z(x, yy[j], r.InxFn, z)) {
              ZZ = z;
              any = true;
            } else if (!any) {
              ++failures;
              column[j - j0] = 0;  // given its slot once the bands above are known
              continue;
            }
            column[j - j0] = Slot(ZZ);
          }
          lead[static_cast<size_t>(down) * columns + c] = static_cast<uint8_t>(failures);
          if (any) last[static_cast<size_t>(down) * columns + c] = Slot(ZZ);
        }
        for (int j = 0; j < height; ++j) {
          uint8_t* row = out + static_cast<size_t>(j0 + j) * width;
          for (int c = c0; c < c1; ++c) {
            row[c] = block[static_cast<size_t>(c - c0) * kBlockRows + j];
          }
        }
        const int64_t now = done.fetch_add(static_cast<int64_t>(c1 - c0) * height) +
                            static_cast<int64_t>(c1 - c0) * height;
        // A hundred reports a band at most.
        if (reporting && progress && (now - reported) * 100 >= bandPoints) {
          reported = now;
          progress(now);
        }
      }
    };
    pool->Run(work);
    if (stop || Cancelled()) {
      cancelled = true;
      return false;
    }

    if (firstTime) {
      starts[band] = front;
      frontierRows = r0 + rows;
      ++paintedBands;
    }
    const std::vector<uint8_t>& start = starts[band];
    for (int c = 0; c < columns; ++c) {
      uint8_t held = start[c];
      for (int down = 0; down < blocksDown; ++down) {
        const size_t at = static_cast<size_t>(down) * columns + c;
        if (lead[at] > 0) {
          // Only the columns before c are asked, and their state is up to date.
          const uint8_t slot = held != kNone ? held : After(c - 1);
          if (cancelled) return false;
          for (int j = down * kBlockRows; j < down * kBlockRows + lead[at]; ++j) {
            out[static_cast<size_t>(j) * width + c] = slot;
          }
        }
        if (last[at] != kNone) held = last[at];
      }
      if (firstTime) front[c] = held;
    }
    if (progress) progress(bandPoints);
    return true;
  }
};

SlotPainter::SlotPainter(const FrameRequest& request, int rowsPerBand, WorkerPool* pool)
    : s_(std::make_unique<State>(request, rowsPerBand, pool)) {}
SlotPainter::~SlotPainter() = default;

int SlotPainter::width() const {
  return s_->r.width;
}
int SlotPainter::height() const {
  return s_->r.height;
}
int SlotPainter::rowsPerBand() const {
  return s_->rowsPerBand;
}
int SlotPainter::bandCount() const {
  return s_->bands;
}
int SlotPainter::BandRows(int band) const {
  return std::clamp(s_->r.height - band * s_->rowsPerBand, 0, s_->rowsPerBand);
}

bool SlotPainter::PaintBand(int band, uint8_t* out, const std::function<void(int64_t)>& progress) {
  return s_->Paint(band, out, progress);
}

void RenderFrame(const FrameRequest& r, std::vector<uint8_t>& rgb) {
  const size_t pixels = static_cast<size_t>(std::max(0, r.width)) * std::max(0, r.height);
  rgb.assign(pixels * 3, 0);
  for (size_t p = 0; p < rgb.size(); p += 3) {
    rgb[p] = Red(kSurfaceBackground);
    rgb[p + 1] = Green(kSurfaceBackground);
    rgb[p + 2] = Blue(kSurfaceBackground);
  }
  if (pixels == 0) return;
  SlotPainter painter(r);
  const int64_t total = static_cast<int64_t>(pixels);
  std::vector<uint8_t> slots;
  for (int band = 0; band < painter.bandCount(); ++band) {
    const int64_t before = static_cast<int64_t>(painter.FirstRow(band)) * r.width;
    slots.resize(static_cast<size_t>(painter.BandRows(band)) * r.width);
    std::function<void(int64_t)> progress;
    if (r.progress) progress = [&](int64_t done) { r.progress(before + done, total); };
    if (!painter.PaintBand(band, slots.data(), progress)) return;
    const auto& pal = r.palettes->Pal[r.InxSpectr];
    uint8_t* px = &rgb[static_cast<size_t>(before) * 3];
    for (const uint8_t slot : slots) {
      const Colour c = pal[slot];
      *px++ = static_cast<uint8_t>(Red(c));
      *px++ = static_cast<uint8_t>(Green(c));
      *px++ = static_cast<uint8_t>(Blue(c));
    }
  }
}

std::vector<double> SampleValues(const FrameRequest& r, int step) {
  step = std::max(1, step);
  const SweepPlan plan(r);
  const int rows = (plan.rows + step - 1) / step;
  const int columns = (plan.columns + step - 1) / step;
  std::vector<double> values(static_cast<size_t>(rows) * columns);
  struct Collector {
    std::vector<double>& values;
    int rows;
    void Begin(int, int) {}
    void Point(int c, int j, double ZZ) { values[static_cast<size_t>(c) * rows + j] = ZZ; }
    void End() {}
  };
  Sweep(r, plan, step, [&] { return Collector{values, rows}; });
  return values;
}

}  // namespace tess
