// The real TESS0707 as a screensaver module, on an X server of the test's own (Xvfb): it
// paints a pattern into the window it is given and follows its size, ends at once on
// SIGTERM or SIGINT and with its window, refuses a window that is not there, and runs
// under the real xscreensaver daemon, which starts and ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

// Caps only keep a broken run from hanging; the end of the program alone has a strict
// second.
constexpr int kCapMs = 30000;
constexpr int kEndMs = 1000;

// A private X server.
struct XServer {
  QProcess process;
  QByteArray name;  // ":N"
  Display* display = nullptr;

  bool Start() {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) return false;
    // It prints its display number once it takes clients. The root window is black, so
    // that any pattern on the screen is the program's.
    process.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-br", "-screen", "0", "320x240x24"});
    if (!process.waitForStarted(kCapMs)) return false;
    QByteArray number;
    const bool up = QTest::qWaitFor(
        [&] {
          number += process.readAllStandardOutput();
          return number.contains('\n');
        },
        kCapMs);
    if (!up) return false;
    name = ":" + number.trimmed();
    display = XOpenDisplay(name.constData());
    return display != nullptr;
  }
  ~XServer() {
    if (display) XCloseDisplay(display);
    process.terminate();
    process.waitForFinished(kCapMs);
  }

  Window MakeWindow(int width, int height) {
    const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height,
                                         0, 0, BlackPixel(display, DefaultScreen(display)));
    XMapWindow(display, w);
    XSync(display, False);
    return w;
  }

  // How many colours the window shows within the rectangle, up to a few.
  int Colours(Window w, int x0, int y0, int x1, int y1) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) return 0;
    x1 = std::min(x1, a.width);
    y1 = std::min(y1, a.height);
    if (x1 <= x0 || y1 <= y0) return 0;
    XImage* image = XGetImage(display, w, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
    if (!image) return 0;
    std::set<unsigned long> seen;
    for (int y = 0; y < y1 - y0 && seen.size() < 4; y += 3) {
      for (int x = 0; x < x1 - x0 && seen.size() < 4; x += 3) seen.insert(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return static_cast<int>(seen.size());
  }
  bool ShowsAPattern(Window w, int x0 = 0, int y0 = 0, int x1 = 1 << 20, int y1 = 1 << 20) {
    return Colours(w, x0, y0, x1, y1) > 1;
  }
};

// The program in a folder of its own, on a fresh copy of its default database there, so
// that nothing it might write reaches the build.
struct Module {
  QTemporaryDir dir;
  QString program;
  QProcess process;
  QByteArray errors;

  Module() {
    program = dir.filePath("TESS0707");
    // The program finds its database beside its real file: a hard link is that file.
    std::error_code e;
    fs::create_hard_link(TESS_PROGRAM, program.toStdString(), e);
    if (e) fs::copy_file(TESS_PROGRAM, program.toStdString());
    fs::copy_file(fs::path(TESS_DEFAULT_DATA) / "TESS0707.ini",
                  dir.filePath("TESS0707.ini").toStdString());
  }
  ~Module() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(kCapMs);
    }
  }
  static QProcessEnvironment Environment(const QByteArray& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(display));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XSCREENSAVER_WINDOW");
    return env;
  }
  void Start(const QStringList& args, QProcessEnvironment env) {
    // Qt asks for one, and says so when there is none.
    if (!env.contains("XDG_RUNTIME_DIR")) env.insert("XDG_RUNTIME_DIR", dir.path());
    process.setProcessEnvironment(env);
    process.start(program, args);
    ASSERT_TRUE(process.waitForStarted(kCapMs));
  }
  // Sends the signal and tells whether the program ended, normally, within the second.
  bool EndsOn(int signal) {
    ::kill(static_cast<pid_t>(process.processId()), signal);
    QElapsedTimer t;
    t.start();
    const bool ended = process.waitForFinished(kEndMs);
    if (!ended) ADD_FAILURE() << "still running " << t.elapsed() << " ms after the signal";
    return ended;
  }
  // Its output on the error stream, for the record of a failure.
  QString Errors() {
    errors += process.readAllStandardError();
    return QString::fromUtf8(errors);
  }
};

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

QString Hex(Window w) { return "0x" + QString::number(static_cast<qulonglong>(w), 16); }

