#include "platform/qt/foreign_window.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#ifdef TESS_HAVE_X11
// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef TESS_HAVE_XSHM
#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/extensions/XShm.h>
#endif
#endif

namespace tess::platform::qt {

#ifndef TESS_HAVE_X11

struct ForeignShowSurfaces::X {};

std::unique_ptr<ForeignShowSurfaces> ForeignShowSurfaces::Connect(std::optional<uint64_t>,
                                                                  std::string& error) {
  error = "Программа собрана без поддержки X11: показ в чужом окне невозможен.";
  return nullptr;
}

ForeignShowSurfaces::ForeignShowSurfaces(std::unique_ptr<X> x) : x_(std::move(x)) {}
ForeignShowSurfaces::~ForeignShowSurfaces() = default;
std::vector<Monitor> ForeignShowSurfaces::Monitors() const { return {}; }
std::vector<std::unique_ptr<ShowSurface>> ForeignShowSurfaces::Open(const std::vector<int>&) {
  return {};
}

#else

namespace {

std::string Hex(uint64_t id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
  return text;
}

// Errors of requests to a window that has just gone (a frame sent before its end was
// read) are expected and harmless: they are dropped on our connection, and those of any
// other go on to whoever handled them before.
Display* ourDisplay = nullptr;
XErrorHandler earlierHandler = nullptr;
int lastError = 0;  // the code of the last error on our connection

int DropErrors(Display* display, XErrorEvent* e) {
  if (display == ourDisplay) {
    lastError = e->error_code;
    return 0;
  }
  return earlierHandler ? earlierHandler(display, e) : 0;
}

// The connection broke: Xlib's own handler would end the program there and then, in the
// middle of whatever it was doing; ours returns, and the exit handler of the display
// (ConnectionLost) lets the program end in its own time.
XIOErrorHandler earlierIOHandler = nullptr;

int ConnectionBroke(Display* display) {
  if (display == ourDisplay) return 0;
  return earlierIOHandler ? earlierIOHandler(display) : 0;
}

class ForeignSurface;

}  // namespace

struct ForeignShowSurfaces::X {
  ForeignShowSurfaces* owner = nullptr;
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  int width = 0, height = 0;
  bool gone = false;  // the window was destroyed or the connection ended
  bool told = false;  // onGone was told
  ForeignSurface* surface = nullptr;
  std::unique_ptr<QSocketNotifier> notifier;
  QObject context;  // ends the posted calls with us
  QTimer clock;
  QElapsedTimer since;
  int64_t period = 1'000'000 / 60;
  int64_t due = 0;
  // The last frame as given, and the window's pixels made of it where its size differs.
  Image frame;
  std::vector<uint32_t> scaled;
#ifdef TESS_HAVE_XSHM
  // The window's pixels in memory shared with the server (MIT-SHM), where it is on this
  // machine: a frame is then one copy in memory instead of a window of pixels through the
  // socket, which at the frame rate a large monitor could not keep up with.
  bool shmRefused = false;
  XShmSegmentInfo shm{};
  XImage* shmImage = nullptr;
  bool Shared(int w, int h);
  void DropShared();
#endif

  ~X() {
    notifier.reset();
    clock.stop();
    if (!display) return;
#ifdef TESS_HAVE_XSHM
    DropShared();
#endif
    if (gc) XFreeGC(display, gc);
    XCloseDisplay(display);
    if (ourDisplay == display) {
      XSetErrorHandler(earlierHandler);
      XSetIOErrorHandler(earlierIOHandler);
      ourDisplay = nullptr;
    }
  }

  void Events();
  void Resized(int w, int h);
  void Gone();
  void Put();
  void StartClock();
  void Tick();
};

namespace {

class ForeignSurface : public ShowSurface {
 public:
  ForeignSurface(ForeignShowSurfaces::X& x, Monitor monitor) : x_(&x), monitor_(std::move(monitor)) {
    x.surface = this;
  }
  ~ForeignSurface() override {
    if (!x_) return;
    x_->surface = nullptr;
    x_->StartClock();
  }

