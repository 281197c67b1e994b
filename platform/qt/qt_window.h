// The program's window in Qt: a main window with the frame window's menu bar and, in its
// client area, every control of the frame window as a widget at its place.
#pragma once

#include <QMainWindow>
#include <memory>
#include <vector>

#include "platform/controls.h"

namespace tess::platform {

namespace qt {
class FrameClock;
class RootWidget;
class MenuItemView;
class ClientArea;
}  // namespace qt

// Shows `frame` for as long as it lives; the frame window (and all its controls) must
// outlive it. The window opens maximized at the top-left corner of the screen; closing it,
// and the end of the desktop session, only ask the frame window (onCloseRequest): the
// program ends through Services::Quit. Where the window is smaller than what the program
// places in it (a small or strongly scaled screen) the client area scrolls, and the
// keyboard's focus brings the control it moves to into view.
class QtWindow : public QMainWindow {
 public:
  explicit QtWindow(FrameWindow& frame, QWidget* parent = nullptr);
  ~QtWindow() override;
  QtWindow(const QtWindow&) = delete;
  QtWindow& operator=(const QtWindow&) = delete;

  // The widget that shows `control` (a line has none: its container draws it).
  QWidget* WidgetOf(const Control& control) const;
  // The menu action of `item`.
  QAction* ActionOf(const MenuItem& item) const;

  // The desktop session is about to end: asks the frame window as a close does. False
  // when the program wants to go on (the session manager is then asked to cancel).
  bool SessionEnding();

 protected:
  void closeEvent(QCloseEvent* e) override;
  // Tab and Shift+Tab go to the next control that can be seen and used: the panels of
  // database work lie beyond the window's edge in demo viewing.
  bool focusNextPrevChild(bool next) override;

 private:
  // Runs onCloseRequest; a request arriving while the program is still answering one
  // (its question is open) is refused and leaves that question to be answered.
  bool AskToClose();
  // The focus never rests in a control that cannot be seen: it goes to the frame window's
  // focusHome, or to the window itself.
  void KeepFocusInSight();
  bool TakesTabFocus(const QWidget* w) const;

  FrameWindow& frame_;
  bool asking_ = false;
  std::unique_ptr<qt::FrameClock> clock_;
  qt::ClientArea* area_;
  qt::RootWidget* root_;
  std::vector<std::unique_ptr<qt::MenuItemView>> items_;
};

}  // namespace tess::platform
