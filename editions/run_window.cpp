#include "editions/run_window.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QString>
#include <QTimer>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "data/defaults.h"
#include "platform/qt/foreign_window.h"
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

// --root and --window-id: the show in a window of another program, a screensaver
// daemon's. The window: none for the root window of the display.
struct ForeignWindow {
  std::optional<uint64_t> window;
};

// An X window's id, in decimal or as 0x and hex digits.
std::optional<uint64_t> WindowId(const char* text) {
  if (!text) return std::nullopt;
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = hex ? text + 2 : text;
  if (*digits == '\0') return std::nullopt;
  for (const char* c = digits; *c; ++c) {
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(*c)) : std::isdigit(static_cast<unsigned char>(*c)))) {
      return std::nullopt;
    }
  }
  errno = 0;
  const unsigned long long id = std::strtoull(digits, nullptr, hex ? 16 : 10);
  // The X protocol's ids have 29 bits; 0 is no window.
  if (errno != 0 || id == 0 || id > 0x1FFFFFFFull) return std::nullopt;
  return id;
}

// The window asked for, if any; a fault of the options is said in `error`. The daemon's
// modules are usually started with one dash (-root, -window-id), which is taken as well.
std::optional<ForeignWindow> AskedForForeignWindow(int argc, char** argv, std::string& error) {
  std::optional<ForeignWindow> out;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--root") == 0 || std::strcmp(a, "-root") == 0) {
      // The daemon names the window it covers the screen with; without it, the root window.
      const char* given = std::getenv("XSCREENSAVER_WINDOW");
      if (given && *given) {
        const std::optional<uint64_t> id = WindowId(given);
        if (!id) {
          error = std::string("переменная XSCREENSAVER_WINDOW задаёт неверный номер окна «") +
                  given + "»: ожидается десятичное число или шестнадцатеричное с 0x.";
          return std::nullopt;
        }
        out = ForeignWindow{id};
      } else {
        out = ForeignWindow{};
      }
    } else if (std::strcmp(a, "--window-id") == 0 || std::strcmp(a, "-window-id") == 0) {
      if (i + 1 >= argc) {
        error = std::string("после ") + a + " должен стоять номер окна.";
        return std::nullopt;
      }
      const std::optional<uint64_t> id = WindowId(argv[++i]);
      if (!id) {
        error = std::string("неверный номер окна «") + argv[i] +
                "»: ожидается десятичное число или шестнадцатеричное с 0x.";
        return std::nullopt;
      }
      out = ForeignWindow{id};
    }
  }
  return out;
}

// SIGTERM and SIGINT, with which the daemon ends its module, end the event loop: the
// handler only writes to a pipe that the loop watches. It also starts a last timer: a
// program held up where the loop cannot answer (in a call to an X server that has stopped
// reading, say) still ends within a second of the signal.
int signalPipe[2] = {-1, -1};
timer_t lastChance;
volatile sig_atomic_t endAsked = 0;

void SignalArrived(int) {
  const int saved = errno;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], "x", 1);
  if (!endAsked) {
    endAsked = 1;
    itimerspec when{};
    when.it_value.tv_nsec = 800'000'000;
    ::timer_settime(lastChance, 0, &when, nullptr);
  }
  errno = saved;
}

void GiveUp(int) { ::_exit(0); }

bool CatchEndSignals() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  sigevent due{};
  due.sigev_notify = SIGEV_SIGNAL;
  due.sigev_signo = SIGALRM;
  if (::timer_create(CLOCK_MONOTONIC, &due, &lastChance) != 0) return false;
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = GiveUp;
  if (::sigaction(SIGALRM, &action, nullptr) != 0) return false;
  action.sa_handler = SignalArrived;
  return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

// The show alone, in the window given: the program's own window never appears, and the
// show ends with the window, the display's connection or a signal.
int RunInForeignWindow(const Edition& edition, const ForeignWindow& target,
                       const std::string& settingsFile) {
  std::string error;
  auto surfaces = platform::qt::ForeignShowSurfaces::Connect(target.window, error);
  if (!surfaces) {
    std::fprintf(stderr, "%s: %s\n", edition.name, error.c_str());
    return 2;
  }
  platform::qt::ForeignShowSurfaces* window = surfaces.get();
  platform::QtServices services;
  services.ShowInside(std::move(surfaces));
  window->onGone = [&services] { services.Quit(); };
  QSocketNotifier ending(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&ending, &QSocketNotifier::activated, &ending, [&services] {
    char drained[16];
    while (::read(signalPipe[0], drained, sizeof drained) > 0) {
    }
    services.Quit();
  });
  MainWindow logic(edition, services, settingsFile);
  if (!logic.Start()) return 1;
  // The show of the current settings, as --show starts it; the window gone already ends
  // the program as its going would.
  QTimer::singleShot(0, &ending, [&logic, &services] {
    if (!logic.EnterShow()) services.Quit();
  });
  const int code = QApplication::exec();
  // Ending now: a second signal ends the program at once, whatever still unwinds.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  return code;
}

}  // namespace

int RunWindow(const Edition& edition, int argc, char** argv) {
  std::string fault;
  const std::optional<ForeignWindow> foreign = AskedForForeignWindow(argc, argv, fault);
  if (!fault.empty()) {
    std::fprintf(stderr, "%s: %s\n", edition.name, fault.c_str());
    return 2;
  }
  // Caught from the start: a signal that comes while the program starts still ends it
  // gently once its event loop runs.
  if (foreign && !CatchEndSignals()) {
    std::fprintf(stderr, "%s: не удаётся принять сигналы завершения: %s\n", edition.name,
                 std::strerror(errno));
    return 2;
  }
  // The show paints through an X connection of its own; Qt's platform then shows nothing.
  // The one that opens no window system at all, neither a connection to the display nor
  // the desktop's bus, leaves the keys, the pointer and the focus with the daemon for sure.
  if (foreign) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(edition.name);
  // The desktop finds the program's menu entry, icon and metadata under this id.
  const QString id =
      QStringLiteral(TESS_APP_ID_PREFIX ".") + QString::fromUtf8(edition.name).toLower();
  QGuiApplication::setDesktopFileName(id);
  QApplication::setWindowIcon(QIcon::fromTheme(id));
  if (foreign) return RunInForeignWindow(edition, *foreign, SettingsFileOf(edition));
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