  const Monitor& monitor() const override { return monitor_; }
  bool open() const override { return x_ && !x_->gone; }
  int width() const override { return open() ? x_->width : 0; }
  int height() const override { return open() ? x_->height : 0; }
  void Present(const Image& frame) override {
    if (!open() || frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < static_cast<size_t>(frame.width) * frame.height) {
      return;
    }
    const size_t count = static_cast<size_t>(frame.width) * frame.height;
    // A picture held without cycling comes again every frame: sent once is enough, and
    // saves the display a full window of pixels at the frame rate.
    Image& last = x_->frame;
    if (last.width == frame.width && last.height == frame.height && last.pixels.size() == count &&
        std::memcmp(last.pixels.data(), frame.pixels.data(), count * sizeof(uint32_t)) == 0) {
      return;
    }
    last.width = frame.width;
    last.height = frame.height;
    last.pixels.assign(frame.pixels.begin(), frame.pixels.begin() + static_cast<ptrdiff_t>(count));
    x_->Put();
  }
  // Nothing asks for names here: the show takes no keys in another program's window.
  void ShowText(const std::string&, double) override {}

  void Orphan() { x_ = nullptr; }

 private:
  ForeignShowSurfaces::X* x_;
  Monitor monitor_;
};

// The connection broke: Xlib asks what to do instead of ending the program.
void ConnectionLost(Display*, void* data) {
  auto* x = static_cast<ForeignShowSurfaces::X*>(data);
  if (x->gone) return;
  std::fprintf(stderr, "Соединение с X-сервером прервано: показ окончен.\n");
  x->gone = true;
  // Told from the event loop: this runs inside a call to Xlib.
  QTimer::singleShot(0, &x->context, [x] { x->Gone(); });
}

}  // namespace

void ForeignShowSurfaces::X::Events() {
  // Xlib may have read events while waiting for a reply: the queue is emptied, not only
  // what the socket holds.
  while (!gone && XPending(display) > 0) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.xany.window != window) continue;
    switch (e.type) {
      case ConfigureNotify:
        Resized(e.xconfigure.width, e.xconfigure.height);
        break;
      case DestroyNotify:
        gone = true;
        Gone();
        return;
      case Expose:
        if (e.xexpose.count == 0) Put();
        break;
      default:
        break;
    }
  }
  if (gone) Gone();
}

void ForeignShowSurfaces::X::Resized(int w, int h) {
  if (w == width && h == height) return;
  width = w;
  height = h;
  Put();
  if (surface && surface->onResize) {
    const auto handler = surface->onResize;
    handler(w, h);
  }
}

void ForeignShowSurfaces::X::Gone() {
  if (told) return;
  told = true;
  clock.stop();
  notifier.reset();
  if (owner->onMonitorsChanged) {
    const auto handler = owner->onMonitorsChanged;
    handler();
  }
  if (owner->onGone) {
    const auto handler = owner->onGone;
    handler();
  }
}

void ForeignShowSurfaces::X::Put() {
  if (gone || !surface || frame.pixels.empty() || width <= 0 || height <= 0) return;
  const uint32_t* pixels = frame.pixels.data();
  // A frame of another size (the window was just resized) is stretched over the window,
  // pixels kept sharp, until one of the new size comes.
  if (frame.width != width || frame.height != height) {
    scaled.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      const uint32_t* from =
          frame.pixels.data() +
          static_cast<size_t>(static_cast<int64_t>(y) * frame.height / height) * frame.width;
      uint32_t* to = scaled.data() + static_cast<size_t>(y) * width;
      for (int x = 0; x < width; ++x) to[x] = from[static_cast<int64_t>(x) * frame.width / width];
    }
    pixels = scaled.data();
  }
#ifdef TESS_HAVE_XSHM
  if (Shared(width, height)) {
    const size_t row = static_cast<size_t>(width) * sizeof(uint32_t);
    for (int y = 0; y < height; ++y) {
      std::memcpy(shmImage->data + static_cast<size_t>(y) * shmImage->bytes_per_line,
                  pixels + static_cast<size_t>(y) * width, row);
    }
    XShmPutImage(display, window, gc, shmImage, 0, 0, 0, 0, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), False);
    // Waited for: the server has taken the pixels before the next frame overwrites them.
    XSync(display, False);
    return;
  }
