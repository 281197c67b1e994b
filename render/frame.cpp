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

// The result of one run of columns: values of the points, and how many leading points
// failed before the first success (those take the value carried in from before).
struct Chunk {
  int first = 0, last = 0;  // columns [first, last)
  std::vector<double> values;
  size_t leadingFailures = 0;
  bool anySuccess = false;
};

// Runs the sweep over all columns (every `step`-th one) on the requested threads and
// returns the values in sweep order, failed points carrying the value before them.
std::vector<double> SweepValues(const FrameRequest& r, const SweepPlan& plan, int step) {
  std::vector<int> columns;
  for (int c = 0; c < plan.columns; c += step) columns.push_back(c);
  const int threads = std::clamp(r.threads, 1, std::max(1, static_cast<int>(columns.size())));
  // More chunks than threads so that slow and fast parts of a pattern even out.
  const int chunkCount = std::min<int>(static_cast<int>(columns.size()), threads * 8);
  std::vector<Chunk> chunks(std::max(1, chunkCount));
  for (int k = 0; k < chunkCount; ++k) {
    chunks[k].first = static_cast<int>(columns.size() * k / chunkCount);
    chunks[k].last = static_cast<int>(columns.size() * (k + 1) / chunkCount);
  }
  // Chunks hold indices into `columns`; map them to sweep columns when evaluating.
  std::atomic<int> next{0}, done{0};
  auto work = [&] {
    for (int k; (k = next.fetch_add(1)) < chunkCount;) {
      const Chunk c = chunks[k];
      Chunk mapped = c;
      PatternFunction pf(*r.library, *r.patterns);
      pf.Aspect = plan.g.Aspect;
      double ZZ = 0;
      for (int i = c.first; i < c.last; ++i) {
        const int col = columns[i];
        for (int j = 0; j < plan.rows; j += step) {
          double z;
          if (pf.Z(plan.XX[col], plan.YY(col, j), r.InxFn, z)) {
            ZZ = z;
            mapped.anySuccess = true;
          } else if (!mapped.anySuccess) {
            ++mapped.leadingFailures;
          }
          mapped.values.push_back(ZZ);
        }
        done.fetch_add(1, std::memory_order_relaxed);
      }
      chunks[k] = std::move(mapped);
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  if (r.progress && threads > 1) {
    // The calling thread reports progress while the others work, then joins in.
    std::thread reporter([&] {
      while (done.load() < static_cast<int>(columns.size())) {
        r.progress(done.load(), static_cast<int>(columns.size()));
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
  if (r.progress) r.progress(static_cast<int>(columns.size()), static_cast<int>(columns.size()));

  // A chunk's leading failures take the last value of the sweep before the chunk.
  std::vector<double> out;
  double carry = 0;
  for (Chunk& c : chunks) {
    for (size_t i = 0; i < c.leadingFailures && i < c.values.size(); ++i) c.values[i] = carry;
    if (!c.values.empty()) carry = c.values.back();
    out.insert(out.end(), c.values.begin(), c.values.end());
  }
  return out;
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
  const std::vector<double> values = SweepValues(r, plan, 1);
  size_t k = 0;
  for (int c = 0; c < plan.columns; ++c) {
    for (int j = 0; j < plan.rows; ++j, ++k) {
      if (c >= r.width || j >= r.height) continue;  // beyond the area's last pixel
      const Colour col = PointColour(*r.palettes, r.InxSpectr, values[k], r.InxRange);
      uint8_t* px = &rgb[(static_cast<size_t>(j) * r.width + c) * 3];
      px[0] = static_cast<uint8_t>(Red(col));
      px[1] = static_cast<uint8_t>(Green(col));
      px[2] = static_cast<uint8_t>(Blue(col));
    }
  }
}

std::vector<double> SampleValues(const FrameRequest& r, int step) {
  const SweepPlan plan(r);
  return SweepValues(r, plan, std::max(1, step));
}

}  // namespace tess
