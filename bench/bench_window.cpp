// The window's painting through the real Qt picture area on the offscreen platform: a
// full one-cell frame at 1920 x 1080 against the bare loop of pattern-function calls over
// the same points, and how soon a click stops a run: from the moment it arrives in the
// event queue until the painting has returned, with an ordinary formula and with the
// slowest formula a user can compose, in the sweep and in the cross-section graph.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>


#include "platform/qt/qt_services.h"
#include "platform/qt/qt_window.h"
#include "ui/stage/painter.h"
#include "store/ini.h"
#include "tests/support/window_under_test.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Time this thread has run: the other loads of the machine do not count.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

struct Program {
  fs::path ini;
  tess::platform::QtServices services;
  std::unique_ptr<tess::testing::WindowUnderTest> logic;
  std::unique_ptr<tess::platform::QtWindow> window;

  explicit Program(int16_t pattern) {
    ini = fs::temp_directory_path() / ("tess-bench-" + std::to_string(getpid()) + ".ini");
    tess::Database db;
    db.patterns.InxFns = tess::kFirstUserPattern;
    for (int n = 0; n <= tess::kFirstUserPattern; ++n) {
      db.patterns.StrNameFn[n] = "p" + std::to_string(n);
      db.patterns.M[n] = 3;
      db.patterns.Mz[n] = 4;
      db.patterns.Up[n] = 2;
    }
    db.palettes.InxSpectrs = 0;
    db.palettes.StrNameSps[0] = "grey";
    for (int k = 0; k < 16; ++k) db.palettes.Pal[0][k] = tess::RGB(16 * k, 16 * k, 16 * k);
    db.settings.InxFn = pattern;
    db.settings.InxNonStop = tess::kTrue;
    tess::WriteINIFile(ini.string(), db, {2026, 1, 1, 0, 0});
    logic = std::make_unique<tess::testing::WindowUnderTest>(tess::kEditionTess0707, services,
                                                             ini.string());
    logic->Start();
    window = std::make_unique<tess::platform::QtWindow>(logic->frame());
    window->show();
    for (int k = 0; k < 10; ++k) QApplication::processEvents();
    // The picture area at 1920 x 1080 pixels, whatever the offscreen screen's size.
    logic->c.PicSurf->Move(0, 0, 1920 * 15, 1080 * 15);
    tess::SetSizes(logic->stage);
    QApplication::processEvents();
  }
  ~Program() {
    window.reset();
    logic.reset();
    fs::remove(ini);
  }
};

// Both loops in one run, so that the ratio compares like with like.
void BM_FrameThroughThePictureArea(benchmark::State& state) {
  const auto pattern = static_cast<int16_t>(state.range(0));
  Program p(pattern);
  tess::Stage& s = p.logic->stage;
  double bare = 0, painted = 0;
  long points = 0;
  for (auto _ : state) {
    // The bare loop: the pattern function at every point of the sweep, nothing else.
    tess::PatternFunction pf(*tess::kEditionTess0707.library, p.logic->db.patterns);
    pf.Aspect = s.g.Aspect;
    float XScale = 0, YScale = 0, XX = 0, YY = 0;
    tess::ComputeScales(s.g, p.logic->db.patterns.M[pattern], XScale, YScale);
    double sum = 0;
    points = 0;
    double t0 = ThreadSeconds();
    for (int ii = -s.g.XmaxS; ii <= s.g.XmaxS; ii += 15) {
      tess::ComputeArgument(ii, XScale, XX);
      for (int jj = -s.g.YmaxS; jj <= s.g.YmaxS; jj += 15) {
        tess::ComputeArgument(jj, YScale, YY);
        double z;
        if (pf.Z(XX, YY, pattern, z)) sum += z;
        ++points;
      }
    }
    benchmark::DoNotOptimize(sum);
    bare += ThreadSeconds() - t0;

    // The column sweep into the picture area, with a yield after every point.
    s.run.Rewind(s.g);
    s.XScale = XScale;
    s.YScale = YScale;
    s.run.Begin();
    t0 = ThreadSeconds();
    tess::ColumnSweep(s, s.g.XmaxS);
    painted += ThreadSeconds() - t0;
    s.run.Stop();
  }
  state.counters["bare Mpoints/s"] = points * state.iterations() / bare / 1e6;
  state.counters["painted Mpoints/s"] = points * state.iterations() / painted / 1e6;
  state.counters["painted/bare"] = bare / painted;
}
BENCHMARK(BM_FrameThroughThePictureArea)->Arg(1)->Arg(36)->Unit(benchmark::kMillisecond)->Iterations(5);

