// The show's windows: one frameless full-screen window per monitor, showing the frames the
// show presents pixel for pixel, and the clock that asks for them at the display's rate.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/show_surface.h"

class QScreen;

namespace tess::platform::qt {

// The window on one screen. It only shows what it is given: the frame, and the text over
// it; every pixel of the frame is painted elsewhere.
class ShowWindow : public QWidget {
 public:
  ShowWindow(QScreen* screen, std::chrono::milliseconds cursorTimeout);

  // Full screen on its screen, the pointer shown until it rests.
  void Show();
  void Present(const Image& frame);
  // Takes the frame's pixels, leaving it those of the last frame.
  void PresentTaking(Image& frame);
  void ShowText(const QString& text, double seconds);
  // The size of the window in device pixels, and that of the frame shown.
  QSize DeviceSize() const;
  QSize FrameSize() const { return frame_.size(); }
  // Inside one of its handlers, which may have ended the show.
  bool busy() const { return busy_ > 0; }

  std::function<void(int code, int modifiers)> onKey;
  std::function<void()> onCloseRequest;
  std::function<void(QSize deviceSize)> onResize;
  // Told at the end of each paint that put a newly presented frame on the screen, so that
  // a benchmark can time the frames as they are shown.
  std::function<void()> onFramePainted;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void PaintFrame();
  void FollowScreen();
  // Tells the show of a new size in device pixels, whether the window or its ratio changed.
  void ReportSize();
  void PointerMoved(QPoint at);

  // The frame's pixels, and an image of them (no copy) for painting.
  void Shown();

  QScreen* screen_;
  Image shown_;
  QImage frame_;
  QString text_;
  QTimer textTimer_;
  QTimer cursorTimer_;
  QPoint lastPointer_{-1, -1};
  QSize reportedSize_;
  bool fresh_ = false;  // frame_ has not been painted yet
  int busy_ = 0;
};

class QtShowSurfaces;

class QtShowSurface : public ShowSurface {
 public:
  QtShowSurface(QtShowSurfaces& owner, QScreen* screen, Monitor monitor,
                std::chrono::milliseconds cursorTimeout);
  ~QtShowSurface() override;

  const Monitor& monitor() const override { return monitor_; }
  bool open() const override { return window_ != nullptr; }
  int width() const override;
  int height() const override;
  void Present(const Image& frame) override;
  void PresentTaking(Image& frame) override;
  void ShowText(const std::string& text, double seconds) override;

  // The window itself, while there is one.
  ShowWindow* window() const { return window_.get(); }
  QScreen* screen() const { return screen_; }
  // Closes the window: its screen has gone, or the surfaces with it.
  void Close();
  void Orphan() { owner_ = nullptr; }

 private:
  QtShowSurfaces* owner_;
  QScreen* screen_;
  Monitor monitor_;
  std::unique_ptr<ShowWindow> window_;
};

class QtShowSurfaces : public ShowSurfaces {
 public:
  // `cursorTimeout`: how long the pointer may rest before it is hidden.
  explicit QtShowSurfaces(std::chrono::milliseconds cursorTimeout = std::chrono::seconds(2));
  ~QtShowSurfaces() override;
  QtShowSurfaces(const QtShowSurfaces&) = delete;
  QtShowSurfaces& operator=(const QtShowSurfaces&) = delete;

  std::vector<Monitor> Monitors() const override;
  std::vector<std::unique_ptr<ShowSurface>> Open(const std::vector<int>& monitors) override;

  // The length of one frame of the clock, in microseconds: that of the fastest screen
  // shown on.
  int64_t FramePeriod() const { return period_; }
  bool ticking() const { return clock_.isActive(); }

 private:
  friend class QtShowSurface;
  void Opened(QtShowSurface* s);
  void Gone(QtShowSurface* s);
  void ScreenRemoved(QScreen* screen);
  void StartClock();
  void Tick();

  std::chrono::milliseconds cursorTimeout_;
  std::vector<QtShowSurface*> surfaces_;  // the open ones and those whose screen went
  QObject context_;                       // ends the connections to the application with us
  QTimer clock_;
  QElapsedTimer since_;
  int64_t period_ = 1'000'000 / 60;
  int64_t due_ = 0;  // when the next tick is due, on the steady clock
};

}  // namespace tess::platform::qt
