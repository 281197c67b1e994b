#include "platform/qt/screen_awake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>

#if defined(TESS_HAVE_XSS) && QT_CONFIG(xcb)
#define TESS_X_SCREENSAVER 1
// Last: Xlib's macros (None, Bool, Status...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace tess::platform {

namespace {

const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
// The service's documented path first; older KDE and some lighter desktops serve only the
// short one.
const char* const kScreenSaverPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
constexpr unsigned kPortalIdle = 8;  // the portal's flag for "do not go idle"
// Long enough for a service the bus first has to start; nothing waits for it meanwhile.
constexpr int kTimeoutMs = 5000;

}  // namespace

struct ScreenAwake::Request {
  explicit Request(QDBusConnection connection) : bus(std::move(connection)) {}

  QDBusConnection bus;
  bool released = false;
  std::optional<unsigned> cookie;
  QString cookiePath;
  QString portalHandle;

  void UnInhibit() {
    if (!cookie) return;
    auto m = QDBusMessage::createMethodCall(kScreenSaver, cookiePath, kScreenSaver,
                                            QStringLiteral("UnInhibit"));
    m << *cookie;
    bus.send(m);
    cookie.reset();
  }
  void ClosePortal() {
    if (portalHandle.isEmpty()) return;
    bus.send(QDBusMessage::createMethodCall(kPortal, portalHandle,
                                            QStringLiteral("org.freedesktop.portal.Request"),
                                            QStringLiteral("Close")));
    portalHandle.clear();
  }
};

namespace {

using Request = ScreenAwake::Request;

// Sends `call` and hands its answer to `answered` on the user-interface thread. The watcher
// belongs to the application, not to the keeper, so an answer that comes after the keeper
// is gone still reaches the request and is withdrawn there.
void Ask(const std::shared_ptr<Request>& request, const QDBusMessage& call,
         std::function<void(Request&, const QDBusMessage&)> answered) {
  auto* watcher = new QDBusPendingCallWatcher(request->bus.asyncCall(call, kTimeoutMs),
                                              QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [request, answered = std::move(answered)](QDBusPendingCallWatcher* w) {
                     answered(*request, w->reply());
                     w->deleteLater();
                   });
}

void InhibitScreenSaver(const std::shared_ptr<Request>& request, const QString& application,
                        const QString& reason, size_t pathIndex) {
  const QString path = QString::fromLatin1(kScreenSaverPaths[pathIndex]);
  auto call =
      QDBusMessage::createMethodCall(kScreenSaver, path, kScreenSaver, QStringLiteral("Inhibit"));
  call << application << reason;
  Ask(request, call,
      [request, application, reason, path, pathIndex](Request& r, const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
          // No such object there, or no service at all: the other path, then nothing. A service
          // that is missing answers at once, so trying again costs nothing; one that did not
          // answer in time is not asked twice.
          const bool timedOut =
              reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply");
          if (!timedOut && !r.released && pathIndex + 1 < std::size(kScreenSaverPaths)) {
            InhibitScreenSaver(request, application, reason, pathIndex + 1);
          }
          return;
        }
        r.cookie = reply.arguments().front().toUInt();
        r.cookiePath = path;
        if (r.released) r.UnInhibit();  // released before the answer came
      });
}

void InhibitPortal(const std::shared_ptr<Request>& request, const QString& reason) {
  auto call = QDBusMessage::createMethodCall(kPortal, kPortalPath,
                                             QStringLiteral("org.freedesktop.portal.Inhibit"),
                                             QStringLiteral("Inhibit"));
  // No parent window: the portal would only place a dialog over it, and this asks none.
  call << QString() << kPortalIdle << QVariantMap{{QStringLiteral("reason"), reason}};
  Ask(request, call, [](Request& r, const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return;
    r.portalHandle = qvariant_cast<QDBusObjectPath>(reply.arguments().front()).path();
    if (r.released) r.ClosePortal();
  });
}

#ifdef TESS_X_SCREENSAVER
// The display of an X11 session with the screensaver extension, else null.
Display* XDisplay() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  int event = 0, error = 0;
  if (display == nullptr || !XScreenSaverQueryExtension(display, &event, &error)) return nullptr;
  return display;
}
#endif

// Suspends the X server's screensaver (or lifts the suspend); false where there is none.
bool SuspendXScreenSaver([[maybe_unused]] bool suspend) {
#ifdef TESS_X_SCREENSAVER
  Display* display = XDisplay();
  if (display == nullptr) return false;
  XScreenSaverSuspend(display, suspend ? True : False);
  XFlush(display);
  return true;
#else
  return false;
#endif
}

}  // namespace

ScreenAwake::ScreenAwake() = default;

ScreenAwake::~ScreenAwake() {
  Release();
}

void ScreenAwake::Hold(const std::string& reason) {
  if (held_ != nullptr) return;
  held_ = std::make_shared<Request>(QDBusConnection::sessionBus());
  if (held_->bus.isConnected() && QCoreApplication::instance() != nullptr) {
    const QString why = QString::fromStdString(reason);
    InhibitScreenSaver(held_, QCoreApplication::applicationName(), why, 0);
    InhibitPortal(held_, why);
  }
  xSuspended_ = SuspendXScreenSaver(true);
}

void ScreenAwake::Release() {
  if (held_ == nullptr) return;
  held_->released = true;
  held_->UnInhibit();
  held_->ClosePortal();
  held_.reset();  // answers still on the way keep the request
  if (xSuspended_) SuspendXScreenSaver(false);
  xSuspended_ = false;
}

}  // namespace tess::platform
