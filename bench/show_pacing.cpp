// The show's frame pacing as the screen sees it: the real show (its windows, its clock, the
// pictures painted in the background, the frames coloured on the window's thread) on the
// display it is started on, with a cross-fade always under way or about to be (hold 1 s,
// fade 1 s) and colour cycling on. Each newly presented frame is timed as its window paints
// it; the intervals between them are what the watcher sees.
//
//   show_pacing [seconds]     (60 when not given)
//
// bench/show_pacing.sh runs it on an X server of each monitor size. Prints the frames per
// second, the median, 99th percentile and longest interval between two frames, how many
// intervals were longer than two of the display's frames, and where a frame's time goes
// (colouring and handing over on the clock's tick, and the window's paint).
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/soak_database.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/show_window.h"
#include "render/scheduler.h"
#include "show/settings.h"
#include "store/ini.h"
#include "tests/support/window_under_test.h"
#include "ui/show_controller.h"

namespace {

namespace fs = std::filesystem;

// Watches a window's paint events: when each began, for the cost of the paint.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(const QElapsedTimer& since) : since_(since) {}
  int64_t began = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) began = since_.nsecsElapsed();
    return false;
  }

 private:
  const QElapsedTimer& since_;
};

double Ms(int64_t ns) {
  return static_cast<double>(ns) / 1e6;
}

// The value below which `share` of the sorted values lie.
int64_t Quantile(const std::vector<int64_t>& sorted, double share) {
  if (sorted.empty()) return 0;
  const size_t k = std::min(sorted.size() - 1, static_cast<size_t>(share * sorted.size()));
  return sorted[k];
}

void PrintSpread(const char* what, std::vector<int64_t> v) {
  std::sort(v.begin(), v.end());
  std::printf("  %-28s median %6.2f ms, 99%% %6.2f ms, max %6.2f ms (%zu)\n", what,
              Ms(Quantile(v, 0.5)), Ms(Quantile(v, 0.99)), Ms(v.empty() ? 0 : v.back()), v.size());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: show_pacing [seconds]\n");
    return 1;
  }

  const fs::path ini =
      fs::temp_directory_path() / ("tess-pacing-" + std::to_string(getpid()) + ".ini");
  tess::Database db = tess::bench::SoakDatabase();
  tess::WriteINIFile(ini.string(), db, {2026, 1, 1, 0, 0});
  const std::string showFile = tess::show::ShowSettingsPath(ini.string());
  tess::show::ShowSettings settings;
  settings.hold = tess::show::kSecond;
  settings.fade = tess::show::kSecond;
  settings.cycling = true;
  settings.cycleSpeed = 4;
  settings.monitors = tess::show::MonitorChoice::One;
  settings.monitor = 0;
  tess::show::WriteShowSettings(showFile, settings);
  auto cleanUp = [&] {
    fs::remove(ini);
    fs::remove(showFile);
  };

  tess::platform::QtServices services;
  tess::testing::WindowUnderTest logic(tess::kEditionTess0707, services, ini.string());
  if (!logic.Start() || !logic.show().Enter()) {
    std::fprintf(stderr, "show_pacing: the show did not start\n");
    cleanUp();
    return 1;
  }
  auto* screens = static_cast<tess::platform::qt::QtShowSurfaces*>(services.showSurfaces());
  tess::platform::qt::ShowWindow* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* s = dynamic_cast<tess::platform::qt::ShowWindow*>(w)) window = s;
  }
  if (!window) {
    std::fprintf(stderr, "show_pacing: no show window\n");
    cleanUp();
    return 1;
  }

  QElapsedTimer since;
  since.start();
  const int64_t length = static_cast<int64_t>(seconds * 1e9);
  std::vector<int64_t> shown;  // when each new frame was painted
  std::vector<int64_t> ticks, tickWork, paints;
  int64_t first = -1;
  PaintWatch watch(since);
  window->installEventFilter(&watch);
  window->onFramePainted = [&] {
    const int64_t now = since.nsecsElapsed();
    if (first < 0) first = now;  // the first picture is up: from here on it counts
    paints.push_back(now - watch.began);
    shown.push_back(now);
    if (now - first >= length) app.exit(0);
  };
  // The show's own tick, timed around: colouring the frame and handing it to the window.
  const auto tick = screens->onFrame;
  screens->onFrame = [&, tick](int64_t us) {
    const int64_t start = since.nsecsElapsed();
    tick(us);
    if (first >= 0) {
      ticks.push_back(start);
      tickWork.push_back(since.nsecsElapsed() - start);
    }
  };
  // Should the frames stop coming altogether, the run still ends.
  QTimer::singleShot(static_cast<int>(seconds * 1000) + 60000, &app, [&] { app.exit(0); });
  // exit, not quit: quitting would close the show's windows, and with them the show.
  app.exec();
  if (!logic.show().running()) {
    std::fprintf(stderr, "show_pacing: the show ended by itself\n");
    cleanUp();
    return 1;
  }
  const int64_t changes = logic.show().player()->timeline().changes();
  const int64_t period = screens->FramePeriod() * 1000;
  const QSize size = window->DeviceSize();
  logic.show().Leave();
  cleanUp();

  if (shown.size() < 2) {
    std::fprintf(stderr, "show_pacing: fewer than two frames were shown\n");
    return 1;
  }
  std::vector<int64_t> intervals;
  for (size_t k = 1; k < shown.size(); ++k) intervals.push_back(shown[k] - shown[k - 1]);
  const int64_t late =
      std::count_if(intervals.begin(), intervals.end(), [&](int64_t d) { return d > 2 * period; });
  std::vector<int64_t> tickGaps;
  for (size_t k = 1; k < ticks.size(); ++k) tickGaps.push_back(ticks[k] - ticks[k - 1]);
  std::vector<int64_t> sorted = intervals;
  std::sort(sorted.begin(), sorted.end());
  const double fps =
      static_cast<double>(intervals.size()) / (Ms(shown.back() - shown.front()) / 1e3);
  std::printf(
      "%dx%d, %d threads, %.0f s, display frame %.2f ms, %lld pictures changed:"
      " %.1f fps, interval median %.2f ms, 99%% %.2f ms, max %.2f ms,"
      " %lld of %zu later than twice the display's frame\n",
      size.width(), size.height(), tess::ThreadCount(), Ms(shown.back() - shown.front()) / 1e3,
      Ms(period), static_cast<long long>(changes), fps, Ms(Quantile(sorted, 0.5)),
      Ms(Quantile(sorted, 0.99)), Ms(sorted.back()), static_cast<long long>(late),
      intervals.size());
  PrintSpread("between the clock's ticks", tickGaps);
  PrintSpread("colouring and handing over", tickWork);
  PrintSpread("the window's paint", paints);
  return 0;
}
