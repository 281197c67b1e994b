#include "platform/qt/control_widgets.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QAccessible>
#include <QAction>
#include <QKeyEvent>
#include <QListView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/qt/button_pictures.h"
#include "platform/qt/qt_support.h"

namespace tess::platform::qt {

namespace {

bool SameFont(const Font& a, const Font& b) {
  return a.family == b.family && a.points == b.points && a.bold == b.bold;
}

// Space and Enter press the control that has the focus, as a left click does.
bool IsClickKey(const QKeyEvent& e) {
  const int key = e.key();
  return (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
         !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The dotted frame inside a control that has the keyboard focus.
void DrawFocusFrame(QPainter& p, const QRect& r) {
  QPen pen(Qt::black, 1, Qt::DotLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const int inset = std::min({3, r.width() / 4, r.height() / 4});
  p.drawRect(r.adjusted(inset, inset, -inset - 1, -inset - 1));
}

ControlWidget* CreateWidget(Control& c, ControlWidget& container, FrameClock& clock) {
  QWidget* parent = &container.widget();
  switch (c.kind()) {
    case Control::Kind::Label:
      return new LabelWidget(static_cast<Label&>(c), &container, clock, parent);
    case Control::Kind::Button:
    case Control::Kind::Toggle:
      return new ButtonWidget(c, &container, clock, parent);
    case Control::Kind::List:
      return new ListWidget(static_cast<List&>(c), &container, clock, parent);
    case Control::Kind::Picture:
      return new PictureWidget(static_cast<Picture&>(c), &container, clock, parent);
    case Control::Kind::Panel:
    case Control::Kind::Line:  // lines are drawn by their container, never get here
      break;
  }
  return new PanelWidget(c, &container, clock, parent);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// FrameClock

FrameClock::FrameClock() {
  timer_.setInterval(16);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  timer_.start();
}

void FrameClock::Remove(ControlWidget* w) {
  widgets_.erase(std::remove(widgets_.begin(), widgets_.end(), w), widgets_.end());
}

void FrameClock::Tick() {
  for (ControlWidget* w : widgets_) w->Tick();
}

// ---------------------------------------------------------------------------------------
// LineView

LineView::LineView(Line& line, ControlWidget& container) : line_(&line), container_(container) {}

QRect LineView::Extent() const {
  const int inset = container_.Inset();
  // Drawn in the container's drawing coordinates (a picture's may be finer than twips).
  const double d = container_.Density();
  const QPoint a(inset + ToPixels(line_->x1() / d), inset + ToPixels(line_->y1() / d));
  const QPoint b(inset + ToPixels(line_->x2() / d), inset + ToPixels(line_->y2() / d));
  const int pad = std::max(1, line_->penWidth()) / 2 + 2;
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
      .adjusted(-pad, -pad, pad, pad);
}

void LineView::Changed() {
  if (!line_) return;
  const QRect now = line_->visible() ? Extent() : QRect();
  if (now == shown_ && line_->penWidth() == shownPen_) return;
  container_.MarkDirty(shown_);
  container_.MarkDirty(now);
  shown_ = now;
  shownPen_ = line_->penWidth();
}

void LineView::Draw(QPainter& p) const {
  if (!line_ || !line_->visible()) return;
  const int inset = container_.Inset();
  QPen pen(ToQColor(line_->foreground()));
  pen.setWidth(std::max(1, line_->penWidth()));
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  const double d = container_.Density();
  p.drawLine(QPoint(inset + ToPixels(line_->x1() / d), inset + ToPixels(line_->y1() / d)),
             QPoint(inset + ToPixels(line_->x2() / d), inset + ToPixels(line_->y2() / d)));
}

void LineView::Discard() {
  line_ = nullptr;
  container_.MarkDirty(shown_);
  shown_ = QRect();
}

void LineView::Detach() {
  if (line_ && line_->view() == this) line_->SetView(nullptr);
  line_ = nullptr;
}

// ---------------------------------------------------------------------------------------
// ControlWidget

ControlWidget::ControlWidget(Control& control, QWidget& widget, ControlWidget* container,
                             FrameClock& clock)
    : control_(&control), widget_(widget), container_(container), clock_(clock) {
  widget_.setObjectName(ToQString(control.name()));
  widget_.setMouseTracking(true);
  clock_.Add(this);
}

ControlWidget::~ControlWidget() {
  clock_.Remove(this);
}

int ControlWidget::Inset() const {
  return control_ && control_->border() == Border::Single ? 1 : 0;
}

void ControlWidget::Changed() {
  if (!control_) return;
  SyncCommon();
  SyncKind();
  SyncGeometry();
  if (!IsRoot() && (!synced_ || widget_.isHidden() == control_->visible())) {
    widget_.setVisible(control_->visible());
    LaidOut();
  }
  synced_ = true;
  SyncChildren();
}

void ControlWidget::SyncCommon() {
  const Control& c = *control_;
  if (!synced_ || c.background() != background_ || c.foreground() != foreground_) {
    background_ = c.background();
    foreground_ = c.foreground();
    QPalette pal = widget_.palette();
    const QColor bg = ToQColor(background_), fg = ToQColor(foreground_);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
      pal.setColor(role, bg);
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      pal.setColor(role, fg);
    }
    widget_.setPalette(pal);
    widget_.update();
  }
  if (!synced_ || !SameFont(c.font(), font_)) {
    font_ = c.font();
    widget_.setFont(ToQFont(font_));
  }
  // A screen reader names the control by its caption and describes it by the name the
  // program knows it by. Not before the first sync: telling Qt from inside the widget's
  // constructor would make it describe a half-built widget, and keep that description.
  if (!synced_) widget_.setAccessibleDescription(ToQString(c.name()));
  // A label speaks what it shows, and its given name only while it shows nothing of its own
  // (no text, or its control name, as a hint label does before its first hint); any other
  // control is called by its given name before its caption ("<-", "F9").
  const bool showsNothing = c.caption().empty() || c.caption() == c.name();
  const bool named = !c.accessibleName().empty() &&
                     (c.kind() != Control::Kind::Label || showsNothing);
  const std::string& spoken = named ? c.accessibleName() : c.caption();
  if (!synced_ || spoken != accessibleName_) {
    accessibleName_ = spoken;
    widget_.setAccessibleName(ToQString(accessibleName_));
  }
  if (!IsRoot() && (!synced_ || c.pointer() != pointer_)) {
    pointer_ = c.pointer();
    if (pointer_ == Pointer::Hourglass) {
      widget_.setCursor(Qt::WaitCursor);
    } else {
      widget_.unsetCursor();
    }
  }
  if (Inset() != inset_) {
    inset_ = Inset();
    widget_.update();
    // The children stand inside the border.
    for (Child& child : children_) {
      if (child.widget) child.widget->SyncGeometry();
      if (child.line) child.line->Changed();
    }
  }
}

QRect ControlWidget::Geometry() const {
  const int inset = container_ ? container_->Inset() : 0;
  return QRect(inset + ToPixels(control_->left()), inset + ToPixels(control_->top()),
               std::max(0, ToPixels(control_->width())), std::max(0, ToPixels(control_->height())));
}

void ControlWidget::SyncGeometry() {
  if (!control_ || IsRoot()) return;
  const QRect r = container_->IsRoot() ? Root().Placed(*this, Geometry()) : Geometry();
  if (r == widget_.geometry()) return;
  widget_.setGeometry(r);
  LaidOut();
}

RootWidget& ControlWidget::Root() {
  ControlWidget* root = this;
  while (root->container_) root = root->container_;
  return static_cast<RootWidget&>(*root);
}

void ControlWidget::LaidOut() {
  Root().LaidOut();
}

void ControlWidget::AddChild(Control& c, std::vector<Child>& into) {
  Child child;
  child.control = &c;
  if (c.kind() == Control::Kind::Line) {
    child.line = std::make_unique<LineView>(static_cast<Line&>(c), *this);
    c.SetView(child.line.get());
    child.line->Changed();
  } else {
    child.widget = CreateWidget(c, *this, clock_);
    c.SetView(child.widget);
    child.widget->Changed();
  }
  into.push_back(std::move(child));
}

void ControlWidget::SyncChildren() {
  const std::vector<Control*>& now = control_->children();
  if (now.size() == children_.size() &&
      std::equal(now.begin(), now.end(), children_.begin(),
                 [](const Control* c, const Child& child) { return c == child.control; })) {
    return;
  }
  // Children no longer listed are already destroyed: their views must not touch them.
  std::vector<Child> next;
  next.reserve(now.size());
  bool discarded = false;
  for (Child& child : children_) {
    if (std::find(now.begin(), now.end(), child.control) != now.end()) continue;
    if (child.widget) child.widget->Discard();
    if (child.line) child.line->Discard();
    discarded = discarded || child.widget;
  }
  // What went may have been what the client area had to make room for.
  if (discarded) LaidOut();
  for (Control* c : now) {
    auto old = std::find_if(children_.begin(), children_.end(),
                            [c](const Child& child) { return child.control == c; });
    if (old != children_.end()) {
      next.push_back(std::move(*old));
    } else {
      AddChild(*c, next);
    }
  }
  children_ = std::move(next);
}

void ControlWidget::Discard() {
  control_ = nullptr;
  for (Child& child : children_) {
    if (child.widget) child.widget->Discard();
    if (child.line) child.line->Discard();
  }
  children_.clear();
  clock_.Remove(this);
  widget_.hide();
  widget_.deleteLater();
}

void ControlWidget::Detach() {
  for (Child& child : children_) {
    if (child.widget) child.widget->Detach();
    if (child.line) child.line->Detach();
  }
  if (control_ && control_->view() == this) control_->SetView(nullptr);
  control_ = nullptr;
  clock_.Remove(this);
}

void ControlWidget::Tick() {
  if (!dirty_.isEmpty()) {
    widget_.update(dirty_);
    dirty_ = QRect();
  }
  if (control_) TickKind();
}

void ControlWidget::DrawLines(QPainter& p) const {
  for (const Child& child : children_) {
    if (child.line) child.line->Draw(p);
  }
}

void ControlWidget::DrawBorder(QPainter& p) const {
  if (Inset() == 0) return;
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(QPoint(0, 0), widget_.size()).adjusted(0, 0, -1, -1));
}

void ControlWidget::MouseDown(const QMouseEvent& e, QPointF pos) {
  if (!control_ || !control_->onMouseDown) return;
  const int button = ToButton(e.button());
  if (button == 0) return;
  const double inset = Inset();
  // A copy: the handler may replace itself.
  const auto handler = control_->onMouseDown;
  const double d = Density();
  handler(static_cast<MouseButton>(button), ToModifiers(e.modifiers()),
          ToTwips(pos.x() - inset) * d, ToTwips(pos.y() - inset) * d);
}

void ControlWidget::MouseMove(const QMouseEvent& e, QPointF pos) {
  if (!control_ || !control_->onMouseMove) return;
  const double inset = Inset();
  const auto handler = control_->onMouseMove;
  handler(static_cast<MouseButton>(ToButtons(e.buttons())), ToModifiers(e.modifiers()),
          ToTwips(pos.x() - inset) * Density(), ToTwips(pos.y() - inset) * Density());
}

// ---------------------------------------------------------------------------------------
// Panels and the client area

PanelWidget::PanelWidget(Control& c, ControlWidget* container, FrameClock& clock, QWidget* parent)
    : QWidget(parent), ControlWidget(c, *this, container, clock) {
  setAutoFillBackground(true);
}

void PanelWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawLines(p);
  DrawBorder(p);
}

void PanelWidget::mousePressEvent(QMouseEvent* e) {
  e->accept();
  MouseDown(*e, e->position());
}

void PanelWidget::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  MouseMove(*e, e->position());
}

RootWidget::RootWidget(FrameWindow& frame, FrameClock& clock)
    : PanelWidget(frame, nullptr, clock, nullptr), frame_(frame) {}

void RootWidget::RelayOut() {
  if (!control_ || !frame_.onResize) return;
  const auto handler = frame_.onResize;
  handler();
}

void RootWidget::LaidOut() {
  Fit();
  // Once the program has done with its layout: a layout pass moves many controls one by
  // one, and only where they end up counts.
  if (layoutPending_ || !onLaidOut) return;
  layoutPending_ = true;
  QTimer::singleShot(0, this, [this] {
    layoutPending_ = false;
    if (onLaidOut) onLaidOut();
  });
}

void RootWidget::SyncKind() {
  QWidget* w = window();
  if (w == this) return;  // not in its window yet
  const QString title = ToQString(frame_.caption());
  if (w->windowTitle() != title) w->setWindowTitle(title);
  if (frame_.pointer() == Pointer::Hourglass) {
    w->setCursor(Qt::WaitCursor);
  } else {
    w->unsetCursor();
  }
}

void RootWidget::SetClientSize(QSize size) {
  client_ = size;
  if (fitting_) {
    // The scroll bars came or went because the controls were placed, maybe in the middle
    // of the program's layout pass: it hears of the new size once that pass is over.
    if (reportPending_) return;
    reportPending_ = true;
    QTimer::singleShot(0, this, [this] {
      reportPending_ = false;
      SetClientSize(client_);
    });
    return;
  }
  if (client_ == reported_ || !control_) return;
  reported_ = client_;
  frame_.SetClientWidth(ToTwips(client_.width()));
  frame_.SetClientHeight(ToTwips(client_.height()));
  if (frame_.onResize) {
    const auto handler = frame_.onResize;
    handler();
  }
  Fit();
}

namespace {

// What the mouse works with; labels only show (a hint goes wherever the mouse is).
bool Usable(const Control& c) {
  switch (c.kind()) {
    case Control::Kind::Button:
    case Control::Kind::Toggle:
    case Control::Kind::List:
    case Control::Kind::Picture:
      return true;
    default:
      return false;
  }
}

// The controls standing in `w` that the program shows (the widgets of those it has
// discarded are only waiting to be deleted).
std::vector<ControlWidget*> ShownChildren(const QWidget& w) {
  std::vector<ControlWidget*> shown;
  for (QObject* o : w.children()) {
    auto* qw = qobject_cast<QWidget*>(o);
    if (!qw || qw->isHidden()) continue;
    auto* cw = dynamic_cast<ControlWidget*>(qw);
    if (cw && cw->control()) shown.push_back(cw);
  }
  return shown;
}

// Adds to `reach` the controls a mouse can use inside `c`, which stands at `at`, each as
// far as the containers it is in let it show.
void AddUsable(const ControlWidget& c, const QRect& at, QRect& reach) {
  if (Usable(*c.control())) reach |= at;
  for (const ControlWidget* child : ShownChildren(c.widget())) {
    const QRect r = child->widget().geometry().translated(at.topLeft()) & at;
    if (!r.isEmpty()) AddUsable(*child, r, reach);
  }
}

}  // namespace

QSize RootWidget::Overflow(const ControlWidget& panel, QSize placed) const {
  QRect reach;
  for (const ControlWidget* c : ShownChildren(panel.widget())) {
    const QRect r = c->widget().geometry();
    // A panel beyond the right edge is put away there (the panels of database work in
    // demo viewing); a button beyond it only wants a wider window.
    if (c->control()->kind() == Control::Kind::Panel && r.left() >= placed.width()) continue;
    AddUsable(*c, r, reach);
  }
  if (reach.isEmpty()) return QSize(0, 0);
  const int inset = panel.Inset();
  return QSize(std::max(0, reach.right() + 1 + inset - placed.width()),
               std::max(0, reach.bottom() + 1 + inset - placed.height()));
}

QRect RootWidget::Placed(const ControlWidget& child, const QRect& placed) const {
  for (const Extent& e : extents_) {
    if (e.panel == &child) {
      return QRect(placed.topLeft() + QPoint(0, e.shift), placed.size() + e.grown);
    }
  }
  return placed;
}

void RootWidget::Fit() {
  if (fitting_ || !control_) return;
  fitting_ = true;
  // The program docks panels across the whole client area, one under the other; what
  // stands in them at fixed places is cut where the client area is smaller than the
  // screen the layout was made for. Such a panel grows to hold it, and those under it
  // move down; where nothing overflows, everything stands where the program put it.
  struct Docked {
    ControlWidget* panel;
    QRect placed;
    QSize grown;
  };
  std::vector<Docked> docked;
  for (ControlWidget* c : ShownChildren(*this)) {
    Docked d{c, c->Geometry(), QSize(0, 0)};
    const bool spans = reported_.width() >= 0 && d.placed.left() == 0 &&
                       d.placed.width() >= reported_.width();
    if (spans && c->control()->kind() == Control::Kind::Panel) {
      d.grown = Overflow(*c, d.placed.size());
    }
    docked.push_back(d);
  }
  extents_.clear();
  for (const Docked& d : docked) {
    int shift = 0;
    for (const Docked& above : docked) {
      if (&above != &d && above.placed.top() + above.placed.height() <= d.placed.top()) {
        shift += above.grown.height();
      }
    }
    if (shift != 0 || !d.grown.isNull()) extents_.push_back({d.panel, d.grown, shift});
  }
  QSize needed = client_.expandedTo(QSize(0, 0));
  for (const Docked& d : docked) {
    d.panel->SyncGeometry();
    const QRect r = d.panel->widget().geometry();
    needed = needed.expandedTo(QSize(r.right() + 1, r.bottom() + 1));
  }
  if (size() != needed) resize(needed);
  fitting_ = false;
}

// ---------------------------------------------------------------------------------------
// Labels

LabelWidget::LabelWidget(Label& c, ControlWidget* container, FrameClock& clock, QWidget* parent)
    : QLabel(parent), ControlWidget(c, *this, container, clock) {
  setAutoFillBackground(true);
  setTextFormat(Qt::PlainText);
  setIndent(0);
}

void LabelWidget::SyncKind() {
  const auto& label = static_cast<const Label&>(*control_);
  const QString text = ToQString(label.caption());
  if (this->text() != text) setText(text);
  const Qt::Alignment align =
      (label.align() == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
  if (alignment() != align) setAlignment(align);
  const bool wrap = label.wordWrap() && !label.autoSize();
  if (wordWrap() != wrap) setWordWrap(wrap);
  const int inset = Inset();
  if (contentsMargins().left() != inset) setContentsMargins(inset, inset, inset, inset);
}

QRect LabelWidget::Geometry() const {
  QRect r = ControlWidget::Geometry();
  const auto& label = static_cast<const Label&>(*control_);
  // The label's own measure of its text, in the font and with the border it shows, so
  // that it follows every change of either.
  if (label.autoSize()) r.setWidth(sizeHint().width());
  return r;
}

void LabelWidget::paintEvent(QPaintEvent* e) {
  QLabel::paintEvent(e);
  QPainter p(this);
  DrawBorder(p);
}

void LabelWidget::mousePressEvent(QMouseEvent* e) {
  e->accept();
  MouseDown(*e, e->position());
}

void LabelWidget::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  MouseMove(*e, e->position());
}

// ---------------------------------------------------------------------------------------
// Buttons and toggles

ButtonWidget::ButtonWidget(Control& c, ControlWidget* container, FrameClock& clock, QWidget* parent)
    : QWidget(parent), ControlWidget(c, *this, container, clock) {
  setFocusPolicy(c.tabStop() ? Qt::StrongFocus : Qt::NoFocus);
}

void ButtonWidget::SyncKind() {
  update();
  const Qt::FocusPolicy policy = control_->tabStop() ? Qt::StrongFocus : Qt::NoFocus;
  if (focusPolicy() != policy) setFocusPolicy(policy);
  if (control_->kind() != Control::Kind::Toggle) return;
  const bool down = static_cast<const Toggle*>(control_)->down();
  if (down == shownDown_) return;
  shownDown_ = down;
  if (QAccessible::isActive()) {
    QAccessible::State changed;
    changed.checked = true;
    changed.pressed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
}

bool ButtonWidget::Sunken() const {
  if (pressed_ && inside_) return true;
  return control_ && control_->kind() == Control::Kind::Toggle &&
         static_cast<const Toggle*>(control_)->down();
}

void ButtonWidget::paintEvent(QPaintEvent*) {
  if (!control_) return;
  QPainter p(this);
  const bool down =
      control_->kind() == Control::Kind::Toggle && static_cast<const Toggle*>(control_)->down();
  std::string picture = control_->picture();
  if (control_->kind() == Control::Kind::Toggle) {
    const auto& t = static_cast<const Toggle&>(*control_);
    const std::string& face = down ? t.pictureDown() : t.pictureUp();
    if (!face.empty()) picture = face;
  }
  ButtonFace face;
  face.face = ToQColor(control_->background());
  face.text = ToQColor(control_->foreground());
  face.caption = ToQString(control_->caption());
  face.picture = picture;
  face.font = font();
  face.sunken = Sunken();
  DrawButton(p, rect(), face);
  if (hasFocus()) DrawFocusFrame(p, rect());
}

void ButtonWidget::keyPressEvent(QKeyEvent* e) {
  if (!IsClickKey(*e)) {
    QWidget::keyPressEvent(e);
    return;
  }
  e->accept();
  // Held down, the key repeats; a click is one press.
  if (!e->isAutoRepeat()) Click();
}

void ButtonWidget::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  update();
}

void ButtonWidget::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

void ButtonWidget::Click() {
  if (!control_) return;
  // A plain left click in the middle of the button: first what the button does when the
  // mouse goes down (the scale buttons act there), then what a click does.
  if (control_->onMouseDown) {
    QPointer<QWidget> alive(this);
    const auto handler = control_->onMouseDown;
    handler(MouseButton::Left, 0, ToTwips(width() / 2.0), ToTwips(height() / 2.0));
    if (!alive || !control_) return;
  }
  Press();
}

void ButtonWidget::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() == Qt::LeftButton) {
    pressed_ = inside_ = true;
    update();
  }
  MouseDown(*e, e->position());
}

