#include "editions/run_window.h"

#include <QApplication>

#include "platform/qt/qt_services.h"
#include "platform/qt/qt_window.h"
#include "store/location.h"
#include "ui/main_window.h"

namespace tess {

int RunWindow(const Edition& edition, int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(edition.name);
  platform::QtServices services;
  // The settings file lies beside the program and is named after it.
  MainWindow logic(edition, services, SettingsPath(LocateProgram()));
  if (!logic.Start()) return 1;
  platform::QtWindow window(logic.frame());
  window.show();
  return QApplication::exec();
}

}  // namespace tess
