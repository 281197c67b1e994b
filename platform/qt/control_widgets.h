// The Qt widgets that show the program's controls. Every control gets one widget (a line
// is drawn by its container instead); the widget is the control's view, follows every
// change of its properties and hands the user's actions to the control's handlers.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPointF>
#include <QRect>
#include <QTimer>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/controls.h"

class QMouseEvent;
class QPainter;

namespace tess::platform::qt {

class ControlWidget;
class RootWidget;

// The display clock of one window: at display rate every control shows what changed in
// it without a notification (the pixels of a picture) or what was only marked (lines).
// Painting never waits for it: a set pixel is a store into memory, and the screen
// catches up at most sixty times a second.
class FrameClock {
 public:
  FrameClock();
  void Add(ControlWidget* w) { widgets_.push_back(w); }
  void Remove(ControlWidget* w);
  void Tick();

 private:
  QTimer timer_;
  std::vector<ControlWidget*> widgets_;
};

// A line has no widget: its container draws it over its own face.
class LineView final : public ControlView {
 public:
  LineView(Line& line, ControlWidget& container);
  void Changed() override;
  void Draw(QPainter& p) const;
  // The line was discarded by the program: clears where it stood.
  void Discard();
  void Detach();

 private:
  QRect Extent() const;
  Line* line_;
  ControlWidget& container_;
  QRect shown_;  // where it was last drawn; empty while hidden
  int shownPen_ = 0;
};

class ControlWidget : public ControlView {
 public:
  ControlWidget(Control& control, QWidget& widget, ControlWidget* container, FrameClock& clock);
  ~ControlWidget() override;
  ControlWidget(const ControlWidget&) = delete;
  ControlWidget& operator=(const ControlWidget&) = delete;

  void Changed() override;

  Control* control() const { return control_; }
  QWidget& widget() const { return widget_; }
  // Pixels of border on each side; the children and the drawing start inside it.
  int Inset() const;
  // The program discarded the control and everything in it: forget them, hide the
  // widget and delete it once no event of it is being handled.
  void Discard();
  // The window goes away while the controls stay: they must not call us any more.
  void Detach();
  // Repaints `r` (widget pixels) at the next frame.
  void MarkDirty(const QRect& r) { dirty_ |= r; }
  // Drawing coordinates per twip inside the control: 1 but for a picture that paints
  // device pixels.
  virtual double Density() const { return 1.0; }
  void Tick();

 protected:
  virtual void SyncKind() {}
  virtual void TickKind() {}
  // The widget's place in its container, pixels.
  virtual QRect Geometry() const;
  bool IsRoot() const { return container_ == nullptr; }
  void DrawLines(QPainter& p) const;
  void DrawBorder(QPainter& p) const;
  // Hand a mouse event to the control; `pos` in this widget's pixels.
  void MouseDown(const QMouseEvent& e, QPointF pos);
  void MouseMove(const QMouseEvent& e, QPointF pos);

  Control* control_;

  // The client area measures what it holds by the places and kinds of its controls.
  friend class RootWidget;

 private:
  struct Child {
    Control* control = nullptr;
    ControlWidget* widget = nullptr;  // owned by its Qt parent
    std::unique_ptr<LineView> line;
  };
  void SyncCommon();
  void SyncChildren();
  void SyncGeometry();
  // The widget moved, changed size, or was shown or hidden.
  void LaidOut();

 protected:
  RootWidget& Root();

 private:
  void AddChild(Control& c, std::vector<Child>& into);

