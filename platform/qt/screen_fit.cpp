#include "platform/qt/screen_fit.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

namespace tess::platform::qt {

bool DialogsCanShow() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

namespace {

// Qt's scroll area asks for no more than 36 x 24 lines of text whatever it holds; this one
// asks for what its content wants, and the screen's size bounds the dialog instead.
class FittingArea final : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    QSize s(frame, frame);
    if (const QWidget* w = widget()) s += w->sizeHint();
    return s;
  }
};

}  // namespace

void LayOutFitting(QDialog& dialog, QLayout* content, QWidget* buttons) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("body"));
  body->setLayout(content);
  content->setContentsMargins(0, 0, 0, 0);
  auto* area = new FittingArea(&dialog);
  area->setObjectName(QStringLiteral("bodyArea"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setWidget(body);
  auto* all = new QVBoxLayout(&dialog);
  all->addWidget(area, 1);
  all->addWidget(buttons);
}

void FitToScreen(QDialog& dialog) {
  const QScreen* screen = dialog.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  // The window manager's frame, where it is known already.
  const QSize frame = dialog.frameGeometry().size() - dialog.geometry().size();
  const QSize most = (room.size() - frame).expandedTo(QSize(1, 1));
  QSize wanted = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
  // Where the content scrolls one way it needs the other scroll bar's room.
  const int bar = dialog.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (wanted.height() > most.height()) wanted.rwidth() += bar;
  if (wanted.width() > most.width()) wanted.rheight() += bar;
  const QSize size = wanted.boundedTo(most);
  dialog.setMinimumSize(dialog.minimumSize().boundedTo(size));
  dialog.resize(size);
  QRect at(dialog.pos(), size + frame);
  if (at.right() > room.right()) at.moveRight(room.right());
  if (at.bottom() > room.bottom()) at.moveBottom(room.bottom());
  if (at.left() < room.left()) at.moveLeft(room.left());
  if (at.top() < room.top()) at.moveTop(room.top());
  dialog.move(at.topLeft());
}

}  // namespace tess::platform::qt
