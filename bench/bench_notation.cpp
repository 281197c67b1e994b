// Nanoseconds per point of every TESS0707 formula, built in and written in the notation and
// run from a pattern slot of its own, over the points of bench_formulas (a 64 x 40 picture
// at an ordinary scale); at the end a table of both and their ratio, with the geometric
// mean of the ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_points.h"
#include "formulas/pattern.h"
#include "notation/notation.h"

namespace {

constexpr int16_t kSlot = tess::kFirstUserPattern;

std::vector<std::shared_ptr<const tess::notation::Program>>& Programs() {
  static std::vector<std::shared_ptr<const tess::notation::Program>> programs;
  return programs;
}

void BM_Z(benchmark::State& state, int n, bool written) {
  tess::PatternTable table;
  const int slot = written ? kSlot : n;
  tess::bench::SetOrdinaryScales(table, slot);
  tess::PatternFunction pf(tess::kLibraryTess0707, table);
  if (written) pf.SetUserFormula(kSlot, Programs()[n]->Ref());
  tess::bench::TimePoints(state, pf, static_cast<int16_t>(slot));
}

// Prints as the console does and keeps every time for the table at the end.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  const auto texts = tess::notation::BuiltInFormulaTexts("TESS0707");
  Programs().resize(tess::kFormulaCount);
  for (const auto& [n, text] : texts) {
    if (n < 0 || n >= tess::kFormulaCount) continue;
    const auto r = tess::notation::Compile(text);
    if (!r.program) {
      std::fprintf(stderr, "formula %d: %s\n", n, r.error.Text().c_str());
      return 1;
    }
    Programs()[n] = r.program;
  }
  for (int n = 0; n < tess::kFormulaCount; ++n) {
    benchmark::RegisterBenchmark(("BuiltIn/" + std::to_string(n)).c_str(), BM_Z, n, false);
    benchmark::RegisterBenchmark(("Notation/" + std::to_string(n)).c_str(), BM_Z, n, true);
  }
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  double logSum = 0;
  int count = 0;
  std::printf("\n%8s %12s %12s %8s\n", "formula", "built-in ns", "notation ns", "ratio");
  for (int n = 0; n < tess::kFormulaCount; ++n) {
    const auto b = collector.times.find("BuiltIn/" + std::to_string(n));
    const auto w = collector.times.find("Notation/" + std::to_string(n));
    if (b == collector.times.end() || w == collector.times.end()) continue;
    const double ratio = w->second / b->second;
    logSum += std::log(ratio);
    ++count;
    std::printf("%8d %12.1f %12.1f %8.3f\n", n, b->second, w->second, ratio);
  }
  if (count > 0) {
    std::printf("geometric mean of the ratios over %d formulas: %.3f\n", count,
                std::exp(logSum / count));
  }
  benchmark::Shutdown();
  return 0;
}
