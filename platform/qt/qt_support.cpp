#include "platform/qt/qt_support.h"

#include <QFile>
#include <QKeyEvent>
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

namespace {

// The keys of the Russian layout's letters А to Я, by the Windows code of the key each
// lies on: Б is on the comma key, Ж on the semicolon key, and so on.
constexpr int kCyrillicKeys[32] = {
    70, 188, 68, 85, 76, 84,  186, 80, 66, 81, 82,  75, 86, 89,  74,  71,  // А to П
    72, 67,  78, 69, 65, 219, 87,  88, 73, 79, 221, 83, 77, 222, 190, 90,  // Р to Я
};

}  // namespace

int WindowsKeyCode(int k) {
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  // Qt names a letter key by its capital letter, also beyond ASCII.
  if (k >= 0x430 && k <= 0x44F) k -= 0x20;
  if (k >= 0x410 && k <= 0x42F) return kCyrillicKeys[k - 0x410];
  switch (k) {
    case 0x401:  // Ё
    case 0x451:  // ё
      return 192;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 9;
    case Qt::Key_Clear:
      return 12;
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
    case Qt::Key_Print:
      return 44;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Meta:
      return 91;
    case Qt::Key_Menu:
      return 93;
    case Qt::Key_NumLock:
      return 144;
    case Qt::Key_ScrollLock:
      return 145;
    // The shifted digits of the US layout come from the digit keys.
    case Qt::Key_ParenRight:
      return 48;
    case Qt::Key_Exclam:
      return 49;
    case Qt::Key_At:
      return 50;
    case Qt::Key_NumberSign:
    case 0x2116:  // №, on the key of 3 in the Russian layout
      return 51;
    case Qt::Key_Dollar:
      return 52;
    case Qt::Key_Percent:
      return 53;
    case Qt::Key_AsciiCircum:
      return 54;
    case Qt::Key_Ampersand:
      return 55;
    case Qt::Key_Asterisk:
      return 56;
    case Qt::Key_ParenLeft:
      return 57;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
      return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
      return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
      return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
      return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
      return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
      return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
      return 222;
    default:
      return 0;
  }
}

int WindowsKeyCode(const QKeyEvent& e) {
  const int k = e.key();
  if (e.modifiers() & Qt::KeypadModifier) {
    // The keypad's digits and signs have codes of their own; its other keys (Enter, and
    // the arrows without Num Lock) are the same as elsewhere.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return 96 + (k - Qt::Key_0);
    switch (k) {
      case Qt::Key_Asterisk:
        return 106;
      case Qt::Key_Plus:
        return 107;
      case Qt::Key_Minus:
        return 109;
      case Qt::Key_Period:
      case Qt::Key_Comma:
        return 110;
      case Qt::Key_Slash:
        return 111;
      default:
        break;
    }
  }
  if (const int code = WindowsKeyCode(k); code != 0) return code;
  // A key Qt has no name for may still type a letter.
  const QString text = e.text();
  return text.size() == 1 ? WindowsKeyCode(text.at(0).toUpper().unicode()) : 0;
}

QStringList ToNameFilters(const std::string& filter) {
  QStringList filters;
  if (filter.empty()) return filters;
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
    if (description.isEmpty() && pattern.isEmpty()) continue;  // a bar too many
    // Qt separates the patterns of one entry by blanks.
    QStringList patterns;
    for (const QString& one : pattern.split(QLatin1Char(';'))) {
      if (!one.trimmed().isEmpty()) patterns << one.trimmed();
    }
    pattern = patterns.join(QLatin1Char(' '));
    if (pattern.isEmpty()) pattern = QStringLiteral("*");
    if (description.isEmpty()) {
      filters << pattern;
      continue;
    }
    // A description that already names its patterns, as the old ones did, is shown as it
    // is; Qt takes the patterns from the last parenthesis.
    const QString named = QLatin1Char('(') + pattern + QLatin1Char(')');
    filters << (description.endsWith(named) ? description : description + QLatin1Char(' ') + named);
  }
  return filters;
}

QString ToQPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string FromQPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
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
