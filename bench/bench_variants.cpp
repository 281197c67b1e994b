// The grid of "Варианты…": a 3 x 3 grid of 320 x 200 cells around the median formula of
// TESS0707 (the 51st of its 101 built-in formulas by the time a cell takes), painted as the
// window paints it: a job of the scheduler for each cell's rough picture (every 8th point),
// then one for each whole picture, the parent's first. Reported: when the first rough
// picture, the first whole cell and the whole grid are ready, and how long the paintings of
// a grid take to return once a cell is chosen and they are cancelled. Meant to be run on
// two cores: taskset -c 0,1 build/bench/bench_variants
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "data/defaults.h"
#include "render/frame.h"
#include "render/scheduler.h"
#include "store/ini.h"
#include "ui/snapshot.h"
#include "variants/grid.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 320, kHeight = 200, kSketchStep = 8;

tess::Database Tables() {
  tess::Database db;
  tess::ReadINIText(tess::DefaultSettingsFile("TESS0707"), db, "");
  return db;
}

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The formula in the middle of the edition's by the time one thread takes for a cell.
int MedianFormula(const tess::Database& db) {
  static const int median = [&] {
    std::vector<std::pair<double, int>> times;
    for (int n = 0; n <= std::min<int>(db.patterns.InxFns, 100); ++n) {
      tess::FrameRequest f;
      f.library = &tess::kLibraryTess0707;
      f.patterns = &db.patterns;
      f.palettes = &db.palettes;
      f.InxFn = static_cast<int16_t>(n);
      f.InxSpectr = db.patterns.Spectr[n];
      f.width = kWidth;
      f.height = kHeight;
      f.threads = 1;
      std::vector<uint8_t> rgb;
      // The best of three, so that the choice does not follow the machine's other work.
      double best = 1e300;
      for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        tess::RenderFrame(f, rgb);
        best = std::min(best, Ms(start));
      }
      times.emplace_back(best, n);
    }
    std::sort(times.begin(), times.end());
    const auto [ms, n] = times[times.size() / 2];
    std::printf("median formula of TESS0707: %d, %.1f ms a cell on one thread (fastest %.1f, "
                "slowest %.1f)\n",
                n, ms, times.front().first, times.back().first);
    return n;
  }();
  return median;
}

tess::Variant ParentOf(const tess::Database& db, int16_t n) {
  tess::Variant v;
  v.pattern = n;
  v.name = db.patterns.StrNameFn[n];
  v.M = db.patterns.M[n] > 0 ? db.patterns.M[n] : 1;
  v.Mz = db.patterns.Mz[n] > 0 ? db.patterns.Mz[n] : 1;
  v.Up = db.patterns.Up[n];
  const int16_t p = db.patterns.Spectr[n];
  std::copy_n(db.palettes.Pal[p].begin(), tess::kStoredColours, v.colours.begin());
  v.palette = p;
  v.paletteName = db.palettes.StrNameSps[p];
  return v;
}

tess::Snapshot SnapshotOf(const tess::Database& db, const tess::Variant& v) {
  tess::Snapshot s;
  s.library = &tess::kLibraryTess0707;
  s.patterns = db.patterns;
  s.palettes = db.palettes;
  const int16_t n = v.pattern, p = tess::kTableSlots - 1;
  s.InxFn = n;
  s.patterns.M[n] = v.M;
  s.patterns.Mz[n] = v.Mz;
  s.patterns.Up[n] = v.Up;
  std::copy(v.colours.begin(), v.colours.end(), s.palettes.Pal[p].begin());
  s.InxSpectr = p;
  s.InxRange = v.range;
  s.T2 = v.T2;
  return s;
}

struct Timings {
  std::mutex mutex;
  double firstSketch = 0, firstWhole = 0, last = 0;
  int wholes = 0;
};

