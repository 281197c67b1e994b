// Nanoseconds per point of the pattern function, for every formula of every edition, over
// the points of a 64 x 40 picture at an ordinary scale.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_points.h"
#include "formulas/pattern.h"

namespace {

void BM_Z(benchmark::State& state, const tess::FormulaLibrary* lib, int n) {
  tess::PatternTable table;
  tess::bench::SetOrdinaryScales(table, n);
  tess::PatternFunction pf(*lib, table);
  tess::bench::TimePoints(state, pf, static_cast<int16_t>(n));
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
