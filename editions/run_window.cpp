#include "editions/run_window.h"

#include <QApplication>
#include <QIcon>
#include <QStandardPaths>
#include <QString>
#include <QTimer>
#include <cstring>

#include "data/defaults.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_window.h"
#include "store/location.h"
#include "store/settings_home.h"
#include "ui/main_window.h"

namespace tess {
namespace {

// The settings file lies beside the program and is named after it. An installed program
// whose folder its user may not write to keeps the file of that name in the user's data
// folder instead (~/.local/share/tessora), made from the default database at the first
// start.
std::string SettingsFileOf(const Edition& edition) {
  SettingsHome home;
  home.program = LocateProgram();
  home.programFolderWritable = FolderIsWritable(home.program.folder);
  home.userFolder =
      (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/tessora")
          .toStdString();
  home.installedDefault = InstalledDefaultPath(home.program, TESS_DATA_FROM_BIN, edition.name);
  home.builtInDefault = DefaultSettingsFile(edition.name);
  return PlaceSettingsFile(home).path;
}

// --show: straight into the show once the window is up.
bool AskedForShow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--show") == 0) return true;
  }
  return false;
}

}  // namespace

int RunWindow(const Edition& edition, int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(edition.name);
  // The desktop finds the program's menu entry, icon and metadata under this id.
  const QString id =
      QStringLiteral(TESS_APP_ID_PREFIX ".") + QString::fromUtf8(edition.name).toLower();
  QGuiApplication::setDesktopFileName(id);
  QApplication::setWindowIcon(QIcon::fromTheme(id));
  platform::QtServices services;
  MainWindow logic(edition, services, SettingsFileOf(edition));
  if (!logic.Start()) return 1;
  platform::QtWindow window(logic.frame());
  window.show();
  if (AskedForShow(argc, argv)) {
    // Entered from the event loop, as F11 would be, so that the window is laid out and the
    // screens are known by then; leaving the show finds the window as it started.
    QTimer::singleShot(0, &app, [&logic] { logic.EnterShow(); });
  }
  return QApplication::exec();
}

}  // namespace tess