void ButtonWidget::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  if (pressed_) {
    const bool inside = rect().contains(e->position().toPoint());
    if (inside != inside_) {
      inside_ = inside;
      update();
    }
  }
  MouseMove(*e, e->position());
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (e->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  update();
  if (!rect().contains(e->position().toPoint())) return;
  // A click may run a whole painting; the flags above are settled before it starts, so
  // that the clicks made during it are seen as clicks of their own.
  Press();
}

void ButtonWidget::Press() {
  if (!control_) return;
  if (control_->kind() == Control::Kind::Toggle) {
    static_cast<Toggle*>(control_)->Click();
  } else if (control_->onClick) {
    const auto handler = control_->onClick;
    handler();
  }
}

// ---------------------------------------------------------------------------------------
// Lists

// Qt's own list model would keep an item of a few hundred bytes per entry, beside the
// list's own: for the listing of painted cells, which never loses a line, that grows by
// tens of megabytes an hour of slides. This one holds nothing per entry; it tells the
// views how many rows there are and converts a row's text when a view shows it.
class ListWidget::Model final : public QAbstractListModel {
 public:
  explicit Model(ListWidget& owner) : QAbstractListModel(&owner), owner_(owner) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const List* l = owner_.list();
    if (!l || !index.isValid() || static_cast<size_t>(index.row()) >= rows_ ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
      return {};
    }
    return ToQString(l->items()[static_cast<size_t>(index.row())]);
  }

  // Brings the rows up to the list: the entries added since, or all of them anew after a
  // clearing. Returns the first row that is new.
  size_t Sync(const List& l) {
    size_t first = rows_;
    if (l.clearings() != clearings_) {
      beginResetModel();
      clearings_ = l.clearings();
      rows_ = l.items().size();
      endResetModel();
      first = 0;
    } else if (l.items().size() > rows_) {
      beginInsertRows(QModelIndex(), static_cast<int>(rows_),
                      static_cast<int>(l.items().size() - 1));
      rows_ = l.items().size();
      endInsertRows();
    }
    return first;
  }

 private:
  ListWidget& owner_;
  size_t rows_ = 0;
  uint64_t clearings_ = 0;
};

