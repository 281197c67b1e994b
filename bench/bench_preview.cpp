// The previews of the formula editor and the picture dialog (400 x 250): how long until the
// first picture shows and until the whole preview is there, for a fast built-in formula and
// for about the slowest formula the notation's limits allow (4000 characters, loops of 64
// in all). Painted as the previewer paints it, as a job of
// the scheduler; "Whole" paints the picture at once as the previews did before they were
// painted coarse to fine, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "notation/notation.h"
#include "render/frame.h"
#include "render/scheduler.h"
#include "ui/snapshot.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 400, kHeight = 250;

// The heaviest text the limits take: two nested loops of 8 (64 in all), in them as many
// steps of 50 nested sines as 4000 characters hold. About 0.75 ms a point, where the
// built-ins take well under a microsecond.
std::string SlowestText() {
  std::string step = "Z = ";
  for (int d = 0; d < 50; ++d) step += "sin(";
  step += "Z + X";
  for (int d = 0; d < 50; ++d) step += ")";
  step += "; ";
  const auto text = [](const std::string& body) {
    return "Z = Y; repeat 8 times [repeat 8 times [" + body + "]]";
  };
  std::string body = step;
  while (text(body + step).size() <= 4000 && tess::notation::Compile(text(body + step)).program) {
    body += step;
  }
  return text(body);
}

tess::Snapshot SceneOf(int formula) {
  tess::Snapshot s;
  s.library = &tess::kLibraryTess0707;
  const int16_t n = formula >= 0 ? static_cast<int16_t>(formula) : tess::kFirstUserPattern;
  s.InxFn = n;
  s.patterns.M[n] = 3;
  s.patterns.Mz[n] = 4;
  s.patterns.Up[n] = 2;
  for (int k = 0; k < tess::kStoredColours; ++k) {
    s.palettes.Pal[0][k] = tess::RGB(16 * k, 8 * k, 255 - 16 * k);
  }
  if (formula < 0) s.program = tess::notation::Compile(SlowestText()).program;
  return s;
}

// formula: a built-in's number, or -1 for the slowest text.
void BM_Preview(benchmark::State& state, int formula, bool coarseToFine) {
  const tess::Snapshot scene = SceneOf(formula);
  tess::Scheduler& scheduler = tess::Scheduler::Shared();
  std::vector<double> first, whole;
  for (auto _ : state) {
    double firstMs = 0, wholeMs = 0;
    const auto start = Clock::now();
    const auto since = [&] {
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    const tess::Job job =
        scheduler.Submit(tess::Priority::Interactive, [&](const std::atomic<bool>& cancelled) {
          tess::platform::Image out;
          if (coarseToFine) {
            tess::PaintCoarseToFine(
                scene, kWidth, kHeight, cancelled,
                [&](const tess::platform::Image&) {
                  if (firstMs == 0) firstMs = since();
                },
                out);
          } else {
            std::vector<uint8_t> rgb;
            tess::RenderFrame(scene.Frame(kWidth, kHeight, &cancelled), rgb);
            out = tess::ImageOf(rgb, kWidth, kHeight);
          }
          wholeMs = since();
          if (firstMs == 0) firstMs = wholeMs;
          benchmark::DoNotOptimize(out.pixels.data());
        });
    scheduler.Wait(job);
    first.push_back(firstMs);
    whole.push_back(wholeMs);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["first_ms"] = median(first);
  state.counters["whole_ms"] = median(whole);
}

BENCHMARK_CAPTURE(BM_Preview, Fast36Whole, 36, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Preview, Fast36CoarseToFine, 36, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Preview, SlowestWhole, -1, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Preview, SlowestCoarseToFine, -1, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