// Queues the grid's paintings as the window does; the jobs, to wait for or cancel.
std::vector<tess::Job> PaintGrid(const tess::Database& db, const tess::VariantGrid& grid,
                                 Clock::time_point start, std::shared_ptr<Timings> t,
                                 const std::shared_ptr<std::atomic<bool>>& cancel) {
  tess::Scheduler& scheduler = tess::Scheduler::Shared();
  std::vector<int> order{grid.centre()};
  for (int k = 0; k < grid.cellCount(); ++k) {
    if (k != grid.centre()) order.push_back(k);
  }
  std::vector<std::shared_ptr<const tess::Snapshot>> snapshots;
  for (int k : order) snapshots.push_back(std::make_shared<tess::Snapshot>(SnapshotOf(db, grid.cell(k))));
  std::vector<tess::Job> jobs;
  for (const auto& s : snapshots) {
    jobs.push_back(scheduler.Submit(tess::Priority::Interactive, [s, t, start, cancel](const std::atomic<bool>&) {
      tess::platform::Image out;
      if (*cancel || !tess::PaintSketch(*s, kWidth, kHeight, kSketchStep, *cancel, out)) return;
      std::lock_guard lock(t->mutex);
      if (t->firstSketch == 0) t->firstSketch = Ms(start);
    }));
  }
  for (const auto& s : snapshots) {
    jobs.push_back(scheduler.Submit(tess::Priority::Interactive, [s, t, start, cancel](const std::atomic<bool>&) {
      tess::platform::Image out;
      if (*cancel || !tess::PaintCoarseToFine(*s, kWidth, kHeight, *cancel, nullptr, out)) return;
      benchmark::DoNotOptimize(out.pixels.data());
      std::lock_guard lock(t->mutex);
      const double ms = Ms(start);
      if (t->firstWhole == 0) t->firstWhole = ms;
      t->last = ms;
      ++t->wholes;
    }));
  }
  return jobs;
}

tess::MutationContext ContextOf(const tess::Database& db) {
  tess::MutationContext c;
  c.palettes = db.palettes;
  c.patterns = db.patterns;
  for (int16_t n = 0; n <= std::min<int>(db.patterns.InxFns, 100); ++n) c.builtIns.push_back(n);
  return c;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_Grid(benchmark::State& state) {
  static const tess::Database db = Tables();
  const int16_t n = static_cast<int16_t>(MedianFormula(db));
  tess::VariantGrid grid(ContextOf(db));
  uint32_t seed = 1;
  std::vector<double> sketch, first, whole;
  for (auto _ : state) {
    grid.Start(ParentOf(db, n), seed++);
    auto t = std::make_shared<Timings>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    const auto start = Clock::now();
    for (const tess::Job& j : PaintGrid(db, grid, start, t, cancel)) tess::Scheduler::Shared().Wait(j);
    sketch.push_back(t->firstSketch);
    first.push_back(t->firstWhole);
    whole.push_back(t->last);
  }
  state.counters["first_sketch_ms"] = Median(sketch);
  state.counters["first_cell_ms"] = Median(first);
  state.counters["grid_ms"] = Median(whole);
  state.counters["threads"] = tess::ThreadCount();
}

// A cell chosen while the grid paints: how long until the older paintings have returned.
void BM_ChooseWhilePainting(benchmark::State& state) {
  static const tess::Database db = Tables();
  const int16_t n = static_cast<int16_t>(MedianFormula(db));
  tess::VariantGrid grid(ContextOf(db));
  std::vector<double> returned;
  uint32_t seed = 100;
  for (auto _ : state) {
    grid.Start(ParentOf(db, n), seed++);
    auto t = std::make_shared<Timings>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    const std::vector<tess::Job> jobs = PaintGrid(db, grid, Clock::now(), t, cancel);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const auto chosen = Clock::now();
    // As the window cancels them: the flag, which a painting sees within a band and a job
    // not yet started sees first thing.
    *cancel = true;
    for (const tess::Job& j : jobs) tess::Scheduler::Shared().Wait(j);
    returned.push_back(Ms(chosen));
  }
  state.counters["cancelled_returned_ms"] = Median(returned);
}

BENCHMARK(BM_Grid)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ChooseWhilePainting)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