ListWidget::ListWidget(List& c, ControlWidget* container, FrameClock& clock, QWidget* parent)
    : QComboBox(parent), ControlWidget(c, *this, container, clock), model_(new Model(*this)) {
  setModel(model_);
  // A long listing opens at once: every row is as high as the first.
  if (auto* rows = qobject_cast<QListView*>(view())) rows->setUniformItemSizes(true);
  setFocusPolicy(Qt::StrongFocus);
  // A drop-down list under the field, as the old lists did, not a menu over it.
  setStyleSheet("QComboBox { combobox-popup: 0; }");
  setMaxVisibleItems(8);
  if (c.hasTextField()) {
    setEditable(true);
    // What the user types is the program's business: Qt neither adds it to the list nor
    // completes it, and leaving the field does not select the entry of the same name.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    QObject::disconnect(lineEdit(), SIGNAL(editingFinished()), this, nullptr);
    lineEdit()->setMouseTracking(true);
    lineEdit()->installEventFilter(this);
    // The field's text is the list's text at every moment. The view already shows it, so
    // the notification back finds nothing to change.
    QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
      if (list()) list()->SetText(t.toStdString());
    });
  }
  // Only a choice by the user: the program's own selections arrive through the core.
  QObject::connect(this, &QComboBox::activated, this, [this](int index) {
    if (!list()) return;
    QPointer<QWidget> alive(this);
    // The chosen line stands in the field now, also when it was the one already selected
    // (which selects nothing anew).
    if (isEditable()) list()->SetText(lineEdit()->text().toStdString());
    if (!alive || !list()) return;
    list()->Select(index);
    // The program may have refused or changed the choice; show what it holds.
    if (alive && list()) Changed();
  });
}

