/*
 * Lays out a colourway set as a PDF in memory, then puts the finished bytes on disk in one step.
 * Positions are reckoned in millimetres from the page's top left corner and turned into device
 * pixels only at the drawing calls. A running y moves down the page block by block and goes back
 * to the top margin with each new page. A failure while drawing returns before the target path is
 * touched; a failure while writing abandons the file and returns its reason.
 */
#include "platform/qt/colourway_sheet.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "store/atomic_file.h"

namespace tess::platform::qt {

namespace {

constexpr int kDpi = 300;
constexpr double kMargin = 12;       // mm
constexpr double kPictureSide = 52;  // mm, the larger side of a colourway's picture
constexpr double kRow = 3.9;         // mm, a swatch's line
constexpr double kGap = 7;           // mm between blocks

// At 300 dpi an inch of 25.4 mm is 300 pixels, so the 52 mm picture side comes to about 614.
double Px(double mm) {
  return mm * kDpi / 25.4;
}

QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString Hex(Colour c) {
  return QString::asprintf("#%02X%02X%02X", Red(c), Green(c), Blue(c));
}

// Copies row by row, because the source rows lie end to end while each QImage row has to be found
// with scanLine. A picture without width or height gives a null QImage, which the caller tests
// before drawing.
QImage ImageOf(const Image& image) {
  if (image.width < 1 || image.height < 1) return {};
  QImage q(image.width, image.height, QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(q.scanLine(y));
    std::copy_n(image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width, image.width, row);
  }
  return q;
}

QFont Font(double points, bool bold = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

}  // namespace

std::string WriteColourwaySheetPdf(const std::string& path, const ColourwaySheet& sheet) {
  // The inner scope ends the painter, the writer and the buffer, in that order, before the bytes
  // are read for the file.
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(kDpi);
    pdf.setTitle(Q(sheet.title));
    pdf.setCreator(QStringLiteral("Tessora"));
    pdf.setPageSize(QPageSize(sheet.paper == SheetPaper::A3 ? QPageSize::A3 : QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Portrait);
    // With no margins of the writer's own, the painter's origin is the paper's corner and kMargin
    // is applied by hand.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const double pageW = sheet.paper == SheetPaper::A3 ? 297 : 210;
    const double pageH = sheet.paper == SheetPaper::A3 ? 420 : 297;
    QPainter p;
    if (!p.begin(&pdf)) return "не удалось начать PDF";
    // One matched swatch anywhere turns the two library columns on for every block, so the tables
    // keep the same headings.
    const bool library = std::any_of(sheet.ways.begin(), sheet.ways.end(), [](const auto& w) {
      return std::any_of(w.swatches.begin(), w.swatches.end(),
                         [](const SheetSwatch& s) { return !s.library.empty(); });
    });

    double y = kMargin;
    p.setFont(Font(16, true));
    p.drawText(QRectF(Px(kMargin), Px(y), Px(pageW - 2 * kMargin), Px(9)),
               Qt::AlignLeft | Qt::AlignVCenter, Q(sheet.title));
    y += 9;
    p.setFont(Font(9));
    p.drawText(QRectF(Px(kMargin), Px(y), Px(pageW - 2 * kMargin), Px(6)),
               Qt::AlignLeft | Qt::AlignVCenter,
               Q(sheet.subtitle) + QStringLiteral(" — колоритов: %1").arg(sheet.ways.size()));
    y += 6 + kGap / 2;

    for (size_t i = 0; i < sheet.ways.size(); ++i) {
      const SheetColourway& way = sheet.ways[i];
      const QImage picture = ImageOf(way.picture);
      double pw = kPictureSide, ph = kPictureSide;
      if (!picture.isNull()) {
        // The larger side stays 52 mm: a picture of 100 by 200 has aspect 2 and is drawn 26 by 52.
        // Without a picture the full square stays reserved.
        const double aspect = static_cast<double>(picture.height()) / picture.width();
        if (aspect > 1)
          pw = kPictureSide / aspect;
        else
          ph = kPictureSide * aspect;
      }
      // Six millimetres for the name, then a heading line and a line a swatch: 16 swatches take 6
      // + 3.9 × 17 = 72.3 mm, more than the 58 a square picture needs.
      const double rows = 6 + kRow * static_cast<double>(way.swatches.size() + 1);
      const double block = std::max(ph + 6, rows);
      // The first block stays under the title even when it is too tall, since a new page would
      // leave the title alone.
      if (y + block > pageH - kMargin && i > 0) {
        pdf.newPage();
        y = kMargin;
      }
      p.setFont(Font(11, true));
      p.setPen(Qt::black);
      p.drawText(QRectF(Px(kMargin), Px(y), Px(pageW - 2 * kMargin), Px(6)),
                 Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("%1. %2").arg(i + 1).arg(Q(way.name)));
      const double top = y + 6;
      if (!picture.isNull()) {
        p.drawImage(QRectF(Px(kMargin), Px(top), Px(pw), Px(ph)), picture);
      }
      // The swatches' table beside the picture.
      const double x0 = kMargin + kPictureSide + 5;
      const double cols[] = {x0, x0 + 5, x0 + 11, x0 + 28, x0 + 64, x0 + 114};
      p.setFont(Font(6.5, true));
      const auto cell = [&](int c, double row, double width, const QString& text, bool right) {
        p.drawText(QRectF(Px(cols[c]), Px(top + row * kRow), Px(width), Px(kRow)),
                   (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
      };
      cell(1, 0, 5, QStringLiteral("№"), false);
      cell(2, 0, 17, QStringLiteral("Hex"), false);
      cell(3, 0, 36, QStringLiteral("CIELAB (D65) L, a, b"), false);
      if (library) {
        cell(4, 0, 50, QStringLiteral("Цвет библиотеки"), false);
        cell(5, 0, 18, QStringLiteral("ΔE2000"), false);
      }
      p.setFont(Font(6.5));
      for (size_t k = 0; k < way.swatches.size(); ++k) {
        const SheetSwatch& s = way.swatches[k];
        const double row = static_cast<double>(k) + 1;
        const QColor c(static_cast<int>(Red(s.rgb)), static_cast<int>(Green(s.rgb)),
                       static_cast<int>(Blue(s.rgb)));
        p.setPen(QPen(Qt::gray, 1));
        p.setBrush(c);
        p.drawRect(QRectF(Px(cols[0]), Px(top + row * kRow + 0.35), Px(4), Px(kRow - 0.7)));
        p.setPen(Qt::black);
        cell(1, row, 5, QString::number(k + 1), false);
        cell(2, row, 17, Hex(s.rgb), false);
        cell(3, row, 36,
             QStringLiteral("%1  %2  %3")
                 .arg(s.L, 0, 'f', 2)
                 .arg(s.a, 0, 'f', 2)
                 .arg(s.b, 0, 'f', 2),
             false);
        if (library && !s.library.empty()) {
          // Measured with the painter's current font, so the table font must be set before this;
          // 49 mm leaves a little air in the 50 mm column.
          const QString name =
              p.fontMetrics().elidedText(Q(s.library), Qt::ElideRight, static_cast<int>(Px(49)));
          cell(4, row, 50, name, false);
          cell(5, row, 18, QString::number(s.deltaE, 'f', 2), false);
        }
      }
      y += block + kGap;
    }
    if (!p.end()) return "не удалось закончить PDF";
  }
  AtomicFile file;
  int e = file.Open(path);
  if (e == 0) {
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file.file()) !=
        static_cast<size_t>(bytes.size())) {
      // A short write that left errno at zero still has to count as an error, hence EIO.
      e = errno ? errno : EIO;
    }
    if (e == 0) e = file.Commit();
  }
  if (e != 0) {
    // The reason is taken while the file is still as the failure left it, before Abandon.
    const std::string why = file.Reason(e);
    file.Abandon();
    return why;
  }
  return {};
}

}  // namespace tess::platform::qt
