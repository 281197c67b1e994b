// A program that keeps the screen awake, for the tests to kill: holds, says "holding" on its
// output, and waits; a line "release" on its input lets go ("released"), and it waits on.
// With --release it lets go at once and ends.
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/qt/screen_awake.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName("TESS0707");
  tess::platform::ScreenAwake keeper;
  keeper.Hold("Показ узоров");
  if (argc > 1 && std::strcmp(argv[1], "--release") == 0) {
    keeper.Release();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QGuiApplication::exec();
  }
  std::printf("holding\n");
  std::fflush(stdout);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string line;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char c = 0;
    if (read(STDIN_FILENO, &c, 1) != 1) {
      input.setEnabled(false);  // the input has ended; keep holding
      return;
    }
    if (c != '\n') {
      line += c;
      return;
    }
    if (line == "release") {
      keeper.Release();
      std::printf("released\n");
      std::fflush(stdout);
    }
    line.clear();
  });
  return QGuiApplication::exec();
}
