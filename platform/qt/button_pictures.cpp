/*
 * Paints button faces, their named pictures and the program's icon with QPainter, using no image
 * files. DrawButton lays down outline, face and bevel, then hands the remaining rectangle to
 * DrawPicture, and it falls back to the caption when that returns false. DrawPicture maps the
 * design grid onto the rectangle and picks a helper by name, so the helpers work purely in grid
 * units. Both save the painter on entry and restore it before returning, which lets the helpers
 * change pen, brush, font and render hints freely. ProgramIcon stands apart and computes its
 * pixels from a formula.
 */
#include "platform/qt/button_pictures.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tess::platform::qt {

namespace {

// Every picture is designed on a grid of this many units square.
constexpr double kGrid = 21.0;

// Serves both as the shadow under the die and as the dark edge of the button bevels, so a change
// here shows in both.
const QColor kShadow(128, 128, 128);
const QColor kGrey(192, 192, 192);

QFont PictureFont(double pixels, bool narrow = true) {
  QFont f;
  f.setFamilies(
      narrow ? QStringList{"Liberation Sans Narrow", "DejaVu Sans Condensed", "Liberation Sans"}
             : QStringList{"Liberation Sans", "DejaVu Sans"});
  f.setStyleHint(QFont::SansSerif);
  // Pixel sizes are whole numbers, so a request of 8.5 gives 9 and one of 8 gives 8; the floor of
  // 1 keeps the size valid. Inside a picture the unit is a grid unit, which the painter's scale
  // then enlarges.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  f.setBold(true);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

// Lines of text centred on the grid, each line `height` units high, in the largest size
// up to `pixels` that fits the width.
void CentredLines(QPainter& p, const QStringList& lines, QColor colour, double pixels,
                  double height, double width = kGrid - 2) {
  for (const QString& line : lines) {
    // The reduced size carries over to the following lines, so all lines end up in the size that
    // the widest one needs. Shrinking stops at 5 even if the text is still too wide; the clip set
    // by DrawPicture then cuts it off.
    while (pixels > 5 && QFontMetricsF(PictureFont(pixels)).horizontalAdvance(line) > width) {
      pixels -= 0.5;
    }
  }
  p.setFont(PictureFont(pixels));
  p.setPen(colour);
  // Centres the block of lines vertically: two lines of 9 start at (21 - 18) / 2 = 1.5, one line
  // of 12 starts at 4.5.
  const double top = (kGrid - height * lines.size()) / 2;
  for (int i = 0; i < lines.size(); ++i) {
    p.drawText(QRectF(0, top + i * height, kGrid, height), Qt::AlignCenter, lines[i]);
  }
}

void Fill(QPainter& p, QColor c) {
  p.fillRect(QRectF(0, 0, kGrid, kGrid), c);
}

// A downward arrow to the right of the digits 1, 2, 3.
QPolygonF DownArrow() {
  // The head reaches left to 7.5, clear of the digits, whose boxes end at 6.5. Both order pictures
  // share this outline, and the gradient and the colour bands are laid out to cover it.
  return QPolygonF({QPointF(11, 2), QPointF(16, 2), QPointF(16, 11), QPointF(19.5, 11),
                    QPointF(13.5, 19), QPointF(7.5, 11), QPointF(11, 11)});
}

void OrderDigits(QPainter& p) {
  p.setFont(PictureFont(7, false));
  p.setPen(Qt::black);
  const char* digits[] = {"1", "2", "3"};
  for (int i = 0; i < 3; ++i) {
    p.drawText(QRectF(0.5, 1 + i * 6.5, 6, 6.5), Qt::AlignCenter, digits[i]);
  }
}

void OrderPatterns(QPainter& p) {
  Fill(p, kGrey);
  OrderDigits(p);
  p.setRenderHint(QPainter::Antialiasing);
  // Runs across the arrow's width in grid units, from just left of the head at 7.5 to just right
  // of it at 19.5.
  QLinearGradient g(7, 0, 20, 0);
  g.setColorAt(0, QColor(40, 200, 40));
  g.setColorAt(1, QColor(0, 120, 0));
  p.setBrush(g);
  p.setPen(QPen(QColor(0, 70, 0), 1));
  p.drawPolygon(DownArrow());
}

void OrderPalettes(QPainter& p) {
  Fill(p, kGrey);
  OrderDigits(p);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  arrow.addPolygon(DownArrow());
  arrow.closeSubpath();
  p.save();
  // This replaces the clip to the grid, so the save and restore around the bands are needed to
  // bring that one back. The outline is drawn after the restore, because the arrow's clip would
  // cut away the outer half of its pen.
  p.setClipPath(arrow);
  const QColor bands[] = {QColor(230, 0, 0),  QColor(255, 150, 0), QColor(255, 240, 0),
                          QColor(0, 190, 0),  QColor(0, 170, 255), QColor(0, 0, 230),
                          QColor(160, 0, 200)};
  // Seven bands 2.5 apart start at 2 and end at 19.6, covering the arrow from 2 to 19. Each is 0.1
  // higher than the step, so neighbours overlap and no grey shows between them.
  for (int i = 0; i < 7; ++i) p.fillRect(QRectF(0, 2 + i * 2.5, kGrid, 2.6), bands[i]);
  p.restore();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.drawPolygon(DownArrow());
}

void Die(QPainter& p) {
  Fill(p, kGrey);
  p.setRenderHint(QPainter::Antialiasing);
  // A shadow under the die lifts it off the face.
  p.setPen(Qt::NoPen);
  p.setBrush(kShadow);
  p.drawRoundedRect(QRectF(4, 4, 15, 15), 3, 3);
  p.setBrush(Qt::white);
  p.setPen(QPen(Qt::black, 1));
  p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(180, 0, 0));
  const QPointF pips[] = {QPointF(6.5, 6.5), QPointF(13.5, 6.5), QPointF(10, 10),
                          QPointF(6.5, 13.5), QPointF(13.5, 13.5)};
  for (const QPointF& c : pips) p.drawEllipse(c, 1.7, 1.7);
}

void Screen(QPainter& p) {
  Fill(p, kGrey);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(60, 60, 70));
  p.drawRoundedRect(QRectF(1.5, 1.5, 18, 13.5), 1.5, 1.5);
  p.setPen(QPen(QColor(110, 100, 0), 1));
  p.setBrush(QColor(255, 240, 0));
  p.drawRect(QRectF(3.5, 3.5, 14, 9.5));
  // A glint in the corner of the glass.
  p.setPen(QPen(QColor(255, 255, 200), 1));
  p.drawLine(QPointF(5, 5), QPointF(8, 5));
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(90, 90, 100));
  p.drawRect(QRectF(8.5, 15, 4, 2.5));
  p.drawRoundedRect(QRectF(4.5, 17.5, 12, 2.5), 1, 1);
}

