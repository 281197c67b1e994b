#include "platform/qt/show_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/qt/qt_support.h"

namespace tess::platform::qt {

namespace {

QSize DevicePixels(QSize logical, qreal ratio) {
  return QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio));
}

// A handler of the show may end the show, and with it the window whose event is being
// handled; the window then goes when the event is over (see QtShowSurface::Close).
template <typename Handler, typename... Args>
void Tell(int& busy, const Handler& handler, Args... args) {
  if (!handler) return;
  const auto h = handler;
  ++busy;
  h(args...);
  --busy;
}

}  // namespace

ShowWindow::ShowWindow(QScreen* screen, std::chrono::milliseconds cursorTimeout)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), screen_(screen) {
  // Every pixel is the frame's: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setWindowTitle(QGuiApplication::applicationDisplayName());
  setScreen(screen);
  setGeometry(screen->geometry());
  // The monitor may change its mode or its scale while the show is on it.
  connect(screen, &QScreen::geometryChanged, this, [this] { FollowScreen(); });
  connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { FollowScreen(); });

  cursorTimer_.setSingleShot(true);
  cursorTimer_.setInterval(cursorTimeout);
  connect(&cursorTimer_, &QTimer::timeout, this, [this] { setCursor(Qt::BlankCursor); });
  textTimer_.setSingleShot(true);
  connect(&textTimer_, &QTimer::timeout, this, [this] {
    text_.clear();
    update();
  });
}

void ShowWindow::Show() {
  showFullScreen();
  cursorTimer_.start();
}

void ShowWindow::FollowScreen() {
  if (screen_ && windowState() & Qt::WindowFullScreen) setGeometry(screen_->geometry());
  ReportSize();
}

void ShowWindow::ReportSize() {
  const QSize now = DeviceSize();
  if (now == reportedSize_) return;
  reportedSize_ = now;
  Tell(busy_, onResize, now);
}

// A new ratio may leave the window's size in layout pixels as it was, and bring no resize.
bool ShowWindow::event(QEvent* e) {
  const bool handled = QWidget::event(e);
  if (e->type() == QEvent::ScreenChangeInternal) ReportSize();
  return handled;
}

QSize ShowWindow::DeviceSize() const {
  return DevicePixels(size(), devicePixelRatioF());
}

namespace {

bool Whole(const Image& f) {
  return f.width > 0 && f.height > 0 &&
         f.pixels.size() >= static_cast<size_t>(f.width) * static_cast<size_t>(f.height);
}

}  // namespace

void ShowWindow::Present(const Image& f) {
  if (!Whole(f)) return;
  // Copied into the memory of the last frame: at 60 frames a second fresh memory for a
  // large monitor each time would cost more than the copy.
  shown_.width = f.width;
  shown_.height = f.height;
  shown_.pixels.assign(f.pixels.begin(),
                       f.pixels.begin() + static_cast<ptrdiff_t>(f.width) * f.height);
  Shown();
}

void ShowWindow::PresentTaking(Image& f) {
  if (!Whole(f)) return;
  std::swap(shown_, f);
  Shown();
}

void ShowWindow::Shown() {
  // The image only points into the pixels, and goes before they change.
  frame_ = QImage(reinterpret_cast<uchar*>(shown_.pixels.data()), shown_.width, shown_.height,
                  static_cast<qsizetype>(shown_.width) * 4, QImage::Format_RGB32);
  // One pixel of the image to one device pixel (see paintEvent).
  frame_.setDevicePixelRatio(devicePixelRatioF());
  fresh_ = true;
  update();
}

void ShowWindow::ShowText(const QString& text, double seconds) {
  textTimer_.stop();
  if (text.isEmpty() || !(seconds > 0)) {
    text_.clear();
  } else {
    text_ = text;
    // Longer than a day is as good as for ever, and keeps the interval in range.
    textTimer_.start(static_cast<int>(std::ceil(std::min(seconds, 86400.0) * 1000)));
  }
  update();
}

void ShowWindow::paintEvent(QPaintEvent*) {
  PaintFrame();
  if (fresh_ && !frame_.isNull()) {
    fresh_ = false;
    if (onFramePainted) onFramePainted();
  }
}