TEST(Screensaver, WindowIdPaintsTheWindowFollowsItsSizeAndEndsOnSigterm) {
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "no Xvfb to run on";
  const Window w = x.MakeWindow(160, 120);
  ASSERT_FALSE(x.ShowsAPattern(w));
  Module m;
  m.Start({"--window-id", Hex(w)}, Module::Environment(x.name));
  EXPECT_TRUE(QTest::qWaitFor([&] { return x.ShowsAPattern(w); }, kCapMs)) << m.Errors().toStdString();

  // Grown, the window is covered whole, the part it gained too.
  XResizeWindow(x.display, w, 300, 220);
  XSync(x.display, False);
  EXPECT_TRUE(QTest::qWaitFor([&] { return x.ShowsAPattern(w, 170, 130, 300, 220); }, kCapMs));

  ASSERT_TRUE(m.EndsOn(SIGTERM));
  EXPECT_EQ(m.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m.process.exitCode(), 0);
  EXPECT_EQ(m.Errors().toStdString(), "");  // nothing to say, and no finding of a sanitizer
  // Nothing written: the database as it was copied, and no show settings.
  EXPECT_EQ(Bytes(m.dir.filePath("TESS0707.ini")),
            Bytes(QString::fromUtf8(TESS_DEFAULT_DATA) + "/TESS0707.ini"));
  EXPECT_FALSE(QFile::exists(m.dir.filePath("TESS0707.show")));
}

TEST(Screensaver, RootPaintsTheDaemonsWindowAndEndsWithIt) {
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "no Xvfb to run on";
  const Window w = x.MakeWindow(200, 150);
  Module m;
  QProcessEnvironment env = Module::Environment(x.name);
  env.insert("XSCREENSAVER_WINDOW", QString::number(w));  // decimal, as some daemons give it
  m.Start({"--root"}, env);
  EXPECT_TRUE(QTest::qWaitFor([&] { return x.ShowsAPattern(w); }, kCapMs)) << m.Errors().toStdString();

  XDestroyWindow(x.display, w);
  XSync(x.display, False);
  EXPECT_TRUE(m.process.waitForFinished(kCapMs));
  EXPECT_EQ(m.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m.process.exitCode(), 0);
  EXPECT_EQ(m.Errors().toStdString(), "");
}

TEST(Screensaver, RootWithoutTheDaemonsWindowPaintsTheRootWindowAndEndsOnSigint) {
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "no Xvfb to run on";
  const Window root = DefaultRootWindow(x.display);
  ASSERT_FALSE(x.ShowsAPattern(root));
  Module m;
  m.Start({"--root"}, Module::Environment(x.name));
  EXPECT_TRUE(QTest::qWaitFor([&] { return x.ShowsAPattern(root); }, kCapMs)) << m.Errors().toStdString();
  ASSERT_TRUE(m.EndsOn(SIGINT));
  EXPECT_EQ(m.process.exitCode(), 0);
  EXPECT_EQ(m.Errors().toStdString(), "");
}

// However the program is held up where its event loop cannot answer, here by an X server
// that stopped reading, the signal still ends it in time.
TEST(Screensaver, SigtermEndsTheProgramEvenWhenItsXServerStopsAnswering) {
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "no Xvfb to run on";
  Module m;
  m.Start({"--root"}, Module::Environment(x.name));
  EXPECT_TRUE(QTest::qWaitFor([&] { return x.ShowsAPattern(DefaultRootWindow(x.display)); }, kCapMs))
      << m.Errors().toStdString();
  const pid_t server = static_cast<pid_t>(x.process.processId());
  ::kill(server, SIGSTOP);
  EXPECT_TRUE(m.EndsOn(SIGTERM));
  ::kill(server, SIGCONT);
  EXPECT_EQ(m.process.exitCode(), 0);
}

TEST(Screensaver, TheEndOfTheXServerEndsTheProgram) {
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "no Xvfb to run on";
  // On the root window, which outlives the test's own connection.
  Module m;
  m.Start({"--root"}, Module::Environment(x.name));
  EXPECT_TRUE(QTest::qWaitFor([&] { return x.ShowsAPattern(DefaultRootWindow(x.display)); }, kCapMs))
      << m.Errors().toStdString();
  XCloseDisplay(x.display);
  x.display = nullptr;
  x.process.kill();
  EXPECT_TRUE(m.process.waitForFinished(kCapMs));
  EXPECT_EQ(m.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m.process.exitCode(), 0);
  EXPECT_TRUE(m.Errors().contains(QString::fromUtf8("X-сервер"))) << m.Errors().toStdString();
}