void ListWidget::SyncKind() {
  const List& l = *list();
  const QSignalBlocker block(this);
  const QSignalBlocker blockEdit(lineEdit());
  const size_t first = model_->Sync(l);
  if (first == 0) {
    longest_ = -1;
    longestAdvance_ = 0;
  }
  // Measured as they come, so that opening a long listing costs no more than a short one.
  if (first < l.items().size()) MeasureFrom(first);
  if (currentIndex() != l.selected()) setCurrentIndex(l.selected());
  if (l.hasTextField()) {
    const QString text = ToQString(l.text());
    if (lineEdit()->text() != text) setEditText(text);
  }
}

void ListWidget::MeasureFrom(size_t first) {
  if (font() != measuredIn_) {
    measuredIn_ = font();
    longest_ = -1;
    longestAdvance_ = 0;
    first = 0;
  }
  const QFontMetrics fm(font());
  for (size_t i = first; i < static_cast<size_t>(count()); ++i) {
    const int advance = fm.horizontalAdvance(itemText(static_cast<int>(i)));
    if (advance > longestAdvance_ || longest_ < 0) {
      longestAdvance_ = advance;
      longest_ = static_cast<int>(i);
    }
  }
}

void ListWidget::showPopup() {
  QComboBox::showPopup();
  QWidget* popup = view()->window();
  if (popup == this || !popup->isVisible()) return;
  MeasureFrom(static_cast<size_t>(count()));  // measures anew only after a change of font
  if (longest_ < 0 || longest_ >= count()) return;
  // Qt makes the drop-down as wide as the field; a listing line is often wider. All
  // that is not the lines' room (frames, the scroll bar) stays as Qt laid it out.
  const int frame = popup->width() - view()->viewport()->width();
  const int wanted = view()->sizeHintForIndex(model()->index(longest_, 0)).width() + frame;
  if (wanted <= popup->width()) return;
  QRect r = popup->geometry();
  const QScreen* screen = popup->screen() ? popup->screen() : this->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(r.left(), r.top(), wanted, 1);
  r.setWidth(std::min(wanted, room.width()));
  if (r.right() > room.right()) r.moveRight(room.right());
  if (r.left() < room.left()) r.moveLeft(room.left());
  popup->setGeometry(r);
}

