// A long show on the offscreen platform: 10,000 pictures through the show's controller, its
// windows and clock, each held 50 ms and cut into the next with a short fade, colour cycling
// on. The show runs on a clock twenty times as fast as the steady one (a hold of 1 s and a
// fade of 0.2 s on it), on a screen of 320 × 200, so that the pictures paint quickly and the
// whole takes minutes. The resident memory after the first 500 pictures and at the end must
// differ by less than 5 MB (the exit code is 2 when not).
//
//   soak_show [pictures]     (10000 when not given: about ten minutes)
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/soak_database.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/show_window.h"
#include "show/clock.h"
#include "show/settings.h"
#include "store/ini.h"
#include "tests/support/window_under_test.h"
#include "ui/show_controller.h"

namespace {

namespace fs = std::filesystem;

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The steady clock, sped up.
class FastClock final : public tess::show::Clock {
 public:
  static constexpr int kSpeed = 20;
  int64_t now() const override { return kSpeed * steady_.now(); }

 private:
  tess::show::SteadyClock steady_;
};

}  // namespace

int main(int argc, char** argv) {
  const long pictures = argc > 1 ? std::atol(argv[1]) : 10000;
  // The first 500 set everything up (of a short run, its first half).
  const long warmUp = std::min(500L, pictures / 2);
  if (pictures < 2) {
    std::fprintf(stderr, "usage: soak_show [pictures, 2 at least]\n");
    return 1;
  }
  const std::string tag = std::to_string(getpid());
  const fs::path screen = fs::temp_directory_path() / ("tess-soak-show-" + tag + ".json");
  std::ofstream(screen) << R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 320,)"
                           R"( "height": 200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str());
  QApplication app(argc, argv);

  const fs::path ini = fs::temp_directory_path() / ("tess-soak-show-" + tag + ".ini");
  tess::Database db = tess::bench::SoakDatabase();
  tess::WriteINIFile(ini.string(), db, {2026, 1, 1, 0, 0});
  const std::string showFile = tess::show::ShowSettingsPath(ini.string());
  tess::show::ShowSettings settings;
  settings.hold = tess::show::kSecond;
  settings.fade = tess::show::kSecond / 5;
  settings.cycling = true;
  settings.cycleSpeed = 4;
  tess::show::WriteShowSettings(showFile, settings);
  auto cleanUp = [&] {
    fs::remove(ini);
    fs::remove(showFile);
    fs::remove(screen);
  };

  FastClock clock;
  tess::platform::QtServices services;
  tess::testing::WindowUnderTest logic(tess::kEditionTess0707, services, ini.string());
  if (!logic.Start()) {
    cleanUp();
    return 1;
  }
  logic.show().UseClock(clock);
  if (!logic.show().Enter()) {
    std::fprintf(stderr, "soak_show: the show did not start\n");
    cleanUp();
    return 1;
  }
  long painted = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* s = dynamic_cast<tess::platform::qt::ShowWindow*>(w)) {
      s->onFramePainted = [&painted] { ++painted; };
    }
  }
  std::printf("%ld pictures on a %dx%d screen, each held %lld ms and faded in %lld ms\n", pictures,
              320, 200, static_cast<long long>(settings.hold / FastClock::kSpeed / 1000),
              static_cast<long long>(settings.fade / FastClock::kSpeed / 1000));
  std::fflush(stdout);

  auto* screens = services.showSurfaces();
  QElapsedTimer since;
  since.start();
  double start = 0;
  long reported = 0;
  const auto tick = screens->onFrame;
  screens->onFrame = [&, tick](int64_t us) {
    tick(us);
    const long shown = static_cast<long>(logic.show().player()->timeline().changes());
    if (shown >= warmUp && start == 0) {
      start = ResidentMB();
      std::printf("picture %6ld: %.1f MB resident (start)\n", shown, start);
      std::fflush(stdout);
    }
    if (shown / 1000 > reported) {
      reported = shown / 1000;
      std::printf("picture %6ld: %.1f MB resident, %.0f s\n", shown, ResidentMB(),
                  since.elapsed() / 1000.0);
      std::fflush(stdout);
    }
    if (shown >= pictures) app.exit(0);
  };
  // exit, not quit: quitting would close the show's windows, and with them the show.
  app.exec();
  const double end = ResidentMB();
  const long shown = static_cast<long>(logic.show().player()->timeline().changes());
  logic.show().Leave();
  cleanUp();
  std::printf(
      "%ld pictures, %ld frames painted in %.0f s: %.1f MB after %ld, %.1f MB at the end,"
      " %+.1f MB\n",
      shown, painted, since.elapsed() / 1000.0, start, warmUp, end, end - start);
  return end - start < 5.0 ? 0 : 2;
}
