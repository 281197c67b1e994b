#include "render/frame.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "render/colour.h"
#include "render/geometry.h"

namespace tess {

namespace {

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
  std::atomic<int> next{0}, done{0};
  auto work = [&] {
    PatternFunction pf(*r.library, *r.patterns);
    pf.Aspect = plan.g.Aspect;
    auto visitor = makeVisitor();
    for (int k; (k = next.fetch_add(1)) < runCount;) {
      // Kept in locals while the run goes on: the runs of other threads lie next to this
      // one in memory.
      Run run = runs[k];
      double ZZ = 0;
      visitor.Begin(run.first, run.last);
      for (int i = run.first; i < run.last; ++i) {
        const int col = columns[i];
        for (size_t j = 0; j < rows.size(); ++j) {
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
        done.fetch_add(1, std::memory_order_relaxed);
      }
      visitor.End();
      run.lastValue = ZZ;
      runs[k] = run;
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  if (r.progress && threads > 1) {
    // A reporter tells the progress while every thread works.
    std::thread reporter([&] {
      while (done.load() < total) {
        r.progress(done.load(), total);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    work();
    for (auto& t : pool) t.join();
    reporter.join();
  } else {
    work();
    for (auto& t : pool) t.join();
  }
  if (r.progress) r.progress(total, total);

  double carry = 0;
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

}  // namespace

void RenderFrame(const FrameRequest& r, std::vector<uint8_t>& rgb) {
  rgb.assign(static_cast<size_t>(r.width) * r.height * 3, 0);
  for (size_t p = 0; p < rgb.size(); p += 3) {
    rgb[p] = Red(kSurfaceBackground);
    rgb[p + 1] = Green(kSurfaceBackground);
    rgb[p + 2] = Blue(kSurfaceBackground);
  }
  const SweepPlan plan(r);
  // A run's pixels are gathered column by column in a buffer of its own and copied into
  // the picture row by row when the run ends: writing the picture column by column
  // directly would touch a new memory page at almost every point.
  struct Painter {
    const FrameRequest& r;
    const SweepPlan& plan;
    std::vector<uint8_t>& rgb;
    std::vector<uint8_t> run;
    int first = 0, last = 0;
    void Begin(int f, int l) {
      first = f;
      last = l;
      run.assign(static_cast<size_t>(l - f) * plan.rows * 3, 0);
      touched.assign(static_cast<size_t>(l - f) * plan.rows, 0);
    }
    void Point(int c, int j, double ZZ) {
      const Colour col = PointColour(*r.palettes, r.InxSpectr, ZZ, r.InxRange);
      const size_t k = static_cast<size_t>(c - first) * plan.rows + j;
      run[3 * k] = static_cast<uint8_t>(Red(col));
      run[3 * k + 1] = static_cast<uint8_t>(Green(col));
      run[3 * k + 2] = static_cast<uint8_t>(Blue(col));
      touched[k] = 1;
    }
    void End() {
      const int right = std::min(last, r.width);
      const int bottom = std::min(plan.rows, r.height);  // beyond the area's last pixel
      for (int j = 0; j < bottom; ++j) {
        uint8_t* row = &rgb[static_cast<size_t>(j) * r.width * 3];
        for (int c = first; c < right; ++c) {
          const size_t k = static_cast<size_t>(c - first) * plan.rows + j;
          if (!touched[k]) continue;
          std::copy_n(&run[3 * k], 3, &row[static_cast<size_t>(c) * 3]);
        }
      }
    }
    std::vector<uint8_t> touched;
  };
  Sweep(r, plan, 1, [&] { return Painter{r, plan, rgb, {}, 0, 0, {}}; });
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
