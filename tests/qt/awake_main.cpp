// The screen-awake tests run against a bus of their own: a dbus-daemon started here, before
// anything in the process could reach for the user's session bus, and stopped at the end.
// It offers no services of its own and starts none, so every service the tests talk to is
// one they registered.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/qt/private_bus.h"

namespace tess::testing {
std::string privateBusAddress;
}

namespace {

namespace fs = std::filesystem;

struct PrivateBus {
  fs::path dir;
  pid_t pid = -1;

  PrivateBus() {
    char pattern[] = "/tmp/tess-bus-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    std::ofstream(dir / "bus.conf") << R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << dir.string()
                                    << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    int out[2];
    // Without a bus of its own the process must not reach the user's.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (pipe(out) != 0) return;
    const std::string config = "--config-file=" + (dir / "bus.conf").string();
    pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execlp("dbus-daemon", "dbus-daemon", config.c_str(), "--nofork", "--print-address=1",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // The daemon prints its address once it listens; nothing at all when it cannot start.
    std::string address;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
    close(out[0]);
    if (address.empty()) return;
    tess::testing::privateBusAddress = address;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~PrivateBus() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (!dir.empty()) fs::remove_all(dir);
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  PrivateBus bus;
  int result = 0;
  {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName("TESS0707");
    result = RUN_ALL_TESTS();
  }
  return result;
}
