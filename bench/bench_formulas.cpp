// Nanoseconds per point of the pattern function, for every formula of every edition, over
// the points of a 64 x 40 picture at an ordinary scale.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formulas/pattern.h"

namespace {

struct Points {
  std::vector<float> XX, YY;
  Points() {
    for (int i = 0; i < 64; ++i) {
      for (int j = 0; j < 40; ++j) {
        XX.push_back((i - 32) / 64.0f);
        YY.push_back((j - 20) / 64.0f);
      }
    }
  }
};

void BM_Z(benchmark::State& state, const tess::FormulaLibrary* lib, int n) {
  static const Points points;
  tess::PatternTable table;
  table.M[n] = 3;
  table.Mz[n] = 4;
  table.Up[n] = 0;
  tess::PatternFunction pf(*lib, table);
  pf.Aspect = 0.625f;
  const auto n16 = static_cast<int16_t>(n);
  size_t k = 0;
  for (auto _ : state) {
    double z = 0;
    benchmark::DoNotOptimize(pf.Z(points.XX[k], points.YY[k], n16, z));
    benchmark::DoNotOptimize(z);
    if (++k == points.XX.size()) k = 0;
  }
}

const int registered = [] {
  for (const tess::FormulaLibrary* lib :
       {&tess::kLibraryTess0707, &tess::kLibraryTess0705, &tess::kLibraryTessora}) {
    for (int n = 0; n <= 100; ++n) {
      benchmark::RegisterBenchmark((std::string("Z/") + lib->name + "/" + std::to_string(n)).c_str(),
                                   BM_Z, lib, n);
    }
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
