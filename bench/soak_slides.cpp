// A long slide show on the offscreen platform: Non-Stop frames of eight cells through the
// real window, printing the resident memory at the start, every thousand frames and at the
// end. The window's memory must not grow with the frames shown.
//
//   soak_slides [frames]     (10000 when not given)
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "bench/soak_database.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_window.h"
#include "store/ini.h"
#include "tests/support/window_under_test.h"
#include "ui/stage/painter.h"

namespace {

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long frames = argc > 1 ? std::atol(argv[1]) : 10000;
  constexpr int kCells = 8;

  namespace fs = std::filesystem;
  const fs::path ini =
      fs::temp_directory_path() / ("tess-soak-" + std::to_string(getpid()) + ".ini");
  tess::Database db = tess::bench::SoakDatabase();
  db.settings.InxNonStop = tess::kTrue;
  tess::WriteINIFile(ini.string(), db, {2026, 1, 1, 0, 0});

  tess::platform::QtServices services;
  tess::testing::WindowUnderTest logic(tess::kEditionTess0707, services, ini.string());
  if (!logic.Start()) return 1;
  tess::platform::QtWindow window(logic.frame());
  window.show();
  for (int k = 0; k < 10; ++k) QApplication::processEvents();
  // A small picture, so that the frames come quickly: what is measured is what each frame
  // leaves behind, not the painting.
  logic.c.PicSurf->Move(0, 0, 160 * 15, 60 * 15);
  tess::SetSizes(logic.stage);
  QApplication::processEvents();

  const tess::platform::List& log = *logic.c.CboList;
  double start = 0;
  long reported = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const long shown = static_cast<long>(log.items().size()) / kCells;
    if (shown >= 100 && start == 0) {
      start = ResidentMB();  // after the first frames have set everything up
      std::printf("frame %6ld: %.1f MB resident (start)\n", shown, start);
    }
    if (shown / 1000 > reported) {
      reported = shown / 1000;
      std::printf("frame %6ld: %.1f MB resident\n", shown, ResidentMB());
      std::fflush(stdout);
    }
    if (shown >= frames && logic.c.GP3DFns[4]->down()) logic.c.GP3DFns[4]->Click();
  });
  watch.start(5);
  logic.c.GP3DFns[4]->Click();  // eight cells, frame after frame, until the watch stops it
  watch.stop();
  const double end = ResidentMB();
  std::printf("%ld frames of %d cells: %.1f MB at start, %.1f MB at the end, %+.1f MB\n",
              static_cast<long>(log.items().size()) / kCells, kCells, start, end, end - start);
  fs::remove(ini);
  return end - start <= 5.0 ? 0 : 2;
}
