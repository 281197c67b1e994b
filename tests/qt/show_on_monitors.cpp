// The show of TESS0707 on whatever monitors the display has, for a test to watch from the
// outside: started on a fresh copy of the default database in a folder of its own, each
// monitor its own picture, straight into the show. A line "?" on its input is answered
// with a line of the show's windows, left to right: "x y width height frameWidth
// frameHeight" each, ";" between them, nothing once the show is over.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/qt/qt_services.h"
#include "platform/qt/show_window.h"
#include "show/settings.h"
#include "ui/edition.h"
#include "ui/main_window.h"

namespace fs = std::filesystem;

namespace {

std::string ShowWindows() {
  std::vector<tess::platform::qt::ShowWindow*> shown;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* s = dynamic_cast<tess::platform::qt::ShowWindow*>(w);
    if (s && s->isVisible()) shown.push_back(s);
  }
  std::sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) {
    return std::make_pair(a->x(), a->y()) < std::make_pair(b->x(), b->y());
  });
  std::string out;
  for (const auto* s : shown) {
    if (!out.empty()) out += ";";
    const QRect g = s->geometry();
    out += std::to_string(g.x()) + " " + std::to_string(g.y()) + " " + std::to_string(g.width()) +
           " " + std::to_string(g.height()) + " " + std::to_string(s->FrameSize().width()) + " " +
           std::to_string(s->FrameSize().height());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("TESS0707");
  const fs::path dir = fs::temp_directory_path() / ("tess-monitors-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path ini = dir / "TESS0707.ini";
  fs::copy_file(fs::path(TESS_DEFAULT_DATA) / "TESS0707.ini", ini,
                fs::copy_options::overwrite_existing);
  tess::show::ShowSettings settings;
  settings.pictures = tess::show::PictureChoice::Different;
  tess::show::WriteShowSettings(tess::show::ShowSettingsPath(ini.string()), settings);

  int result = 1;
  {
    tess::platform::QtServices services;
    tess::MainWindow logic(tess::kEditionTess0707, services, ini.string());
    if (logic.Start() && logic.EnterShow()) {
      QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
      std::string line;
      QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c = 0;
        if (read(STDIN_FILENO, &c, 1) != 1) {
          QApplication::quit();  // the test has gone
          return;
        }
        if (c != '\n') {
          line += c;
          return;
        }
        if (line == "?") {
          std::printf("%s\n", ShowWindows().c_str());
          std::fflush(stdout);
        }
        line.clear();
      });
      result = QApplication::exec();
    }
  }
  fs::remove_all(dir);
  return result;
}
