// The show on an X server of the test's own (Xvfb) whose screen is split into two monitors,
// as RandR shows a desktop of two monitors to its programs: each monitor gets a full-screen
// window of the show at its place, with a picture painted for its size; a monitor taken away
// takes its window with it and the show goes on on the other; one set up again during the
// show is covered again.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>

namespace {

constexpr int kCapMs = 20000;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  auto operator<=>(const Rect&) const = default;
};

// The mapped windows at the top of the server's tree: with no window manager to frame
// them, the program's windows on the screen, where the server has them.
std::vector<Rect> MappedWindows(Display* display) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<Rect> out;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    return out;
  }
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) {
      out.push_back({a.x, a.y, a.width, a.height});
    }
  }
  if (children) XFree(children);
  std::sort(out.begin(), out.end());
  return out;
}

// What the program says of its show windows when each shows a frame of its own size.
std::string Covering(const std::vector<Rect>& monitors) {
  std::string out;
  for (const Rect& m : monitors) {
    if (!out.empty()) out += ";";
    const std::string size = std::to_string(m.width) + " " + std::to_string(m.height);
    out += std::to_string(m.x) + " " + std::to_string(m.y) + " " + size + " " + size;
  }
  return out;
}

struct XServer {
  QProcess process;
  QByteArray name;  // ":N"
  Display* display = nullptr;

  bool Start(const QString& xvfb) {
    // It prints its display number once it takes clients; -noreset keeps the monitors set
    // up when the last client goes.
    process.start(
        xvfb, {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "640x240x24"});
    if (!process.waitForStarted(kCapMs)) return false;
    QByteArray number;
    if (!QTest::qWaitFor(
            [&] {
              number += process.readAllStandardOutput();
              return number.contains('\n');
            },
            kCapMs)) {
      return false;
    }
    name = ":" + number.trimmed();
    display = XOpenDisplay(name.constData());
    return display != nullptr;
  }
  ~XServer() {
    if (display) XCloseDisplay(display);
    process.terminate();
    process.waitForFinished(kCapMs);
  }
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(name));
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The show keeps the screen awake: here only this server's, not the desktop's of the
    // session the test runs in.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tess-no-bus");
    return env;
  }
  bool Xrandr(const QStringList& args) const {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start("xrandr", args);
    return p.waitForFinished(kCapMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
};

// The program's answer to "?".
std::string AskShowWindows(QProcess& program) {
  program.write("?\n");
  QByteArray line;
  while (!line.endsWith('\n')) {
    if (!program.bytesAvailable() && !program.waitForReadyRead(kCapMs)) return "(no answer)";
    line += program.readLine();
  }
  return line.trimmed().toStdString();
}

TEST(ShowMonitorsX11, EachMonitorIsCoveredAndFollowedAsMonitorsGoAndCome) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  if (QStandardPaths::findExecutable("xrandr").isEmpty()) GTEST_SKIP() << "xrandr is not installed";
  XServer server;
  ASSERT_TRUE(server.Start(xvfb));
  // Two monitors side by side: the first takes the screen's output, the second none.
  const QStringList left = {"--setmonitor", "left", "320/80x240/60+0+0", "screen"};
  const QStringList right = {"--setmonitor", "right", "320/80x240/60+320+0", "none"};
  ASSERT_TRUE(server.Xrandr(left));
  ASSERT_TRUE(server.Xrandr(right));
  const std::vector<Rect> both = {{0, 0, 320, 240}, {320, 0, 320, 240}};
  const std::vector<Rect> first = {both[0]};

  QProcess program;
  program.setProcessEnvironment(server.Environment());
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(TESS_SHOW_ON_MONITORS, {});
  ASSERT_TRUE(program.waitForStarted(kCapMs));
  std::string said;
  const auto covers = [&](const std::vector<Rect>& monitors) {
    return QTest::qWaitFor(
        [&] {
          if (program.state() != QProcess::Running) return false;
          said = AskShowWindows(program);
          return said == Covering(monitors) && MappedWindows(server.display) == monitors;
        },
        kCapMs);
  };
  EXPECT_TRUE(covers(both)) << said;

  ASSERT_TRUE(server.Xrandr({"--delmonitor", "right"}));
  EXPECT_TRUE(covers(first)) << said;

  ASSERT_TRUE(server.Xrandr(right));
  EXPECT_TRUE(covers(both)) << said;

  program.closeWriteChannel();  // the program ends with its input
  if (!program.waitForFinished(kCapMs)) program.kill();
  program.waitForFinished(kCapMs);
}

}  // namespace
