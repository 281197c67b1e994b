// A full 1920 x 1080 frame of the off-screen painter on one thread and on all cores, for
// a few patterns of different cost; and the same frame painted into a PNG file, so that
// the encoder's share shows. bench/render_scaling.sh measures the same as whole runs of
// tessora-render, and a 20000 x 20000 export's time and memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "image/export.h"
#include "render/frame.h"
#include "render/scheduler.h"

namespace {

// The tables and the request of a 1920 x 1080 frame of pattern n, as both benchmarks paint it.
struct Scene {
  tess::PatternTable patterns;
  tess::PaletteTable palettes;
  tess::FrameRequest frame;

  Scene(int n, int threads) {
    patterns.M[n] = 3;
    patterns.Mz[n] = 4;
    patterns.Up[n] = 2;
    for (int k = 0; k < tess::kStoredColours; ++k) {
      palettes.Pal[0][k] = tess::RGB(16 * k, 8 * k, 255 - 16 * k);
    }
    frame.library = &tess::kLibraryTess0707;
    frame.patterns = &patterns;
    frame.palettes = &palettes;
    frame.InxFn = static_cast<int16_t>(n);
    frame.width = 1920;
    frame.height = 1080;
    frame.threads = threads;
  }
  // The request points into the scene's own tables.
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
};

void BM_Frame(benchmark::State& state) {
  const Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<uint8_t> rgb;
  for (auto _ : state) {
    tess::RenderFrame(scene.frame, rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.counters["points/s"] =
      benchmark::Counter(1921.0 * 1081 * state.iterations(), benchmark::Counter::kIsRate);
}

void Args(benchmark::internal::Benchmark* b) {
  const int cores = tess::ThreadCount();
  for (int n : {0, 36, 58}) {
    b->Args({n, 1});
    for (int t = 2; t < cores; t *= 2) b->Args({n, t});
    if (cores > 1) b->Args({n, cores});
  }
}

BENCHMARK(BM_Frame)->Apply(Args)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Pattern 36 painted into an indexed PNG with its recipe, as tessora-render writes it.
void BM_ExportPng(benchmark::State& state) {
  const Scene scene(36, static_cast<int>(state.range(0)));
  tess::ExportRequest q;
  q.frame = scene.frame;
  q.edition = "TESS0707";
  const std::string path = "/tmp/bench_export_" + std::to_string(::getpid()) + ".png";
  for (auto _ : state) {
    if (!tess::ExportPicture(path, q).ok()) state.SkipWithError("the export failed");
  }
  ::unlink(path.c_str());
}

void ExportArgs(benchmark::internal::Benchmark* b) {
  const int cores = tess::ThreadCount();
  b->Arg(1);
  if (cores > 1) b->Arg(cores);
}

BENCHMARK(BM_ExportPng)
    ->Apply(ExportArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