namespace {

bool IsModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// The key starts a command of the window's menus.
bool IsMenuShortcut(const QWidget& w, const QKeyEvent& e) {
  if (IsModifierKey(e.key())) return false;
  const QKeySequence pressed(e.keyCombination());
  for (const QAction* a : w.window()->actions()) {
    if (!a->isEnabled()) continue;
    for (const QKeySequence& k : a->shortcuts()) {
      if (k.matches(pressed) == QKeySequence::ExactMatch) return true;
    }
  }
  return false;
}

}  // namespace

bool ListWidget::event(QEvent* e) {
  // Qt asks the field first whether it wants a key before trying the menus' shortcuts; a
  // line edit claims Ctrl+C and others for itself. The menus' keys work wherever the focus
  // is, so the field lets them pass, and the modifier held for them was no key of its own.
  if (e->type() == QEvent::ShortcutOverride && IsMenuShortcut(*this, *static_cast<QKeyEvent*>(e))) {
    heldModifier_ = 0;
    e->ignore();
    return true;
  }
  if (e->type() == QEvent::FocusOut) heldModifier_ = 0;
  return QComboBox::event(e);
}

void ListWidget::ReportKey(int code) {
  if (code == 0 || !list() || !list()->onKeyDown) return;
  const auto handler = list()->onKeyDown;
  handler(code);
}