void Crosshair(QPainter& p) {
  Fill(p, kGrey);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 0, 200), 1.2));
  p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  // Smoothing is kept for the circle but switched off for the straight lines, which would
  // otherwise blur over neighbouring pixels.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.drawLine(QPointF(10.5, 1), QPointF(10.5, 20));
  p.drawLine(QPointF(1, 10.5), QPointF(20, 10.5));
  p.setPen(QPen(Qt::red, 1));
  p.drawPoint(QPointF(10.5, 10.5));
}

void Diskette(QPainter& p) {
  Fill(p, kGrey);
  p.setRenderHint(QPainter::Antialiasing);
  // Body with the notched corner.
  QPolygonF body({QPointF(2.5, 2.5), QPointF(16.5, 2.5), QPointF(18.5, 4.5), QPointF(18.5, 18.5),
                  QPointF(2.5, 18.5)});
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(30, 40, 110));
  p.drawPolygon(body);
  // Metal shutter with its window.
  p.setPen(QPen(QColor(70, 70, 70), 1));
  p.setBrush(QColor(205, 205, 215));
  p.drawRect(QRectF(6.5, 2.5, 8, 6));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 40, 110));
  p.drawRect(QRectF(11, 3.5, 2, 4));
  // Label.
  p.setPen(QPen(QColor(70, 70, 70), 0.8));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(5, 11, 11, 7.5));
  p.setPen(QPen(QColor(200, 0, 0), 0.8));
  p.drawLine(QPointF(6.5, 13.5), QPointF(14.5, 13.5));
  p.setPen(QPen(QColor(120, 120, 120), 0.8));
  p.drawLine(QPointF(6.5, 16), QPointF(14.5, 16));
}

}  // namespace