  QWidget& widget_;
  ControlWidget* container_;
  FrameClock& clock_;
  std::vector<Child> children_;
  QRect dirty_;
  // What was last applied to the widget, so that a notification changes only what changed.
  bool synced_ = false;
  Colour background_ = 0, foreground_ = 0;
  Font font_;
  Pointer pointer_ = Pointer::Default;
  int inset_ = 0;
  std::string accessibleName_;
};

class PanelWidget : public QWidget, public ControlWidget {
 public:
  PanelWidget(Control& c, ControlWidget* container, FrameClock& clock, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
};

// The client area of the window: the frame window's own control. The program lays out
// for the part of the window that shows it (SetClientSize); where what it places reaches
// further than that, the widget is as large as what it holds and the window scrolls it.
class RootWidget final : public PanelWidget {
 public:
  RootWidget(FrameWindow& frame, FrameClock& clock);
  // Told once the controls stand where the program put them after moving or showing or
  // hiding any of them.
  std::function<void()> onLaidOut;
  void LaidOut();
  // Runs the program's layout pass, as after a change of size.
  void RelayOut();
  // The window shows `size` pixels of the client area: the program's client size.
  void SetClientSize(QSize size);
  // Where a panel docked in the client area stands: where the program put it (`placed`),
  // moved down by what the docked panels above it had to grow, and grown itself to hold
  // every control in it that a mouse can use.
  QRect Placed(const ControlWidget& child, const QRect& placed) const;

 protected:
  void SyncKind() override;

 private:
  // Measures the docked panels anew, places them and sizes the client area to hold them.
  void Fit();
  // How far beyond `placed` the controls of `panel` reach that a mouse can use.
  QSize Overflow(const ControlWidget& panel, QSize placed) const;

  FrameWindow& frame_;
  QSize client_{-1, -1};
  QSize reported_{-1, -1};
  bool layoutPending_ = false;
  bool fitting_ = false;
  bool reportPending_ = false;
  struct Extent {
    const ControlWidget* panel;
    QSize grown;
    int shift;
  };
  std::vector<Extent> extents_;
};

class LabelWidget final : public QLabel, public ControlWidget {
 public:
  LabelWidget(Label& c, ControlWidget* container, FrameClock& clock, QWidget* parent);

 protected:
  void SyncKind() override;
  QRect Geometry() const override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
};

// A three-dimensional button: a push button, or a toggle that shows the state the program
// gives it and leaves every decision about that state to the program.
class ButtonWidget final : public QWidget, public ControlWidget {
 public:
  ButtonWidget(Control& c, ControlWidget* container, FrameClock& clock, QWidget* parent);
  // What a click does: a toggle changes its state, a push button runs its handler.
  void Press();
  // A whole plain left click, as the keyboard and screen readers give it: what the mouse
  // going down does (the scale buttons act there), then Press.
  void Click();

 protected:
  void SyncKind() override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool Sunken() const;
  bool pressed_ = false;  // the left button went down here and is still held
  bool inside_ = false;   // ... and the pointer is over the button
  bool shownDown_ = false;
};

// A drop-down list. Its drop-down is as wide as its longest line; in a list with a text
// field every key goes to the program before it edits the field, and only the program
// selects an entry for what was typed.
class ListWidget final : public QComboBox, public ControlWidget {
 public:
  ListWidget(List& c, ControlWidget* container, FrameClock& clock, QWidget* parent);
  void showPopup() override;

 protected:
  void SyncKind() override;
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  List* list() const { return static_cast<List*>(control_); }
  void ReportKey(int code);
  int heldModifier_ = 0;  // the key code of a modifier pressed, not yet told
  void MeasureFrom(size_t first);
  // The entries as Qt's views ask for them, one at a time, from the list itself.
  class Model;
  Model* model_;
  // The widest entry and the font it was measured in.
  int longest_ = -1;
  int longestAdvance_ = 0;
  QFont measuredIn_;
};

// A picture area shows the control's own image, wrapped without a copy, and repaints
// only the part the program changed.
class PictureWidget final : public QWidget, public ControlWidget {
 public:
  PictureWidget(Picture& c, ControlWidget* container, FrameClock& clock, QWidget* parent);

 protected:
  void SyncKind() override;
  void TickKind() override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  double Density() const override;

 private:
  Picture* picture() const { return static_cast<Picture*>(control_); }
  // The picture learns the screen's device-pixel ratio, and the program lays out anew
  // where that changes what the picture paints.
  void CheckScreenRatio();
  bool ratioPending_ = false;
  // The picture's pixels as an image, without a copy.
  const QImage& Image();
  // Where Space clicks (widget pixels; the middle until an arrow key moves it), and the
  // mark drawn around it while the picture has the focus.
  QPoint KeyPoint() const;
  QRect KeyMark() const;
  QImage image_;
  std::optional<QPoint> keyPoint_;
};

}  // namespace tess::platform::qt
