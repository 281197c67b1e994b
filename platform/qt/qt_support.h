// Conversions between the program's units and Qt's: twips and pixels, colour values,
// fonts, key codes and mouse buttons.
#pragma once

#include <QColor>
#include <QImage>
#include <QFont>
#include <QString>
#include <QStringList>
#include <Qt>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/controls.h"
#include "platform/services.h"

class QKeyEvent;

namespace tess::platform::qt {

inline constexpr double kTwipsPerPixel = 15.0;

inline int ToPixels(double twips) {
  const double px = std::round(twips / kTwipsPerPixel);
  // Far outside any screen either way; keeps the conversion defined.
  if (!(px > -1e6)) return -1000000;
  if (!(px < 1e6)) return 1000000;
  return static_cast<int>(px);
}
inline double ToTwips(double pixels) {
  return pixels * kTwipsPerPixel;
}

// The platform's picture (0xFFRRGGBB, row after row) as a Qt image of its own.
inline QImage ToQImage(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  QImage out(image.width, image.height, QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(image.pixels.data() + static_cast<size_t>(y) * image.width, image.width,
                reinterpret_cast<uint32_t*>(out.scanLine(y)));
  }
  return out;
}

inline QColor ToQColor(Colour c) {
  return QColor(Red(c), Green(c), Blue(c));
}
inline Colour FromQColor(const QColor& c) {
  return RGB(c.red(), c.green(), c.blue());
}

inline QString ToQString(const std::string& s) {
  return QString::fromStdString(s);
}

// The fonts the window asks for are those of an old Windows; these stand in for them with
// the same widths and Cyrillic letters.
QFont ToQFont(const Font& font);

// The Windows key code of a Qt key (Enter = 13, letters 65 to 90, ...); 0 for keys
// without one. A Cyrillic letter gives the code of the key it lies on in the Russian
// layout (А: 70, the key of F), as Windows reports it; punctuation the code of its key
// on the US layout.
int WindowsKeyCode(int qtKey);
// The same for a key press, telling the keypad's keys from the others.
int WindowsKeyCode(const QKeyEvent& e);

// The file dialogs' filter in the old form, pairs of description and pattern separated by
// bars ("Файл данных (*.0*)|*.0*", patterns joined by semicolons), as Qt's name filters
// ("Файл данных (*.0*)").
QStringList ToNameFilters(const std::string& filter);

// Paths as the file system spells them: the program holds them as UTF-8 bytes.
QString ToQPath(const std::string& path);
std::string FromQPath(const QString& path);

int ToModifiers(Qt::KeyboardModifiers m);
// The button of a press, or 0 for a button the program does not know.
int ToButton(Qt::MouseButton b);
// The buttons held during a move, as a bit set of MouseButton values (0: none).
int ToButtons(Qt::MouseButtons b);

}  // namespace tess::platform::qt