#endif
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!image) return;
  const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                      image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                      image->byte_order == LSBFirst && image->bytes_per_line == width * 4;
  std::vector<char> converted;
  if (direct) {
    // The usual true-colour visual holds 0xRRGGBB in 32 bits: the frame is sent as it is.
    image->data = reinterpret_cast<char*>(const_cast<uint32_t*>(pixels));
  } else {
    converted.resize(static_cast<size_t>(image->bytes_per_line) * height);
    image->data = converted.data();
    auto place = [](uint32_t colour, unsigned long mask) -> unsigned long {
      if (mask == 0) return 0;
      int shift = 0;
      while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
      }
      int bits = 0;
      while (mask & 1) {
        mask >>= 1;
        ++bits;
      }
      return (static_cast<unsigned long>(colour) >> (8 - std::min(bits, 8))) << shift;
    };
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t c = pixels[static_cast<size_t>(y) * width + x];
        XPutPixel(image, x, y,
                  place((c >> 16) & 0xFF, image->red_mask) | place((c >> 8) & 0xFF, image->green_mask) |
                      place(c & 0xFF, image->blue_mask));
      }
    }
  }
  XPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  image->data = nullptr;  // not the image's to free
  XDestroyImage(image);
  XFlush(display);
}

#ifdef TESS_HAVE_XSHM
bool ForeignShowSurfaces::X::Shared(int w, int h) {
  if (shmRefused) return false;
  if (shmImage && shmImage->width == w && shmImage->height == h) return true;
  DropShared();
  if (!XShmQueryExtension(display)) {
    shmRefused = true;
    return false;
  }
  shmImage = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm,
                             static_cast<unsigned>(w), static_cast<unsigned>(h));
  // Only the usual true-colour layout, 0xRRGGBB in 32 bits, is filled by a plain copy.
  if (!shmImage || shmImage->bits_per_pixel != 32 || shmImage->red_mask != 0xFF0000 ||
      shmImage->green_mask != 0xFF00 || shmImage->blue_mask != 0xFF ||
      shmImage->byte_order != LSBFirst) {
    if (shmImage) XDestroyImage(shmImage);
    shmImage = nullptr;
    shmRefused = true;
    return false;
  }
  shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(shmImage->bytes_per_line) * h, IPC_CREAT | 0600);
  void* at = shm.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(shm.shmid, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    if (shm.shmid >= 0) shmctl(shm.shmid, IPC_RMID, nullptr);
    XDestroyImage(shmImage);
    shmImage = nullptr;
    shmRefused = true;
    return false;
  }
  shm.shmaddr = shmImage->data = static_cast<char*>(at);
  shm.readOnly = True;
  lastError = 0;
  XShmAttach(display, &shm);
  XSync(display, False);
  // Gone from the system once both sides let go, however the program ends.
  shmctl(shm.shmid, IPC_RMID, nullptr);
  if (lastError != 0 || gone) {
    // A server on another machine cannot see our memory: the socket it is.
    shmImage->data = nullptr;
    XDestroyImage(shmImage);
    shmImage = nullptr;
    shmdt(shm.shmaddr);
    shm = XShmSegmentInfo{};
    shmRefused = true;
    return false;
  }
  return true;
}

void ForeignShowSurfaces::X::DropShared() {
  if (!shmImage) return;
  if (!gone) {
    XShmDetach(display, &shm);
    XSync(display, False);
  }
  shmImage->data = nullptr;  // the shared memory, not the image's to free
  XDestroyImage(shmImage);
  shmImage = nullptr;
  shmdt(shm.shmaddr);
  shm = XShmSegmentInfo{};
}
#endif

void ForeignShowSurfaces::X::StartClock() {
  if (gone || !surface) {
    clock.stop();
    return;
  }
  if (clock.isActive()) return;
  due = since.nsecsElapsed() / 1000;
  clock.start(0);
}

