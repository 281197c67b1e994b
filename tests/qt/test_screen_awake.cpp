// Keeping the screen awake against a stand-in desktop on the tests' own bus: a screensaver
// service that hands out cookies and a portal that hands out request handles, both
// recording what they are asked and by whom, and dropping what a connection holds when it
// ends, as the real services do.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTest>
#include <QVariantMap>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/qt/screen_awake.h"
#include "tests/qt/private_bus.h"

namespace tess::platform {
namespace {

const QString kScreenSaver = "org.freedesktop.ScreenSaver";
const QString kPortal = "org.freedesktop.portal.Desktop";
const QString kPortalPath = "/org/freedesktop/portal/desktop";
constexpr int kCapMs = 20000;

struct Call {
  QString member, path, sender;
  QVariantList args;
  QVariantList answer;
};

class FakeDesktop {
 public:
  // What the desktop offers: the screensaver at these paths, and the portal or not.
  FakeDesktop(const QStringList& screenSaverPaths, bool portal) {
    static int count = 0;
    name_ = QString("fake-desktop-%1").arg(++count);
    bus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromStdString(testing::privateBusAddress), name_));
    for (const QString& path : screenSaverPaths) Serve(path, QDBusConnection::SingleNode);
    if (!screenSaverPaths.isEmpty()) {
      EXPECT_TRUE(bus_->registerService(kScreenSaver));
    }
    if (portal) {
      Serve(kPortalPath, QDBusConnection::SubPath);  // with the requests beneath it
      EXPECT_TRUE(bus_->registerService(kPortal));
    }
  }
  ~FakeDesktop() {
    watchers_.clear();
    bus_.reset();
    QDBusConnection::disconnectFromBus(name_);
  }

  std::vector<Call> Calls(const QString& member) const {
    std::lock_guard lock(mutex_);
    std::vector<Call> out;
    for (const Call& c : calls_) {
      if (c.member == member) out.push_back(c);
    }
    return out;
  }
  // Cookies and portal requests not withdrawn yet.
  size_t Held() const {
    std::lock_guard lock(mutex_);
    return cookies_.size() + requests_.size();
  }
  bool WaitFor(const QString& member, size_t n = 1) const {
    return QTest::qWaitFor([&] { return Calls(member).size() >= n; }, kCapMs);
  }
  bool WaitUntilNothingHeld() const {
    return QTest::qWaitFor([&] { return Held() == 0; }, kCapMs);
  }
  // Lets the keeper take the answers sent so far: one connection's messages arrive in
  // order, so once a call to this desktop has come back, its earlier answers have too.
  void Settle() const {
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        bus_->baseService(), "/", "org.freedesktop.DBus.Peer", "Ping"));
    QCoreApplication::processEvents();
  }

 private:
  class Object : public QDBusVirtualObject {
   public:
    explicit Object(FakeDesktop& desktop) : desktop_(desktop) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
      return desktop_.Handle(m, bus);
    }

   private:
    FakeDesktop& desktop_;
  };

  void Serve(const QString& path, QDBusConnection::VirtualObjectRegisterOption option) {
    objects_.push_back(std::make_unique<Object>(*this));
    EXPECT_TRUE(bus_->registerVirtualObject(path, objects_.back().get(), option));
  }

  bool Handle(const QDBusMessage& m, const QDBusConnection& bus) {
    QDBusMessage reply = m.createReply();
    {
      std::lock_guard lock(mutex_);
      if (m.interface() == kScreenSaver && m.member() == "Inhibit") {
        const unsigned cookie = next_++;
        cookies_[cookie] = m.service();
        reply << cookie;
      } else if (m.interface() == kScreenSaver && m.member() == "UnInhibit" &&
                 !m.arguments().isEmpty()) {
        cookies_.erase(m.arguments().front().toUInt());
      } else if (m.interface() == "org.freedesktop.portal.Inhibit" && m.member() == "Inhibit") {
        QString sender = m.service().mid(1);
        sender.replace('.', '_');
        const QString handle = QString("%1/request/%2/t%3").arg(kPortalPath, sender).arg(next_++);
        requests_[handle] = m.service();
        reply << QVariant::fromValue(QDBusObjectPath(handle));
      } else if (m.interface() == "org.freedesktop.portal.Request" && m.member() == "Close") {
        requests_.erase(m.path());
      } else {
        return false;
      }
    }
    bus.send(reply);
    // Recorded once answered, so that a test that has seen the call can count on the answer
    // being on its way.
    const QString sender = m.service();
    {
      std::lock_guard lock(mutex_);
      calls_.push_back({m.member(), m.path(), sender, m.arguments(), reply.arguments()});
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this, sender] { Watch(sender); });
    return true;
  }

  // A screensaver ends what a connection held when the connection ends.
  void Watch(const QString& sender) {
    auto watcher = std::make_unique<QDBusServiceWatcher>(
        sender, *bus_, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(watcher.get(), &QDBusServiceWatcher::serviceUnregistered,
                     [this, sender] { Forget(sender); });
    watchers_.push_back(std::move(watcher));
    // Gone before the watch began: its end has passed already.
    if (!bus_->interface()->isServiceRegistered(sender).value()) Forget(sender);
  }

  void Forget(const QString& sender) {
    std::lock_guard lock(mutex_);
    std::erase_if(cookies_, [&](const auto& held) { return held.second == sender; });
    std::erase_if(requests_, [&](const auto& held) { return held.second == sender; });
  }

  QString name_;
  std::unique_ptr<QDBusConnection> bus_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<std::unique_ptr<QDBusServiceWatcher>> watchers_;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  unsigned next_ = 1001;  // cookies and request tokens
  std::map<unsigned, QString> cookies_;
  std::map<QString, QString> requests_;
};

class ScreenAwakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::privateBusAddress.empty()) GTEST_SKIP() << "dbus-daemon is not installed";
  }
};

const QStringList kBothPaths{"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

TEST_F(ScreenAwakeTest, HoldAsksBothServicesUnderTheProgramsNameAndReleaseWithdrawsTheSame) {
  FakeDesktop desktop(kBothPaths, true);
  ScreenAwake keeper;
  keeper.Hold("Показ узоров");
  ASSERT_TRUE(desktop.WaitFor("Inhibit", 2));

  auto inhibits = desktop.Calls("Inhibit");
  ASSERT_EQ(inhibits.size(), 2u);  // one each: the second path is not asked as well
  if (inhibits[0].path == kPortalPath) std::swap(inhibits[0], inhibits[1]);
  const Call& saver = inhibits[0];
  const Call& portal = inhibits[1];
  EXPECT_EQ(saver.path, "/org/freedesktop/ScreenSaver");
  EXPECT_EQ(saver.args, (QVariantList{"TESS0707", "Показ узоров"}));
  EXPECT_EQ(portal.path, kPortalPath);
  ASSERT_EQ(portal.args.size(), 3);
  EXPECT_EQ(portal.args[0].toString(), "");
  EXPECT_EQ(portal.args[1].toUInt(), 8u);  // idle
  EXPECT_EQ(qdbus_cast<QVariantMap>(portal.args[2]).value("reason").toString(), "Показ узоров");
  EXPECT_EQ(desktop.Held(), 2u);

  desktop.Settle();
  keeper.Release();
  ASSERT_TRUE(desktop.WaitUntilNothingHeld());
  const auto uninhibits = desktop.Calls("UnInhibit");
  ASSERT_EQ(uninhibits.size(), 1u);
  EXPECT_EQ(uninhibits[0].path, "/org/freedesktop/ScreenSaver");
  EXPECT_EQ(uninhibits[0].args, saver.answer);  // the cookie it was given
  const auto closes = desktop.Calls("Close");
  ASSERT_EQ(closes.size(), 1u);
  ASSERT_EQ(portal.answer.size(), 1);
  EXPECT_EQ(closes[0].path, qvariant_cast<QDBusObjectPath>(portal.answer[0]).path());
}

// Where the screensaver serves only the short path, or there is no portal, or no screensaver:
// the keeper asks what is there and withdraws it where it asked.
TEST_F(ScreenAwakeTest, AsksWhatTheDesktopOffersAndWithdrawsItThere) {
  struct Case {
    const char* desktop;
    QStringList paths;
    bool portal;
  };
  const Case cases[] = {
      {"the short path only", {"/ScreenSaver"}, false},
      {"the screensaver alone", {"/org/freedesktop/ScreenSaver"}, false},
      {"the portal alone", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop);
    FakeDesktop desktop(c.paths, c.portal);
    ScreenAwake keeper;
    keeper.Hold("Показ узоров");
    const size_t asked = (c.paths.isEmpty() ? 0 : 1) + (c.portal ? 1 : 0);
    ASSERT_TRUE(desktop.WaitFor("Inhibit", asked));
    // Answered by now or not, the release withdraws what was asked.
    keeper.Release();
    ASSERT_TRUE(desktop.WaitUntilNothingHeld());
    EXPECT_EQ(desktop.Calls("Inhibit").size(), asked);
    for (const Call& u : desktop.Calls("UnInhibit")) EXPECT_EQ(u.path, c.paths.value(0));
  }
}

TEST_F(ScreenAwakeTest, HoldTwiceIsOneHoldAndReleaseWithoutHoldDoesNothing) {
  FakeDesktop desktop(kBothPaths, true);
  ScreenAwake keeper;
  keeper.Release();
  keeper.Hold("Показ узоров");
  keeper.Hold("Показ узоров");
  keeper.Release();
  keeper.Release();
  // Everything from one connection arrives in order: by the withdrawals, any second inhibit
  // would have come.
  ASSERT_TRUE(desktop.WaitFor("UnInhibit"));
  ASSERT_TRUE(desktop.WaitFor("Close"));
  ASSERT_TRUE(desktop.WaitUntilNothingHeld());
  EXPECT_EQ(desktop.Calls("Inhibit").size(), 2u);  // the screensaver's and the portal's

  // Released, it holds again.
  keeper.Hold("Показ узоров");
  ASSERT_TRUE(desktop.WaitFor("Inhibit", 4));
  keeper.Release();
  ASSERT_TRUE(desktop.WaitUntilNothingHeld());
}

// A hold let go of before its answers came, and a keeper gone with its hold, before the
// answers came or after: whatever the answers grant is withdrawn, each exactly once.
TEST_F(ScreenAwakeTest, WhatIsGrantedAfterTheEndIsWithdrawn) {
  FakeDesktop desktop(kBothPaths, true);
  {
    ScreenAwake keeper;
    keeper.Hold("Показ узоров");
    keeper.Release();
  }
  {
    ScreenAwake keeper;
    keeper.Hold("Показ узоров");
  }
  {
    ScreenAwake keeper;
    keeper.Hold("Показ узоров");
    ASSERT_TRUE(desktop.WaitFor("Inhibit", 6));
    desktop.Settle();
  }
  ASSERT_TRUE(desktop.WaitFor("UnInhibit", 3));
  ASSERT_TRUE(desktop.WaitFor("Close", 3));
  ASSERT_TRUE(desktop.WaitUntilNothingHeld());
  EXPECT_EQ(desktop.Calls("Inhibit").size(), 6u);
  EXPECT_EQ(desktop.Calls("UnInhibit").size(), 3u);
  EXPECT_EQ(desktop.Calls("Close").size(), 3u);
}

// A program killed in a show cannot withdraw anything; its inhibits are tied to its bus
// connection, which ends with it.
TEST_F(ScreenAwakeTest, AKilledHoldersInhibitsEndWithIt) {
  FakeDesktop desktop(kBothPaths, true);
  QProcess holder;
  holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  holder.start(TESS_AWAKE_HOLDER, {});
  ASSERT_TRUE(holder.waitForStarted(kCapMs));
  ASSERT_TRUE(desktop.WaitFor("Inhibit", 2));
  for (const Call& c : desktop.Calls("Inhibit"))
    EXPECT_NE(c.sender, QDBusConnection::sessionBus().baseService());
  EXPECT_EQ(desktop.Held(), 2u);
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(kCapMs));
  ASSERT_TRUE(desktop.WaitUntilNothingHeld());
  EXPECT_TRUE(desktop.Calls("UnInhibit").empty());
}

// No bus to ask, or a bus without the services: nothing to inhibit, and the program goes on.
TEST_F(ScreenAwakeTest, NoBusOrNoServiceIsNoError) {
  // The tests' own bus, while no desktop is registered on it, has no services.
  const QString addresses[] = {"unix:path=/nonexistent/bus",
                               QString::fromStdString(testing::privateBusAddress)};
  for (const QString& address : addresses) {
    SCOPED_TRACE(address.toStdString());
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    holder.setProcessEnvironment(env);
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(TESS_AWAKE_HOLDER, {"--release"});
    ASSERT_TRUE(holder.waitForFinished(kCapMs));
    EXPECT_EQ(holder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(holder.exitCode(), 0);
  }
}

}  // namespace
}  // namespace tess::platform
