// The X server's own screensaver, on an X server of the test's own (Xvfb) with a timeout of
// a second: a holder keeps it off well past the timeout, and once the holder lets go, or is
// killed, which ends the suspend with the holder's connection, the server's saver comes on.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

constexpr int kCapMs = 20000;

// Reads the process's output until a line holds `text`.
bool WaitForLine(QProcess& process, const QByteArray& text) {
  QByteArray seen;
  return QTest::qWaitFor(
      [&] {
        seen += process.readAllStandardOutput();
        return seen.contains(text);
      },
      kCapMs);
}

TEST(ScreenAwakeX11, TheXScreensaverStaysOffWhileHeldAndComesBackOnceReleasedOrKilled) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  QProcess server;
  // It prints its display number once it takes clients.
  server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
  ASSERT_TRUE(server.waitForStarted(kCapMs));
  QByteArray number;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        number += server.readAllStandardOutput();
        return number.contains('\n');
      },
      kCapMs));
  const QByteArray name = ":" + number.trimmed();
  Display* display = XOpenDisplay(name.constData());
  ASSERT_NE(display, nullptr);
  int event = 0, error = 0;
  ASSERT_TRUE(XScreenSaverQueryExtension(display, &event, &error));
  XSetScreenSaver(display, 1, 0, DontPreferBlanking, AllowExposures);
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  auto query = [&] {
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
    return *info;
  };
  // The server's saver works here: unheld, it comes on after its second.
  EXPECT_TRUE(QTest::qWaitFor([&] { return query().state == ScreenSaverOn; }, kCapMs));

  // Ended by a release, or killed: either way the saver comes back.
  for (const bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "killed" : "released");
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(name));
    env.insert("QT_QPA_PLATFORM", "xcb");
    holder.setProcessEnvironment(env);
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(TESS_AWAKE_HOLDER, {});
    ASSERT_TRUE(holder.waitForStarted(kCapMs));
    ASSERT_TRUE(WaitForLine(holder, "holding"));
    XResetScreenSaver(display);  // as if the user had moved the mouse
    ASSERT_TRUE(QTest::qWaitFor([&] { return query().idle >= 3000; }, kCapMs));
    EXPECT_EQ(query().state, ScreenSaverOff);

    if (kill) {
      holder.kill();
      ASSERT_TRUE(holder.waitForFinished(kCapMs));
    } else {
      holder.write("release\n");
      ASSERT_TRUE(WaitForLine(holder, "released"));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return query().state == ScreenSaverOn; }, kCapMs));
    if (!kill) {
      holder.kill();
      holder.waitForFinished(kCapMs);
    }
  }

  XFree(info);
  XCloseDisplay(display);
  server.terminate();
  server.waitForFinished(kCapMs);
}

}  // namespace
