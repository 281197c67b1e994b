// What the formula benchmarks share: the points of a 64 x 40 picture at an ordinary scale,
// and the loop that times the pattern function over them, one point per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formulas/pattern.h"

namespace tess::bench {

// Gives pattern slot n the scales the points are meant for.
inline void SetOrdinaryScales(PatternTable& table, int n) {
  table.M[n] = 3;
  table.Mz[n] = 4;
  table.Up[n] = 0;
}

// Times pf.Z of pattern n at the picture's aspect, going round the points again and again.
inline void TimePoints(benchmark::State& state, PatternFunction& pf, int16_t n) {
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
  static const Points points;
  pf.Aspect = 0.625f;
  size_t k = 0;
  for (auto _ : state) {
    double z = 0;
    benchmark::DoNotOptimize(pf.Z(points.XX[k], points.YY[k], n, z));
    benchmark::DoNotOptimize(z);
    if (++k == points.XX.size()) k = 0;
  }
}

}  // namespace tess::bench
