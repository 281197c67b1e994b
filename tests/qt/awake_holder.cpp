// A program that keeps the screen awake, for the tests to kill: holds, says so on its
// output, and waits. With --release it lets go at once and ends.
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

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
  } else {
    std::printf("holding\n");
    std::fflush(stdout);
  }
  return QGuiApplication::exec();
}