void ForeignShowSurfaces::X::Tick() {
  // Sending a frame may have read events off the socket into Xlib's queue, where the
  // socket's notifier never sees them: the queue is looked at on every tick.
  Events();
  if (gone) return;
  const int64_t now = since.nsecsElapsed() / 1000;
  // As the show's own windows tick: the rate kept on average, a pause not caught up.
  due += period;
  if (due <= now) due = now + period;
  clock.start(static_cast<int>((due - now + 999) / 1000));
  if (owner->onFrame) {
    const auto handler = owner->onFrame;
    handler(now);
  }
}

std::unique_ptr<ForeignShowSurfaces> ForeignShowSurfaces::Connect(std::optional<uint64_t> window,
                                                                  std::string& error) {
  auto x = std::make_unique<X>();
  x->display = XOpenDisplay(nullptr);
  if (!x->display) {
    const char* name = std::getenv("DISPLAY");
    error = std::string("Не удаётся подключиться к X-серверу") +
            (name && *name ? std::string(" ") + name : std::string(": переменная DISPLAY не задана")) +
            ".";
    return nullptr;
  }
  if (!ourDisplay) {
    ourDisplay = x->display;
    earlierHandler = XSetErrorHandler(DropErrors);
    earlierIOHandler = XSetIOErrorHandler(ConnectionBroke);
  }
  x->window = window ? static_cast<Window>(*window) : DefaultRootWindow(x->display);
  XWindowAttributes a;
  if (!XGetWindowAttributes(x->display, x->window, &a)) {
    error = "Окна " + Hex(x->window) + " нет на экране " + DisplayString(x->display) +
            ": показывать не в чем.";
    return nullptr;
  }
  if (a.c_class == InputOnly) {
    error = "Окно " + Hex(x->window) + " не принимает изображение: показывать не в чем.";
    return nullptr;
  }
  x->visual = a.visual;
  x->depth = a.depth;
  x->width = a.width;
  x->height = a.height;
  // Its size and its end, nothing else: the keys and the pointer stay with its owner.
  XSelectInput(x->display, x->window, StructureNotifyMask | ExposureMask);
  x->gc = XCreateGC(x->display, x->window, 0, nullptr);
  XSetIOErrorExitHandler(x->display, ConnectionLost, x.get());
  // The window may have changed or gone before it was watched.
  if (!XGetWindowAttributes(x->display, x->window, &a)) {
    error = "Окно " + Hex(x->window) + " закрылось: показывать не в чем.";
    return nullptr;
  }
  x->width = a.width;
  x->height = a.height;
  XFlush(x->display);
  return std::unique_ptr<ForeignShowSurfaces>(new ForeignShowSurfaces(std::move(x)));
}

ForeignShowSurfaces::ForeignShowSurfaces(std::unique_ptr<X> connection)
    : x_(std::move(connection)) {
  X& x = *x_;
  x.owner = this;
  x.clock.setTimerType(Qt::PreciseTimer);
  x.clock.setSingleShot(true);
  QObject::connect(&x.clock, &QTimer::timeout, &x.context, [&x] { x.Tick(); });
  x.notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(x.display), QSocketNotifier::Read);
  QObject::connect(x.notifier.get(), &QSocketNotifier::activated, &x.context, [&x] { x.Events(); });
  x.since.start();
  // What came while connecting.
  QTimer::singleShot(0, &x.context, [&x] { x.Events(); });
}

ForeignShowSurfaces::~ForeignShowSurfaces() {
  if (x_->surface) x_->surface->Orphan();
  x_->surface = nullptr;
}

std::vector<Monitor> ForeignShowSurfaces::Monitors() const {
  if (x_->gone) return {};
  return {Monitor{0, Hex(x_->window), 0, 0, x_->width, x_->height, 1}};
}

std::vector<std::unique_ptr<ShowSurface>> ForeignShowSurfaces::Open(const std::vector<int>& monitors) {
  std::vector<std::unique_ptr<ShowSurface>> out;
  if (x_->gone || x_->surface ||
      std::find(monitors.begin(), monitors.end(), 0) == monitors.end()) {
    return out;
  }
  const std::vector<Monitor> all = Monitors();
  out.push_back(std::make_unique<ForeignSurface>(*x_, all.front()));
  x_->StartClock();
  return out;
}

#endif

}  // namespace tess::platform::qt