void ListWidget::keyReleaseEvent(QKeyEvent* e) {
  // A modifier pressed and let go on its own was a key of the field after all.
  if (heldModifier_ != 0 && IsModifierKey(e->key()) && !e->isAutoRepeat()) {
    const int code = std::exchange(heldModifier_, 0);
    QPointer<QWidget> alive(this);
    ReportKey(code);
    if (!alive) return;
  }
  QComboBox::keyReleaseEvent(e);
}

void ListWidget::keyPressEvent(QKeyEvent* e) {
  const int code = WindowsKeyCode(*e);
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // A modifier is told to the program with the next key, or when it is let go: pressed
  // for a menu's shortcut (Ctrl of Ctrl+N) it is not a key of the field, and the program's
  // answer to it (a message box) would swallow the shortcut.
  if (IsModifierKey(e->key())) {
    if (!e->isAutoRepeat() && code != 0) heldModifier_ = code;
    QComboBox::keyPressEvent(e);
    return;
  }
  if (heldModifier_ != 0) {
    const int held = std::exchange(heldModifier_, 0);
    QPointer<QWidget> alive(this);
    ReportKey(held);
    if (!alive) return;
  }
  if (code != 0 && list() && list()->onKeyDown) {
    QPointer<QWidget> alive(this);
    const auto handler = list()->onKeyDown;
    handler(code);
    if (!alive) return;
  }
  // Enter in the field belongs to the program alone: Qt would look the text up in the
  // list and select what it finds.
  if (enter && isEditable()) {
    e->accept();
    return;
  }
  QComboBox::keyPressEvent(e);
}