TEST(Screensaver, AWindowThatIsNotThereIsRefusedWithAReason) {
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "no Xvfb to run on";
  struct Case {
    const char* what;
    QStringList args;
    const char* variable;  // XSCREENSAVER_WINDOW, when set
  };
  const Case cases[] = {
      {"no such window", {"--window-id", "0x1fffff0"}, nullptr},
      {"not a number", {"--window-id", "12ab"}, nullptr},
      {"no number", {"--window-id"}, nullptr},
      {"a bad variable", {"--root"}, "окно"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Module m;
    QProcessEnvironment env = Module::Environment(x.name);
    if (c.variable) env.insert("XSCREENSAVER_WINDOW", QString::fromUtf8(c.variable));
    m.Start(c.args, env);
    ASSERT_TRUE(m.process.waitForFinished(kCapMs));
    EXPECT_EQ(m.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m.process.exitCode(), 2);
    EXPECT_TRUE(m.Errors().contains(QString::fromUtf8("окн"), Qt::CaseInsensitive)) << m.Errors().toStdString();
  }
}

// The process running `program`'s file, or 0.
pid_t ProcessOf(const QString& program) {
  std::error_code e;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", e)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    // A process that has ended has no program file any more, waited for or not.
    if (fs::read_symlink(entry.path() / "exe", gone) == program.toStdString()) {
      return static_cast<pid_t>(std::stol(pid));
    }
  }
  return 0;
}

// The daemon as its user would set it up: one module, ours, chosen at once, nothing faded
// and nothing locked.
TEST(Screensaver, TheDaemonStartsTheProgramOnItsWindowAndEndsIt) {
  const QString daemon = QStandardPaths::findExecutable("xscreensaver");
  const QString command = QStandardPaths::findExecutable("xscreensaver-command");
  if (daemon.isEmpty() || command.isEmpty()) GTEST_SKIP() << "xscreensaver is not installed";
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "no Xvfb to run on";
  Module m;
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  {
    std::ofstream settings(home.filePath(".xscreensaver").toStdString());
    settings << "mode: one\nselected: 0\ntimeout: 1:00:00\ncycle: 0:00:00\nlock: False\n"
                "splash: False\nfade: False\nunfade: False\ndpmsEnabled: False\n"
                "grabDesktopImages: False\nchooseRandomImages: False\n"
                "programs: \"Tessora\" "
             << m.program.toStdString() << " --root \\n\n";
  }
  QProcessEnvironment env = Module::Environment(x.name);
  env.insert("HOME", home.path());
  env.insert("XDG_RUNTIME_DIR", home.path());
  QProcess saver;
  saver.setProcessEnvironment(env);
  saver.setProcessChannelMode(QProcess::MergedChannels);
  // The daemon starts no module as root: there it runs as nobody, in a home of nobody's.
  if (::geteuid() == 0) {
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty()) GTEST_SKIP() << "running as root, and no setpriv to be another user";
    for (const QString& path : {home.path(), m.dir.path()}) {
      ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0755), 0);
    }
    ASSERT_EQ(::chown(home.path().toLocal8Bit().constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(home.path().toLocal8Bit().constData(), 0700), 0);
    saver.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", daemon, "-no-splash"});
  } else {
    saver.start(daemon, {"-no-splash"});
  }
  ASSERT_TRUE(saver.waitForStarted(kCapMs));
  auto tell = [&](const QString& what) {
    QProcess c;
    c.setProcessEnvironment(env);
    c.start(command, {what});
    return c.waitForFinished(kCapMs) && c.exitStatus() == QProcess::NormalExit && c.exitCode() == 0;
  };
  // It answers once it is up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tell("-time"); }, kCapMs))
      << saver.readAll().toStdString();

  ASSERT_TRUE(tell("-activate"));
  pid_t pid = 0;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (pid = ProcessOf(m.program)) != 0; }, kCapMs))
      << saver.readAll().toStdString();
  // Whatever the daemon covers the screen with, the pattern is on the screen.
  EXPECT_TRUE(QTest::qWaitFor([&] { return x.ShowsAPattern(DefaultRootWindow(x.display)); }, kCapMs))
      << saver.readAll().toStdString();

  ASSERT_TRUE(tell("-deactivate"));
  QElapsedTimer t;
  t.start();
  if (!QTest::qWaitFor([&] { return ProcessOf(m.program) == 0; }, kEndMs)) {
    const bool ended = QTest::qWaitFor([&] { return ProcessOf(m.program) == 0; }, kCapMs);
    ADD_FAILURE() << "the program still ran a second after the daemon let go; "
                  << (ended ? "it ended after " + std::to_string(t.elapsed()) + " ms"
                            : std::string("it did not end"))
                  << "\n" << saver.readAll().toStdString();
  }

  tell("-exit");
  if (!saver.waitForFinished(kCapMs)) {
    saver.kill();
    saver.waitForFinished(kCapMs);
  }
  // The daemon passes on what its modules say: nothing of ours, no sanitizer's finding.
  const QString said = QString::fromLocal8Bit(saver.readAll());
  EXPECT_FALSE(said.contains("TESS0707") || said.contains("Sanitizer") ||
               said.contains("runtime error"))
      << said.toStdString();
  if (const pid_t left = ProcessOf(m.program)) ::kill(left, SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
