// The faces of the three-dimensional buttons and the small pictures the toolbar shows on
// them, drawn at whatever size the button has.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>
#include <string>
#include <string_view>

class QPainter;

namespace tess::platform::qt {

struct ButtonFace {
  QColor face, text;
  QString caption;      // shown when there is no picture
  std::string picture;  // a name known to DrawPicture, or empty
  QFont font;
  bool sunken = false;  // pressed, or a toggle that is down
};

void DrawButton(QPainter& p, const QRect& r, const ButtonFace& face);

// Draws the named picture to fill `area`; false (and nothing drawn) for an unknown name.
// Names: "stop-card", "non-stop", "count-up:<text>", "count-down:<text>",
// "order-patterns-up", "order-palettes-up", "die", "screen", "demo", "database",
// "crossed-lines", "diskette".
bool DrawPicture(QPainter& p, const QRect& area, std::string_view name);

// The window's icon: a little ornament in sixteen colours.
QIcon ProgramIcon();

}  // namespace tess::platform::qt