void ListWidget::mousePressEvent(QMouseEvent* e) {
  QPointer<QWidget> alive(this);
  MouseDown(*e, e->position());
  if (alive) QComboBox::mousePressEvent(e);
}

void ListWidget::mouseMoveEvent(QMouseEvent* e) {
  MouseMove(*e, e->position());
  QComboBox::mouseMoveEvent(e);
}

bool ListWidget::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lineEdit() && e->type() == QEvent::ShortcutOverride &&
      IsMenuShortcut(*this, *static_cast<QKeyEvent*>(e))) {
    heldModifier_ = 0;
    e->ignore();
    return true;
  }
  if (watched == lineEdit() &&
      (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove)) {
    const auto* me = static_cast<QMouseEvent*>(e);
    const QPointF pos = lineEdit()->mapTo(this, me->position());
    if (e->type() == QEvent::MouseButtonPress) {
      MouseDown(*me, pos);
    } else {
      MouseMove(*me, pos);
    }
  }
  return QComboBox::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------
// Picture areas

PictureWidget::PictureWidget(Picture& c, ControlWidget* container, FrameClock& clock,
                             QWidget* parent)
    : QWidget(parent), ControlWidget(c, *this, container, clock) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click on a picture takes the caret out of a list's text field; the picture the
  // window lets the keyboard click is reached with Tab too.
  setFocusPolicy(c.tabStop() ? Qt::StrongFocus : Qt::ClickFocus);
}

void PictureWidget::SyncKind() {
  const Qt::FocusPolicy policy = control_->tabStop() ? Qt::StrongFocus : Qt::ClickFocus;
  if (focusPolicy() != policy) setFocusPolicy(policy);
}

QPoint PictureWidget::KeyPoint() const {
  const int inset = Inset();
  const QRect inner = rect().adjusted(inset, inset, -inset, -inset);
  if (inner.isEmpty()) return QPoint(inset, inset);
  const QPoint middle(inner.left() + inner.width() / 2, inner.top() + inner.height() / 2);
  const QPoint at = keyPoint_.value_or(middle);
  return QPoint(std::clamp(at.x(), inner.left(), inner.right()),
                std::clamp(at.y(), inner.top(), inner.bottom()));
}

QRect PictureWidget::KeyMark() const {
  const QPoint at = KeyPoint();
  return QRect(at.x() - 6, at.y() - 6, 13, 13);
}

