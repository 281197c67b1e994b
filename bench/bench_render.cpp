// A full 1920 x 1080 frame of the off-screen painter on one thread and on all cores, for
// a few patterns of different cost.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "render/frame.h"

namespace {

void BM_Frame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  tess::PatternTable patterns;
  tess::PaletteTable palettes;
  patterns.M[n] = 3;
  patterns.Mz[n] = 4;
  patterns.Up[n] = 2;
  for (int k = 0; k < tess::kStoredColours; ++k) palettes.Pal[0][k] = tess::RGB(16 * k, 8 * k, 255 - 16 * k);
  tess::FrameRequest r;
  r.library = &tess::kLibraryTess0707;
  r.patterns = &patterns;
  r.palettes = &palettes;
  r.InxFn = static_cast<int16_t>(n);
  r.width = 1920;
  r.height = 1080;
  r.threads = threads;
  std::vector<uint8_t> rgb;
  for (auto _ : state) {
    tess::RenderFrame(r, rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.counters["points/s"] =
      benchmark::Counter(1921.0 * 1081 * state.iterations(), benchmark::Counter::kIsRate);
}

void Args(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int n : {0, 36, 58}) {
    b->Args({n, 1});
    for (int t = 2; t < cores; t *= 2) b->Args({n, t});
    if (cores > 1) b->Args({n, cores});
  }
}

BENCHMARK(BM_Frame)->Apply(Args)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