void ShowWindow::PaintFrame() {
  QPainter p(this);
  if (frame_.isNull()) {
    p.fillRect(rect(), Qt::black);
  } else {
    // With the window's ratio, one pixel of the image is one device pixel; a frame of
    // another size (until one of the new size comes) is stretched, pixels kept sharp.
    frame_.setDevicePixelRatio(devicePixelRatioF());
    if (QSize(frame_.width(), frame_.height()) == DeviceSize()) {
      p.drawImage(QPointF(0, 0), frame_);
    } else {
      p.drawImage(QRectF(rect()), frame_);
    }
  }
  if (text_.isEmpty()) return;

  // White on a dark veil in the bottom-left corner, sized for the monitor, so that it can
  // be read over any picture and covers little of it.
  QFont font = this->font();
  font.setPixelSize(std::max(12, height() / 40));
  p.setFont(font);
  const int margin = font.pixelSize();
  const QRect room = rect().adjusted(2 * margin, 2 * margin, -2 * margin, -2 * margin);
  const QRect box = p.boundingRect(room, Qt::AlignLeft | Qt::AlignBottom, text_);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath veil;
  veil.addRoundedRect(QRectF(box.adjusted(-margin / 2, -margin / 2, margin / 2, margin / 2)),
                      margin / 3.0, margin / 3.0);
  p.fillPath(veil, QColor(0, 0, 0, 160));
  p.setPen(Qt::white);
  p.drawText(room, Qt::AlignLeft | Qt::AlignBottom, text_);
}

void ShowWindow::keyPressEvent(QKeyEvent* e) {
  // Shift, Ctrl and Alt come with the key they are held for; on their own they are no
  // key of the show.
  const int k = e->key();
  const bool modifier = k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt ||
                        k == Qt::Key_Meta || k == Qt::Key_AltGr;
  const int code = modifier ? 0 : WindowsKeyCode(*e);
  if (code == 0) {
    QWidget::keyPressEvent(e);
    return;
  }
  Tell(busy_, onKey, code, ToModifiers(e->modifiers()));
}

// Tab is a key of the show like any other, not a move of the focus.
bool ShowWindow::focusNextPrevChild(bool) {
  return false;
}

void ShowWindow::mouseMoveEvent(QMouseEvent* e) {
  // Only a move shows the pointer: a window appearing under a resting pointer is told of
  // the pointer too.
  const QPoint at = e->globalPosition().toPoint();
  if (at == lastPointer_) return;
  lastPointer_ = at;
  unsetCursor();
  cursorTimer_.start();
}

void ShowWindow::closeEvent(QCloseEvent* e) {
  // The show decides whether closing one window ends it; without one to ask the window
  // simply closes.
  if (!onCloseRequest) {
    QWidget::closeEvent(e);
    return;
  }
  e->ignore();
  Tell(busy_, onCloseRequest);
}

void ShowWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  ReportSize();
}

// A surface.

QtShowSurface::QtShowSurface(QtShowSurfaces& owner, QScreen* screen, Monitor monitor,
                             std::chrono::milliseconds cursorTimeout)
    : owner_(&owner),
      screen_(screen),
      monitor_(std::move(monitor)),
      window_(std::make_unique<ShowWindow>(screen, cursorTimeout)) {
  ShowWindow& w = *window_;
  // Through copies: the handler may end the show and with it this surface.
  w.onKey = [this](int code, int modifiers) {
    if (const auto h = onKey) h(code, modifiers);
  };
  w.onCloseRequest = [this] {
    if (const auto h = onCloseRequest) h();
  };
  w.onResize = [this](QSize size) {
    if (const auto h = onResize) h(size.width(), size.height());
  };
  w.Show();
}

QtShowSurface::~QtShowSurface() {
  Close();
  if (owner_) owner_->Gone(this);
}

void QtShowSurface::Close() {
  screen_ = nullptr;
  if (!window_) return;
  window_->hide();
  window_->onKey = nullptr;
  window_->onCloseRequest = nullptr;
  window_->onResize = nullptr;
  // Closed from one of its own events (Esc ends the show), the window must outlive the
  // event; it goes with the next turn of the event loop.
  if (window_->busy()) {
    window_.release()->deleteLater();
  } else {
    window_.reset();
  }
}

int QtShowSurface::width() const {
  return window_ ? window_->DeviceSize().width() : 0;
}