void PictureWidget::keyPressEvent(QKeyEvent* e) {
  if (IsClickKey(*e)) {
    e->accept();
    if (e->isAutoRepeat()) return;
    // A left click at the keyboard's point, which the arrow keys move.
    if (!control_ || !control_->onMouseDown) return;
    const QPoint at = KeyPoint();
    const double inset = Inset();
    const auto handler = control_->onMouseDown;
    handler(MouseButton::Left, 0, ToTwips(at.x() - inset) * Density(),
            ToTwips(at.y() - inset) * Density());
    return;
  }
  QPoint step;
  switch (e->key()) {
    case Qt::Key_Left: step = {-1, 0}; break;
    case Qt::Key_Right: step = {1, 0}; break;
    case Qt::Key_Up: step = {0, -1}; break;
    case Qt::Key_Down: step = {0, 1}; break;
    default:
      QWidget::keyPressEvent(e);
      return;
  }
  e->accept();
  // Shift: ten pixels at a time.
  if (e->modifiers() & Qt::ShiftModifier) step *= 10;
  update(KeyMark());
  keyPoint_ = KeyPoint() + step;
  keyPoint_ = KeyPoint();
  update(KeyMark());
}

void PictureWidget::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  update(KeyMark());
}

void PictureWidget::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update(KeyMark());
}

double PictureWidget::Density() const {
  return control_ ? picture()->density() : 1.0;
}

void PictureWidget::CheckScreenRatio() {
  const double ratio = devicePixelRatioF();
  if (!control_ || ratio == picture()->screenRatio() || ratioPending_) return;
  // Not from inside a notification or a paint: the program may lay out anew.
  ratioPending_ = true;
  QTimer::singleShot(0, this, [this] {
    ratioPending_ = false;
    if (!control_) return;
    const double before = picture()->density();
    picture()->SetScreenRatio(devicePixelRatioF());
    if (picture()->density() != before) Root().RelayOut();
  });
}

const QImage& PictureWidget::Image() {
  const Picture& pic = *picture();
  const uchar* pixels = reinterpret_cast<const uchar*>(pic.pixels().data());
  // Wrapped anew only when the picture stored its pixels anew (a change of size).
  if (image_.constBits() != pixels || image_.width() != pic.pixelWidth() ||
      image_.height() != pic.pixelHeight()) {
    image_ = pic.pixels().empty() ? QImage()
                                  : QImage(pixels, pic.pixelWidth(), pic.pixelHeight(),
                                           pic.pixelWidth() * 4, QImage::Format_RGB32);
  }
  if (!image_.isNull()) image_.setDevicePixelRatio(pic.density());
  return image_;
}

void PictureWidget::TickKind() {
  const Picture::Dirty d = picture()->TakeDirty();
  if (d.x2 < d.x1 || d.y2 < d.y1) return;
  const int inset = Inset();
  // Image pixels to widget pixels, outwards.
  const double k = Density();
  const int x1 = static_cast<int>(std::floor(d.x1 / k)), y1 = static_cast<int>(std::floor(d.y1 / k));
  const int x2 = static_cast<int>(std::ceil((d.x2 + 1) / k)), y2 = static_cast<int>(std::ceil((d.y2 + 1) / k));
  update(QRect(inset + x1, inset + y1, x2 - x1, y2 - y1));
}

void PictureWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  if (!control_) return;
  const Picture& pic = *picture();
  const int inset = Inset();
  const QRect inner = rect().adjusted(inset, inset, -inset, -inset);
  p.setClipRect(inner);
  // The picture's own pixels as they stand: a repaint for any other reason shows what was
  // painted up to now, and the display clock asks for the repaint of what changed.
  CheckScreenRatio();
  const QImage& image = Image();
  // The image's pixels are the screen's own where the picture paints device pixels, and
  // blocks of them otherwise: drawn without smoothing either way, so every point stays a
  // sharp square.
  const double k = Density();
  const QRect imageRect(inset, inset, static_cast<int>(std::floor(image.width() / k)),
                        static_cast<int>(std::floor(image.height() / k)));
  const QColor background = ToQColor(pic.background());
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (const QRect& r : e->region()) {
    const QRect shown = r & imageRect;
    if (!shown.isEmpty()) {
      const QRectF source((shown.x() - inset) * k, (shown.y() - inset) * k, shown.width() * k,
                          shown.height() * k);
      p.drawImage(QRectF(shown), image, source);
    }
    if (shown != r) {
      // Beyond the image: the background colour.
      for (const QRect& rest : QRegion(r).subtracted(QRegion(imageRect))) {
        p.fillRect(rest, background);
      }
    }
  }
  DrawLines(p);
  // Where Space clicks: a small cross in a frame, in the colours that stand out on any
  // pixel.
  if (hasFocus() && focusPolicy() == Qt::StrongFocus) {
    const QRect mark = KeyMark();
    const QPoint at = KeyPoint();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(mark.adjusted(0, 0, -1, -1));
    p.drawLine(at.x() - 3, at.y(), at.x() + 3, at.y());
    p.drawLine(at.x(), at.y() - 3, at.x(), at.y() + 3);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  p.setClipping(false);
  DrawBorder(p);
}

void PictureWidget::mousePressEvent(QMouseEvent* e) {
  e->accept();
  MouseDown(*e, e->position());
}

void PictureWidget::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  MouseMove(*e, e->position());
}

}  // namespace tess::platform::qt
