#include "platform/qt/qt_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSessionManager>

#include "platform/qt/accessible_controls.h"
#include "platform/qt/button_pictures.h"
#include "platform/qt/control_widgets.h"
#include "platform/qt/qt_support.h"

namespace tess::platform {

namespace qt {

namespace {
// The menus have no access keys: an ampersand is shown as it is.
QString MenuText(const std::string& caption) {
  return ToQString(caption).replace('&', QStringLiteral("&&"));
}
}  // namespace

// Keeps a menu action in step with its item. The check mark is the item's alone: an
// action is checkable only while its item is checked, so Qt never toggles it by itself.
class MenuItemView final : public ControlView {
 public:
  MenuItemView(MenuItem& item, QAction* action) : item_(item), action_(action) {
    item_.SetView(this);
    if (!item_.shortcut().empty()) {
      action_->setShortcut(QKeySequence::fromString(ToQString(item_.shortcut())));
      action_->setShortcutContext(Qt::WindowShortcut);
    }
    QObject::connect(action_, &QAction::triggered, action_, [this] {
      if (item_.onClick) {
        const auto handler = item_.onClick;
        handler();
      }
      Changed();
    });
    Changed();
  }
  ~MenuItemView() override { item_.SetView(nullptr); }
  MenuItemView(const MenuItemView&) = delete;
  MenuItemView& operator=(const MenuItemView&) = delete;

  void Changed() override {
    const QString text = MenuText(item_.caption());
    if (action_->text() != text) action_->setText(text);
    action_->setCheckable(item_.checked());
    action_->setChecked(item_.checked());
  }
  const MenuItem& item() const { return item_; }
  QAction* action() const { return action_; }

 private:
  MenuItem& item_;
  QAction* action_;
};

// The client area as the window shows it: the program's controls in a widget that is as
// large as the window's client area or, where what stands in it reaches further, as large
// as that; the scroll bars come only then.
class ClientArea final : public QScrollArea {
 public:
  explicit ClientArea(RootWidget& root) : root_(root) {
    setFrameShape(QFrame::NoFrame);
    // The root sizes itself; the scroll area never stretches or squeezes it.
    setWidgetResizable(false);
    // Tab goes from control to control, never to the area itself.
    setFocusPolicy(Qt::NoFocus);
    setWidget(&root_);
  }

 protected:
  // Also when only the scroll bars came or went: the part that shows the controls is the
  // program's client area.
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    root_.SetClientSize(viewport()->size());
  }

 private:
  RootWidget& root_;
};

}  // namespace qt

QtWindow::QtWindow(FrameWindow& frame, QWidget* parent)
    : QMainWindow(parent), frame_(frame), clock_(std::make_unique<qt::FrameClock>()) {
  qt::InstallAccessibleControls();
  setWindowIcon(qt::ProgramIcon());
  for (const auto& menu : frame_.menus) {
    QMenu* m = menuBar()->addMenu(qt::MenuText(menu->caption));
    m->setObjectName(qt::ToQString(menu->name));
    for (const auto& item : menu->items) {
      if (item->separator()) {
        m->addSeparator();
        continue;
      }
      QAction* action = m->addAction(QString());
      action->setObjectName(qt::ToQString(item->name()));
      // Also on the window itself, so that its key works wherever the focus is.
      addAction(action);
      items_.push_back(std::make_unique<qt::MenuItemView>(*item, action));
    }
  }
  root_ = new qt::RootWidget(frame_, *clock_);
  area_ = new qt::ClientArea(*root_);
  setCentralWidget(area_);
  frame_.SetView(root_);
  root_->Changed();
  root_->onLaidOut = [this] { KeepFocusInSight(); };
  // The window opens with the focus where it rests, not in the first list that happens to
  // take it.
  if (QWidget* home = frame_.focusHome ? WidgetOf(*frame_.focusHome) : nullptr) home->setFocus();

  // Also the whole screen before it is maximized, for a desktop that does not maximize.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(screen->availableGeometry());
  }
  setWindowState(windowState() | Qt::WindowMaximized);

  // The session manager ends the program at log-out without closing the window: the
  // program gets its close request there too, and a "Cancel" keeps the session going
  // where the session manager lets it.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    const bool mayCancel = manager.allowsInteraction();
    if (!SessionEnding() && mayCancel) manager.cancel();
  });
}

QtWindow::~QtWindow() {
  root_->Detach();
  items_.clear();
  // The widgets go before the clock they are registered with.
  delete takeCentralWidget();
}

QWidget* QtWindow::WidgetOf(const Control& control) const {
  if (&control == &frame_) return root_;
  auto* view = dynamic_cast<qt::ControlWidget*>(control.view());
  return view ? &view->widget() : nullptr;
}

QAction* QtWindow::ActionOf(const MenuItem& item) const {
  for (const auto& view : items_) {
    if (&view->item() == &item) return view->action();
  }
  return nullptr;
}

namespace {

// Some part of `w` lies inside the client area (which scrolls) or its window: no
// container cuts it off entirely.
bool InSight(const QWidget* w, const QWidget* client) {
  QRect r(QPoint(0, 0), w->size());
  for (const QWidget* c = w; c != client && !c->isWindow(); c = c->parentWidget()) {
    if (!c->isVisible()) return false;
    r.translate(c->pos());
    r &= c->parentWidget()->rect();
    if (r.isEmpty()) return false;
  }
  return true;
}

}  // namespace

bool QtWindow::TakesTabFocus(const QWidget* w) const {
  return w->window() == this && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) &&
         w->isEnabled() && w->isVisible() && InSight(w, root_);
}

bool QtWindow::focusNextPrevChild(bool next) {
  QWidget* start = QApplication::focusWidget();
  if (!start || start->window() != this) start = this;
  QWidget* w = start;
  while (true) {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == start) return false;
    if (TakesTabFocus(w)) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      if (root_->isAncestorOf(w)) area_->ensureWidgetVisible(w);
      return true;
    }
  }
}

void QtWindow::KeepFocusInSight() {
  QWidget* f = QApplication::focusWidget();
  if (!f || f->window() != this || f == root_ || (f->isVisible() && InSight(f, root_))) return;
  QWidget* home = frame_.focusHome ? WidgetOf(*frame_.focusHome) : nullptr;
  if (home && home->isEnabled() && home->isVisible() && InSight(home, root_)) {
    home->setFocus(Qt::OtherFocusReason);
  } else {
    root_->setFocus(Qt::OtherFocusReason);
  }
}

bool QtWindow::AskToClose() {
  if (asking_) return false;
  asking_ = true;
  const auto handler = frame_.onCloseRequest;
  const bool agreed = handler();
  asking_ = false;
  return agreed;
}

bool QtWindow::SessionEnding() {
  return !frame_.onCloseRequest || AskToClose();
}

void QtWindow::closeEvent(QCloseEvent* e) {
  if (!frame_.onCloseRequest) {
    QMainWindow::closeEvent(e);
    return;
  }
  // Whatever the answer, the window stays: when the program agrees to end it asks for
  // Quit, which ends the event loop once every handler in progress has returned.
  e->ignore();
  AskToClose();
}

}  // namespace tess::platform
