// The show's frames: a picture's slots into screen colours with the cycle's blend, and a
// cross-fade of two pictures, at the sizes of the usual monitors on 2 threads. Aims: a cycling
// frame of 1920 × 1080 within 3 ms and of 3840 × 2160 within 8 ms.
#include <benchmark/benchmark.h>

#include "render/scheduler.h"
#include "show/slots.h"

namespace {

using namespace tess;
using namespace tess::show;

SlotPicture Picture(int w, int h, int seed) {
  SlotPicture p;
  p.width = w;
  p.height = h;
  for (int k = 0; k < kStoredColours; ++k) p.palette[k] = RGB(k * 16, 200 - k * 8, 30 + k * 12);
  p.slots.resize(static_cast<size_t>(w) * h);
  // Bands of slots a few pixels wide, as a pattern has them, so that the lookups are not all
  // of one slot.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.slots[static_cast<size_t>(y) * w + x] = ((x + y * 3 + seed) / 5) % 17;
  }
  return p;
}

Scheduler& Threads() {
  static Scheduler s(2);
  return s;
}

void BM_CyclingFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const SlotPicture p = Picture(w, h, 0);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  WorkerPool pool(2, &Threads());
  ColourCycle c;
  c.on = true;
  c.speed = 8;
  for (auto _ : state) {
    c.Advance(1.0 / 60);
    PaintSlots(p, CycleTable(p.palette, c), pool, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_CyclingFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FadeFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const SlotPicture a = Picture(w, h, 0), b = Picture(w, h, 11);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  WorkerPool pool(2, &Threads());
  ColourCycle c;
  c.on = true;
  double blend = 0;
  for (auto _ : state) {
    c.Advance(1.0 / 60);
    blend = blend >= 1 ? 0 : blend + 1.0 / 120;
    PaintFade(a, CycleTable(a.palette, c), b, CycleTable(b.palette, c), blend, pool,
              pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_FadeFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The next picture, painted while the current one is held: pattern 36 at 1920 × 1080, on one
// thread and on two.
void BM_NextPicture(benchmark::State& state) {
  PatternTable patterns;
  PaletteTable palettes;
  patterns.InxFns = 100;
  palettes.InxSpectrs = 0;
  patterns.M[36] = 2.5f;
  patterns.Mz[36] = 3.3f;
  patterns.Up[36] = 1;
  SlotPictureRequest q;
  q.library = &kLibraryTess0707;
  q.patterns = &patterns;
  q.palettes = &palettes;
  q.InxFn = 36;
  q.width = 1920;
  q.height = 1080;
  WorkerPool pool(static_cast<int>(state.range(0)), &Threads());
  SlotPicture p;
  for (auto _ : state) {
    PaintSlotPicture(q, pool, p);
    benchmark::DoNotOptimize(p.slots.data());
  }
}
BENCHMARK(BM_NextPicture)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