// From the click that releases the down count button until the run it stops has returned.
void BM_StopClick(benchmark::State& state) {
  Program p(36);
  tess::WindowControls& c = p.logic->c;
  for (auto _ : state) {
    Clock::time_point clicked;
    QTimer::singleShot(150, [&] {
      clicked = Clock::now();
      c.GP3DFns[1]->Click();
    });
    c.GP3DFns[1]->Click();  // paints until the release above stops it
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - clicked).count());
    c.PicSurf->Clear();
  }
}
BENCHMARK(BM_StopClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// A formula as slow as the slowest a user can compose within the notation's limits
// (the longest text, loops of 64 repetitions, every expression as full as it may be, about
// 2.6 ms a point): what matters here is only how long a point takes.
bool SlowPoint(const void*, tess::FormulaState& st, double& z) {
  const Clock::time_point until = Clock::now() + std::chrono::microseconds(2600);
  double v = st.w.X;
  while (Clock::now() < until) v = v * 0.999 + 0.001;
  z = v;
  return true;
}
constexpr tess::FormulaRef kSlowestFormula{&SlowPoint, nullptr};

// A click that arrives `after` from now, from another thread, as the window system would
// deliver it; returns when it arrived.
std::thread ClickLater(std::chrono::microseconds after, Clock::time_point& arrived,
                       std::function<void()> click) {
  return std::thread([after, &arrived, click = std::move(click)] {
    std::this_thread::sleep_for(after);
    arrived = Clock::now();
    QMetaObject::invokeMethod(qApp, click, Qt::QueuedConnection);
  });
}

void Report(benchmark::State& state, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  state.counters["median ms"] = ms[ms.size() / 2];
  state.counters["max ms"] = ms.back();
}

// From a stop's arrival until the column sweep has returned; range(0) is the pattern,
// 101 the slowest formula.
void BM_StopLatencyInTheSweep(benchmark::State& state) {
  const auto pattern = static_cast<int16_t>(state.range(0));
  Program p(pattern);
  tess::Stage& s = p.logic->stage;
  s.pf.SetUserFormula(tess::kFirstUserPattern, kSlowestFormula);
  tess::ComputeScales(s.g, p.logic->db.patterns.M[pattern], s.XScale, s.YScale);
  std::vector<double> ms;
  int k = 0;
  for (auto _ : state) {
    s.run.Rewind(s.g);
    s.run.Begin();
    Clock::time_point arrived;
    // At a different moment of a point each time.
    std::thread clicker = ClickLater(std::chrono::microseconds(60000 + 377 * k++), arrived,
                                     [&] { s.run.Stop(); });
    tess::ColumnSweep(s, s.g.XmaxS);
    const Clock::time_point returned = Clock::now();
    clicker.join();
    const double latency = std::chrono::duration<double, std::milli>(returned - arrived).count();
    state.SetIterationTime(latency / 1000);
    ms.push_back(latency);
  }
  Report(state, ms);
}
BENCHMARK(BM_StopLatencyInTheSweep)->Arg(36)->Arg(tess::kFirstUserPattern)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(15);

// The same while a run's first cell draws its cross-section graph with the slowest
// formula (its 3601 samples take seconds): the release of the count button ends the run.
void BM_StopLatencyInTheGraph(benchmark::State& state) {
  Program p(tess::kFirstUserPattern);
  p.logic->stage.pf.SetUserFormula(tess::kFirstUserPattern, kSlowestFormula);
  tess::WindowControls& c = p.logic->c;
  std::vector<double> ms;
  int k = 0;
  for (auto _ : state) {
    Clock::time_point arrived;
    std::thread clicker = ClickLater(std::chrono::microseconds(60000 + 377 * k++), arrived,
                                     [&] { c.GP3DFns[1]->Click(); });
    c.GP3DFns[1]->Click();  // draws the graph until the release above stops the run
    const Clock::time_point returned = Clock::now();
    clicker.join();
    const double latency = std::chrono::duration<double, std::milli>(returned - arrived).count();
    state.SetIterationTime(latency / 1000);
    ms.push_back(latency);
  }
  Report(state, ms);
}
BENCHMARK(BM_StopLatencyInTheGraph)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