// Returns false, with nothing painted, for an empty area or an unknown name; DrawButton relies on
// this to show the caption instead. A new picture needs a branch in the chain below.
bool DrawPicture(QPainter& p, const QRect& area, std::string_view name) {
  if (area.width() <= 0 || area.height() <= 0) return false;
  p.save();
  // The smaller side sets the scale, so the picture stays square and is centred along the longer
  // side. An area of 42 by 30 gives a scale of 30 / 21 and a left margin of 6.
  const double scale = std::min(area.width(), area.height()) / kGrid;
  p.translate(area.x() + (area.width() - kGrid * scale) / 2,
              area.y() + (area.height() - kGrid * scale) / 2);
  p.scale(scale, scale);
  p.setClipRect(QRectF(0, 0, kGrid, kGrid));
  bool known = true;
  const auto countText = [&](std::string_view prefix) {
    // The text after the prefix is the label itself: "count-up:12" shows "12".
    return QString::fromUtf8(name.data() + prefix.size(),
                             static_cast<int>(name.size() - prefix.size()));
  };
  if (name == "stop-card") {
    Fill(p, QColor(210, 0, 0));
    CentredLines(p, {"STOP", "CARD"}, Qt::white, 9, 9);
  } else if (name == "non-stop") {
    Fill(p, QColor(0, 200, 0));
    CentredLines(p, {"NON", "STOP"}, Qt::black, 9, 9);
  } else if (name.starts_with("count-up:")) {
    Fill(p, kGrey);
    CentredLines(p, {countText("count-up:")}, Qt::black, 10, 12);
  } else if (name.starts_with("count-down:")) {
    Fill(p, QColor(255, 255, 0));
    CentredLines(p, {countText("count-down:")}, Qt::black, 10, 12);
  } else if (name == "order-patterns-up") {
    OrderPatterns(p);
  } else if (name == "order-palettes-up") {
    OrderPalettes(p);
  } else if (name == "die") {
    Die(p);
  } else if (name == "screen") {
    Screen(p);
  } else if (name == "demo") {
    Fill(p, kGrey);
    CentredLines(p, {"DEMO", "DEMO"}, QColor(0, 0, 150), 9, 9);
  } else if (name == "database") {
    Fill(p, QColor(0, 0, 130));
    CentredLines(p, {"DATA", "BASE"}, QColor(255, 255, 120), 9, 9);
  } else if (name == "crossed-lines") {
    Crosshair(p);
  } else if (name == "diskette") {
    Diskette(p);
  } else {
    known = false;
  }
  p.restore();
  return known;
}