int QtShowSurface::height() const {
  return window_ ? window_->DeviceSize().height() : 0;
}

void QtShowSurface::Present(const Image& frame) {
  if (window_) window_->Present(frame);
}

void QtShowSurface::PresentTaking(Image& frame) {
  if (window_) window_->PresentTaking(frame);
}

void QtShowSurface::ShowText(const std::string& text, double seconds) {
  if (window_) window_->ShowText(ToQString(text), seconds);
}

// The surfaces.

QtShowSurfaces::QtShowSurfaces(std::chrono::milliseconds cursorTimeout)
    : cursorTimeout_(cursorTimeout) {
  clock_.setTimerType(Qt::PreciseTimer);
  clock_.setSingleShot(true);
  QObject::connect(&clock_, &QTimer::timeout, &context_, [this] { Tick(); });
  // Through copies: the show may end on hearing it, and let go of its handlers.
  QObject::connect(qApp, &QGuiApplication::screenAdded, &context_, [this](QScreen*) {
    if (const auto h = onMonitorsChanged) h();
  });
  // Told before Qt moves the windows of the screen to another one, so that the show's
  // window goes with its screen instead.
  QObject::connect(qApp, &QGuiApplication::screenRemoved, &context_,
                   [this](QScreen* s) { ScreenRemoved(s); });
  since_.start();
}

QtShowSurfaces::~QtShowSurfaces() {
  for (QtShowSurface* s : surfaces_) {
    s->Close();
    s->Orphan();
  }
}

std::vector<Monitor> QtShowSurfaces::Monitors() const {
  std::vector<Monitor> out;
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size(); ++i) {
    const QScreen* s = screens[i];
    const QRect g = s->geometry();
    const QSize device = DevicePixels(g.size(), s->devicePixelRatio());
    out.push_back(Monitor{i, s->name().toStdString(), g.x(), g.y(), device.width(), device.height(),
                          s->devicePixelRatio()});
  }
  return out;
}

std::vector<std::unique_ptr<ShowSurface>> QtShowSurfaces::Open(const std::vector<int>& monitors) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  const std::vector<Monitor> all = Monitors();
  std::vector<std::unique_ptr<ShowSurface>> out;
  for (const int i : monitors) {
    if (i < 0 || i >= screens.size()) continue;
    auto s = std::make_unique<QtShowSurface>(*this, screens[i], all[i], cursorTimeout_);
    surfaces_.push_back(s.get());
    out.push_back(std::move(s));
  }
  if (out.empty()) return out;
  // The keys go to the first window; every window reports those it gets.
  auto* first = static_cast<QtShowSurface*>(out.front().get());
  first->window()->activateWindow();
  StartClock();
  return out;
}

void QtShowSurfaces::Gone(QtShowSurface* s) {
  surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), s), surfaces_.end());
  StartClock();
}

void QtShowSurfaces::ScreenRemoved(QScreen* screen) {
  for (QtShowSurface* s : surfaces_) {
    if (s->screen() == screen) s->Close();
  }
  StartClock();
  if (const auto h = onMonitorsChanged) h();
}

void QtShowSurfaces::StartClock() {
  // At the rate of the fastest monitor shown on: the slower ones simply show every frame
  // they can.
  bool showing = false;
  qreal rate = 0;
  for (const QtShowSurface* s : surfaces_) {
    if (!s->open()) continue;
    showing = true;
    rate = std::max(rate, s->screen()->refreshRate());
  }
  if (!showing) {
    clock_.stop();
    return;
  }
  if (!(rate >= 20 && rate <= 1000)) rate = 60;  // a screen that does not say
  period_ = static_cast<int64_t>(std::llround(1e6 / rate));
  if (clock_.isActive()) return;
  due_ = since_.nsecsElapsed() / 1000;
  clock_.start(0);
}

void QtShowSurfaces::Tick() {
  const int64_t now = since_.nsecsElapsed() / 1000;
  // The ticks keep to the display's rate on average, whole milliseconds or not; after a
  // pause they pick up the rate again instead of catching up.
  due_ += period_;
  if (due_ <= now) due_ = now + period_;
  clock_.start(static_cast<int>((due_ - now + 999) / 1000));
  if (onFrame) {
    const auto handler = onFrame;
    handler(now);
  }
}

}  // namespace tess::platform::qt
