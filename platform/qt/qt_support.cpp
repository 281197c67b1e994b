#include "platform/qt/qt_support.h"

#include <QStringList>

namespace tess::platform::qt {

QFont ToQFont(const Font& font) {
  const QString family = ToQString(font.family).toLower();
  QStringList families;
  QFont::StyleHint hint = QFont::SansSerif;
  if (family.startsWith("courier")) {
    families = {"Liberation Mono", "DejaVu Sans Mono", ToQString(font.family)};
    hint = QFont::Monospace;
  } else if (family.startsWith("arial") || family.startsWith("ms sans serif")) {
    families = {"Liberation Sans", "DejaVu Sans", ToQString(font.family)};
  } else {
    families = {ToQString(font.family), "Liberation Sans", "DejaVu Sans"};
  }
  QFont f;
  f.setFamilies(families);
  f.setStyleHint(hint);
  f.setPointSizeF(font.points > 0 ? font.points : 8.25);
  f.setBold(font.bold);
  return f;
}

int WindowsKeyCode(int k) {
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Pause:
      return 19;
    case Qt::Key_CapsLock:
      return 20;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    default:
      return 0;
  }
}

int ToModifiers(Qt::KeyboardModifiers m) {
  int bits = 0;
  if (m & Qt::ShiftModifier) bits |= kShift;
  if (m & Qt::ControlModifier) bits |= kCtrl;
  if (m & Qt::AltModifier) bits |= kAlt;
  return bits;
}

int ToButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return static_cast<int>(MouseButton::Left);
    case Qt::RightButton:
      return static_cast<int>(MouseButton::Right);
    case Qt::MiddleButton:
      return static_cast<int>(MouseButton::Middle);
    default:
      return 0;
  }
}

int ToButtons(Qt::MouseButtons b) {
  int bits = 0;
  if (b & Qt::LeftButton) bits |= static_cast<int>(MouseButton::Left);
  if (b & Qt::RightButton) bits |= static_cast<int>(MouseButton::Right);
  if (b & Qt::MiddleButton) bits |= static_cast<int>(MouseButton::Middle);
  return bits;
}

}  // namespace tess::platform::qt
