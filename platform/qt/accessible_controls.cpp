#include "platform/qt/accessible_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "platform/qt/control_widgets.h"

namespace tess::platform::qt {

namespace {

QAccessible::Role RoleOf(const Control& c) {
  switch (c.kind()) {
    case Control::Kind::Button:
    case Control::Kind::Toggle:
      return QAccessible::PushButton;
    case Control::Kind::Picture:
      return QAccessible::Graphic;
    case Control::Kind::Panel:
      // The frame window's own control is the client area; the others are its panels.
      return c.parent() ? QAccessible::Pane : QAccessible::Client;
    default:  // labels and lists have Qt's own description
      return QAccessible::Client;
  }
}

// Name and description come from the widget (the view keeps them in step); the role, the
// toggle's state and the press action from the control.
class AccessibleControl final : public QAccessibleWidget {
 public:
  AccessibleControl(QWidget* w, const Control& c) : QAccessibleWidget(w, RoleOf(c)) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (const Toggle* t = toggle()) {
      s.checkable = true;
      s.checked = t->down();
      s.pressed = t->down();
    }
    return s;
  }

  QStringList actionNames() const override {
    if (!button()) return QAccessibleWidget::actionNames();
    return {toggle() ? toggleAction() : pressAction()};
  }

  void doAction(const QString& name) override {
    if (ButtonWidget* b = button(); b && (name == pressAction() || name == toggleAction())) {
      // What a plain left click does, also for the buttons that act when the mouse goes
      // down.
      b->Click();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

 private:
  ButtonWidget* button() const { return dynamic_cast<ButtonWidget*>(widget()); }
  const Toggle* toggle() const {
    const ButtonWidget* b = button();
    const Control* c = b ? b->control() : nullptr;
    return c && c->kind() == Control::Kind::Toggle ? static_cast<const Toggle*>(c) : nullptr;
  }
};

QAccessibleInterface* ControlFactory(const QString& className, QObject* object) {
  // Our plain widgets carry no meta-object of their own, so they are asked about as
  // "QWidget"; every other class is Qt's business.
  if (className != QLatin1String("QWidget") || !object || !object->isWidgetType()) return nullptr;
  const auto* view = dynamic_cast<ControlWidget*>(object);
  if (!view || !view->control()) return nullptr;
  return new AccessibleControl(static_cast<QWidget*>(object), *view->control());
}

}  // namespace

void InstallAccessibleControls() {
  QAccessible::installFactory(ControlFactory);
}

}  // namespace tess::platform::qt