void DrawButton(QPainter& p, const QRect& r, const ButtonFace& face) {
  if (r.width() < 4 || r.height() < 4) return;
  p.save();
  // QRect's right and bottom are the last pixels inside the rectangle, not one past it, so the
  // outline stays within r.
  const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  // Outline with the corners left out, which rounds them a little.
  p.setPen(Qt::black);
  p.drawLine(l + 1, t, rt - 1, t);
  p.drawLine(l + 1, b, rt - 1, b);
  p.drawLine(l, t + 1, l, b - 1);
  p.drawLine(rt, t + 1, rt, b - 1);
  const QRect inner = r.adjusted(1, 1, -1, -1);
  p.fillRect(inner, face.face);
  const bool picture = !face.picture.empty();
  // Pictures fill the button; captions get the deeper bevel of a push button.
  const int bevel = picture || inner.height() < 18 ? 1 : 2;
  QRect content = inner.adjusted(bevel, bevel, -bevel, -bevel);
  if (face.sunken) {
    // Sunken: the shadow falls on the upper left edge and the face moves down and right.
    p.setPen(kShadow);
    for (int i = 0; i < bevel; ++i) {
      p.drawLine(inner.left(), inner.top() + i, inner.right(), inner.top() + i);
      p.drawLine(inner.left() + i, inner.top(), inner.left() + i, inner.bottom());
    }
    content.translate(1, 1);
  } else {
    // Shadow follows white in each pass, so it wins the corner pixels they share. The white lines
    // stop i pixels short, which keeps the second pass off the shadow drawn by the first.
    for (int i = 0; i < bevel; ++i) {
      p.setPen(Qt::white);
      p.drawLine(inner.left(), inner.top() + i, inner.right() - i, inner.top() + i);
      p.drawLine(inner.left() + i, inner.top(), inner.left() + i, inner.bottom() - i);
      p.setPen(kShadow);
      p.drawLine(inner.left() + i, inner.bottom() - i, inner.right(), inner.bottom() - i);
      p.drawLine(inner.right() - i, inner.top() + i, inner.right() - i, inner.bottom());
    }
  }
  // When sunken, the clip grows by one pixel to the right and bottom to make room for the content
  // shifted by (1, 1); without that its last row and column would be lost.
  p.setClipRect(
      inner.adjusted(bevel, bevel, -bevel + (face.sunken ? 1 : 0), -bevel + (face.sunken ? 1 : 0)));
  if (!picture || !DrawPicture(p, content, face.picture)) {
    p.setFont(face.font);
    p.setPen(face.text);
    p.drawText(content, Qt::AlignCenter, face.caption);
  }
  if (face.sunken && picture) {
    // A dark line inside the shadow, so that a picture button that is down reads as
    // pressed in, whatever its picture's colours.
    p.setPen(QColor(64, 64, 64));
    // Falls on the strip between the shadow and the picture that the shift left free, so it covers
    // none of the picture. It has to lie inside the clip set above, which starts at this same row
    // and column.
    p.drawLine(inner.left() + 1, inner.top() + 1, inner.right(), inner.top() + 1);
    p.drawLine(inner.left() + 1, inner.top() + 1, inner.left() + 1, inner.bottom());
  }
  p.restore();
}

// Builds pixmaps, so Qt's application object must exist before the call.
QIcon ProgramIcon() {
  // Sixteen colours of a warm palette over a few waves: the kind of ornament the program
  // paints.
  static const QRgb palette[16] = {
      qRgb(0, 0, 128),    qRgb(0, 64, 192),    qRgb(0, 128, 255),   qRgb(0, 192, 192),
      qRgb(0, 160, 64),   qRgb(96, 208, 0),    qRgb(224, 224, 0),   qRgb(255, 176, 0),
      qRgb(255, 112, 0),  qRgb(224, 32, 0),    qRgb(160, 0, 64),    qRgb(128, 0, 160),
      qRgb(176, 96, 255), qRgb(255, 160, 224), qRgb(255, 255, 192), qRgb(255, 255, 255)};
  QIcon icon;
  for (int size : {16, 32, 48}) {
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Maps pixel centres to the range -1 to 1, so the three sizes show the same ornament: at
        // size 16, x = 0 gives -0.9375 and x = 15 gives 0.9375.
        const double u = (x + 0.5) / size * 2 - 1, v = (y + 0.5) / size * 2 - 1;
        // The waves add up to at most 7.5 either way, so z stays between 0.5 and 15.5 and its
        // whole part is a valid palette index; the clamp matters once an amplitude is raised. Near
        // the centre z is about 10, which picks palette[10].
        const double z = 8 + 4 * std::sin(6 * u * v) + 2 * std::cos(9 * (u * u + v * v)) +
                         1.5 * std::sin(5 * u) * std::sin(5 * v);
        image.setPixel(x, y, palette[std::clamp(static_cast<int>(z), 0, 15)]);
      }
    }
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace tess::platform::qt
