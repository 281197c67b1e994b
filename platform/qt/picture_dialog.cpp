/*
 * A modal dialog in which the user picks what picture to save (the view as shown, the pattern at a
 * chosen size, or a repeat), its size and resolution, while a small preview follows the choice.
 * The widgets and the size kept in pixels and centimetres live in one Parts object, and signal
 * handlers update that state first and then call a common lambda. That lambda rewrites the
 * summary, enables or disables OK and asks the previewer for a numbered job. Finished pictures and
 * sketches come back through a callback that uses the numbers to drop outdated ones. Whoever runs
 * the dialog reads the choice from the widgets once it has been accepted.
 */
#include "platform/qt/picture_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>

#include "platform/qt/previewer.h"
#include "platform/qt/qt_support.h"
#include "platform/qt/screen_fit.h"

namespace tess::platform::qt {

namespace {

constexpr double kCmPerInch = 2.54;

// What a preview of the picture dialog paints: the choice at the preview's size.
struct PictureJob {
  PictureChoice choice;
  // The pixels to paint. The width and height inside the choice stay those of the full picture, so
  // a painter can tell the real size from the preview's.
  QSize size;
};
using PicturePreviewer = Previewer<PictureJob>;

// Goes through the user's default locale, so 12.5 reads "12,5" where the comma is the decimal
// sign.
QString Number(double v, int decimals) {
  return QLocale().toString(v, 'f', decimals);
}

}  // namespace

// Fits the picture's proportions into the preview area: the full width is tried first, and if the
// height then overflows, the full height is taken and the width worked back. A size below 1 has no
// proportions and would divide by zero, so it gets the whole area.
QSize PreviewSize(int width, int height) {
  if (width < 1 || height < 1) return {PictureDialog::kPreviewWidth, PictureDialog::kPreviewHeight};
  int w = PictureDialog::kPreviewWidth;
  int h = static_cast<int>(std::lround(static_cast<double>(w) * height / width));
  if (h > PictureDialog::kPreviewHeight) {
    h = PictureDialog::kPreviewHeight;
    w = static_cast<int>(std::lround(static_cast<double>(h) * width / height));
  }
  // A very long, thin picture rounds to 0 on its short side; one pixel is kept so that there is
  // still an image to paint.
  return {std::max(w, 1), std::max(h, 1)};
}

struct PictureDialog::Parts {
  // A copy, because the handlers read the presets and limits long after the constructor's
  // reference may have ended.
  PictureDialogRequest request;
  // The widget pointers here do not own: the widgets belong to the dialog through Qt's parent
  // tree.
  QButtonGroup* kinds = nullptr;
  QRadioButton* asShown = nullptr;
  QRadioButton* pattern = nullptr;
  QRadioButton* repeat = nullptr;
  QComboBox* repeatKinds = nullptr;
  QCheckBox* seams = nullptr;
  QGroupBox* sizeGroup = nullptr;
  QComboBox* presets = nullptr;
  QComboBox* units = nullptr;
  QDoubleSpinBox* width = nullptr;
  QDoubleSpinBox* height = nullptr;
  QSpinBox* dpi = nullptr;
  QLabel* summary = nullptr;
  QLabel* preview = nullptr;
  QPushButton* ok = nullptr;
  // Goes with Parts, which the dialog destroys before its base class deletes the child widgets, so
  // the preview label outlives the previewer.
  std::unique_ptr<PicturePreviewer> previewer;

  // The chosen size in pixels, and as lengths: the spin boxes show one or the other. The
  // lengths are kept as typed, so that another resolution keeps them exactly, and are
  // never worked back from pixels rounded at some other resolution.
  int pixelWidth = 0, pixelHeight = 0;
  double cmWidth = 0, cmHeight = 0;
  // The three numbers keep the order shown <= drawn <= job. Jobs count from 1, which leaves 0 to
  // mean that nothing has been asked for or painted yet.
  uint64_t job = 0;    // the newest preview asked for
  uint64_t shown = 0;  // the newest finished preview on the screen
  uint64_t drawn = 0;  // the newest preview or sketch on the screen
  int previewsShown = 0;
  QImage last;

  // Depends on the order in which the unit names are added: 0 is pixels, 1 is centimetres.
  bool centimetres() const { return units->currentIndex() == 1; }
  PictureKind Kind() const {
    return repeat->isChecked()    ? PictureKind::Repeat
           : pattern->isChecked() ? PictureKind::Pattern
                                  : PictureKind::AsShown;
  }
  // The largest width or height in pixels; a request without a positive limit gets 20000. The
  // result is at least 1, as the clamps to the range from 1 to this value need.
  int maxSide() const { return request.maxSide > 0 ? request.maxSide : 20000; }
  int ToPixels(double cm) const {
    // 10 cm at 300 dots per inch is 1181.1, so 1181 pixels. The cap below keeps the conversion to
    // int defined for lengths whose pixel count would not fit. The result may be 0 or above the
    // limit; the fit check after a change deals with that.
    const double px = std::round(cm / kCmPerInch * dpi->value());
    return px > 1e9 ? 1000000000 : static_cast<int>(px);
  }
  double ToCm(int px) const { return px * kCmPerInch / std::max(1, dpi->value()); }

  // The spin boxes from the pixels, without their change signals.
  void ShowSize() {
    // Decimals and range go in before the value, since a spin box rounds and clamps what it is
    // given by the settings it has at that moment. Changing the range can itself move the old
    // value, hence the blocker here too.
    for (QDoubleSpinBox* box : {width, height}) {
      const QSignalBlocker quiet(box);
      if (centimetres()) {
        // Any length may be typed; the summary says when it makes too many pixels.
        box->setDecimals(2);
        box->setRange(0.01, 100000);
        box->setSingleStep(0.5);
      } else {
        box->setDecimals(0);
        box->setRange(1, maxSide());
        box->setSingleStep(10);
      }
    }
    const QSignalBlocker w(width), h(height);
    // In pixels the box clamps a size above the limit, while pixelWidth and pixelHeight keep the
    // larger number until TakeSize reads the boxes back.
    width->setValue(centimetres() ? cmWidth : pixelWidth);
    height->setValue(centimetres() ? cmHeight : pixelHeight);
  }
  // The lengths of pixels set otherwise than as lengths.
  void KeepLengths() {
    cmWidth = ToCm(pixelWidth);
    cmHeight = ToCm(pixelHeight);
  }
  // The pixels of the lengths kept, at the resolution now chosen.
  void PixelsOfLengths() {
    pixelWidth = ToPixels(cmWidth);
    pixelHeight = ToPixels(cmHeight);
  }
  // The size from the box the user changed alone: the other box shows its value rounded.
  void TakeSize(QDoubleSpinBox* box) {
    // Reading both boxes would let the rounding in. 1000 pixels at 1200 dots per inch are 2.1167
    // cm, shown as 2.12, and 2.12 cm would come back as 1002 pixels.
    const bool isWidth = box == width;
    int& px = isWidth ? pixelWidth : pixelHeight;
    double& cm = isWidth ? cmWidth : cmHeight;
    if (centimetres()) {
      cm = box->value();
      px = ToPixels(cm);
    } else {
      px = static_cast<int>(box->value());
      cm = ToCm(px);
    }
  }
  // The preset's name stands only while the size is the preset's.
  void ShowPreset() {
    // Entry 0 is the user's own size, so preset k sits at k + 1. A preset without a resolution
    // matches at whatever one is set, and of two presets that both match the first is named.
    int match = 0;
    for (size_t k = 0; k < request.presets.size(); ++k) {
      const PicturePreset& preset = request.presets[k];
      if (preset.width == pixelWidth && preset.height == pixelHeight &&
          (preset.dpi <= 0 || preset.dpi == dpi->value())) {
        match = static_cast<int>(k) + 1;
        break;
      }
    }
    if (presets->currentIndex() == match) return;
    // Without the blocker, naming the preset would run the handler that applies it, which sets the
    // size again and may switch the kind of picture.
    const QSignalBlocker quiet(presets);
    presets->setCurrentIndex(match);
  }

  PictureChoice Choice() const {
    PictureChoice c;
    c.kind = Kind();
    c.dpi = dpi->value();
    // The picture as shown ignores the size boxes, but their values are kept and return when
    // another kind is picked.
    if (c.kind == PictureKind::AsShown) {
      c.width = request.shownWidth;
      c.height = request.shownHeight;
    } else {
      c.width = pixelWidth;
      c.height = pixelHeight;
    }
    // The combo's entries stand in the order of the enum, so the index is the value. With nothing
    // selected the index is -1, which is taken as the first kind.
    c.repeat = static_cast<RepeatKind>(std::max(0, repeatKinds->currentIndex()));
    c.seams = seams->isChecked();
    return c;
  }
};

PictureDialog::PictureDialog(const PictureDialogRequest& request, QWidget* parent)
    : QDialog(parent), p_(std::make_unique<Parts>()) {
  Parts& p = *p_;
  p.request = request;
  setWindowTitle(ToQString(request.title));
  setObjectName(QStringLiteral("PictureDialog"));

  const auto radio = [this](const char* name, const QString& text) {
    auto* b = new QRadioButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  p.asShown = radio("asShown", QString::fromUtf8("Как на экране: %1 × %2 точек")
                                   .arg(request.shownWidth)
                                   .arg(request.shownHeight));
  p.pattern = radio("pattern", QString::fromUtf8("Текущий узор в выбранном размере"));
  p.repeat = radio("repeat", QString::fromUtf8("Раппорт, который складывается без шва:"));
  p.repeatKinds = new QComboBox(this);
  p.repeatKinds->setObjectName(QStringLiteral("repeatKinds"));
  p.repeatKinds->setAccessibleName(QString::fromUtf8("Вид раппорта"));
  // In the order of RepeatKind.
  for (const char* text :
       {"зеркальный (pmm): узор и его отражения, вдвое больше",
        "истинный, наименьший, какой позволяет узор", "истинный прямой",
        "истинный со сдвигом по вертикали на половину",
        "истинный со сдвигом по горизонтали на половину", "калейдоскоп квадратный (p4m)",
        "калейдоскоп шестиугольный (p3m1)", "калейдоскоп шестиугольный (p6m)"}) {
    p.repeatKinds->addItem(QString::fromUtf8(text));
  }
  // Signals are connected further down, so setting the initial values here starts no preview; the
  // one call at the end of the constructor covers them together.
  p.repeatKinds->setCurrentIndex(static_cast<int>(request.initial.repeat));
  p.seams = new QCheckBox(QString::fromUtf8("Показать швы"), this);
  p.seams->setObjectName(QStringLiteral("seams"));
  p.seams->setChecked(request.initial.seams);
  p.kinds = new QButtonGroup(this);
  p.kinds->addButton(p.asShown);
  p.kinds->addButton(p.pattern);
  p.kinds->addButton(p.repeat);
  kindButton(request.initial.kind)->setChecked(true);
  auto* kindBox = new QGroupBox(QString::fromUtf8("Что сохранить"), this);
  auto* kindLayout = new QVBoxLayout(kindBox);
  for (QRadioButton* b : {p.asShown, p.pattern, p.repeat}) kindLayout->addWidget(b);
  kindLayout->addWidget(p.repeatKinds);
  kindLayout->addWidget(p.seams);
  if (!request.current.empty()) {
    auto* current = new QLabel(ToQString(request.current), kindBox);
    current->setObjectName(QStringLiteral("current"));
    // A label left to guess would render text that looks like markup; this shows the description
    // letter for letter.
    current->setTextFormat(Qt::PlainText);
    current->setWordWrap(true);
    kindLayout->addWidget(current);
  }

  p.presets = new QComboBox(this);
  p.presets->setObjectName(QStringLiteral("presets"));
  p.presets->addItem(QString::fromUtf8("Свой размер"));
  for (const PicturePreset& preset : request.presets) {
    p.presets->addItem(QString::fromUtf8("%1: %2 × %3")
                           .arg(ToQString(preset.name))
                           .arg(preset.width)
                           .arg(preset.height));
  }
  p.width = new QDoubleSpinBox(this);
  p.width->setObjectName(QStringLiteral("width"));
  p.height = new QDoubleSpinBox(this);
  p.height->setObjectName(QStringLiteral("height"));
  // Made in the order of the form's rows, which is the order Tab goes through them.
  p.units = new QComboBox(this);
  p.units->setObjectName(QStringLiteral("units"));
  p.units->addItems({QString::fromUtf8("точки"), QString::fromUtf8("сантиметры")});
  p.dpi = new QSpinBox(this);
  p.dpi->setObjectName(QStringLiteral("dpi"));
  p.dpi->setRange(1, 10000);
  // Must be set before the lengths are worked out below, since they divide by the resolution.
  p.dpi->setValue(request.initial.dpi > 0 ? request.initial.dpi : 300);
  p.pixelWidth = std::clamp(request.initial.width > 0 ? request.initial.width : request.shownWidth,
                            1, p.maxSide());
  p.pixelHeight = std::clamp(
      request.initial.height > 0 ? request.initial.height : request.shownHeight, 1, p.maxSide());
  // Lengths first, then the boxes, then the preset: ShowSize reads the lengths and the unit, and
  // ShowPreset compares pixels and resolution.
  p.KeepLengths();
  p.ShowSize();
  p.ShowPreset();  // a size that is a preset's opens under its name
  // A number typed counts when Enter is pressed or the field is left, not digit by digit:
  // "200" would pass through 2 and 20 dots per inch on its way.
  for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{p.width, p.height, p.dpi}) {
    box->setKeyboardTracking(false);
  }

  p.sizeGroup = new QGroupBox(QString::fromUtf8("Размер"), this);
  p.sizeGroup->setObjectName(QStringLiteral("size"));
  auto* form = new QFormLayout(p.sizeGroup);
  form->addRow(QString::fromUtf8("Заготовка"), p.presets);
  form->addRow(QString::fromUtf8("Ширина"), p.width);
  form->addRow(QString::fromUtf8("Высота"), p.height);
  form->addRow(QString::fromUtf8("Единицы"), p.units);
  form->addRow(QString::fromUtf8("Точек на дюйм"), p.dpi);

  p.summary = new QLabel(this);
  p.summary->setObjectName(QStringLiteral("summary"));
  p.summary->setWordWrap(true);
  p.summary->setTextFormat(Qt::PlainText);

  p.preview = new QLabel(this);
  p.preview->setObjectName(QStringLiteral("preview"));
  p.preview->setAccessibleName(QString::fromUtf8("Картинка"));
  // PreviewSize stays within these same bounds, so the picture fits without scaling and the layout
  // does not move as its proportions change.
  p.preview->setFixedSize(kPreviewWidth, kPreviewHeight);
  p.preview->setAlignment(Qt::AlignCenter);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  p.ok = buttons->button(QDialogButtonBox::Ok);
  p.ok->setText(QString::fromUtf8("Сохранить…"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* left = new QVBoxLayout;
  left->addWidget(p.preview);
  left->addWidget(p.summary);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(kindBox);
  right->addWidget(p.sizeGroup);
  right->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right, 1);
  LayOutFitting(*this, columns, buttons);

  PicturePreviewer::Paint paint;
  if (request.preview) {
    // The preview function is copied into the closure, so painting does not reach into the
    // dialog's own state.
    paint = [preview = request.preview](const PictureJob& j, const std::atomic<bool>& cancelled,
                                        Image& out, const PicturePreviewer::Sketch& sketch) {
      return preview(j.choice, j.size.width(), j.size.height(), cancelled, out, sketch);
    };
  }
  p.previewer = std::make_unique<PicturePreviewer>(
      paint, this, [this](uint64_t job, const Image& image, bool finished) {
        Parts& q = *p_;
        // With a sketch of job 5 on the screen, the finished picture of job 4 is dropped, while
        // that of job 5 passes because shown is still behind. Once job 5 is finished, a late
        // sketch of it is dropped by the second test.
        if (job < q.drawn || (job == q.shown && q.shown > 0)) return;  // a newer one is there
        const QImage shown = ToQImage(image);
        q.preview->setPixmap(QPixmap::fromImage(shown));
        q.drawn = job;
        // A sketch changes the label and drawn, but not the last image, the count or the summary.
        if (!finished) return;  // a sketch, until the picture itself comes
        // A repeat's preview says which tile it found, or why there is none.
        if (!image.note.empty() && job == q.job) q.summary->setText(ToQString(image.note));
        q.last = shown;
        q.shown = job;
        ++q.previewsShown;
      });

  // After every change: the summary, the OK button and a new preview.
  const auto changed = [this] {
    // Reads the widgets through p_ when it runs. It captures just the dialog's pointer, so the
    // handlers can hold copies of it after the constructor has returned.
    Parts& q = *p_;
    const PictureChoice c = q.Choice();
    const bool sized = c.kind != PictureKind::AsShown;
    q.sizeGroup->setEnabled(sized);
    q.repeatKinds->setEnabled(c.kind == PictureKind::Repeat);
    q.seams->setEnabled(c.kind == PictureKind::Repeat);
    // Typed lengths can miss the limits at both ends: 200 cm at 300 dots per inch make 23622
    // pixels, above the default 20000, and 0.01 cm at 100 makes 0.
    const bool fits =
        c.width >= 1 && c.height >= 1 && c.width <= q.maxSide() && c.height <= q.maxSide();
    QString text;
    if (!fits) {
      text = QString::fromUtf8(
                 "Такой картинки не нарисовать: %1 × %2 точек, а ширина и высота "
                 "могут быть от 1 до %3 точек.")
                 .arg(c.width)
                 .arg(c.height)
                 .arg(q.maxSide());
    } else if (!sized) {
      text = QString::fromUtf8("Картинка %1 × %2 точек, точка в точку как на экране.")
                 .arg(c.width)
                 .arg(c.height);
    } else if (c.kind == PictureKind::Repeat && c.repeat != RepeatKind::Mirror) {
      // For these repeats the chosen size is a target, not the result, so the text promises no
      // exact numbers; the preview's note takes its place if there is one.
      text = QString::fromUtf8(
                 "Раппорт как можно ближе к %1 × %2 см при %3 точек на дюйм: "
                 "подбирается…")
                 .arg(Number(q.ToCm(c.width), 1))
                 .arg(Number(q.ToCm(c.height), 1))
                 .arg(c.dpi);
    } else {
      // A mirror repeat holds the pattern and its reflections, twice as wide and twice as high. A
      // pattern of 1000 × 800 at 254 dots per inch is announced as 2000 × 1600 pixels and 20 × 16
      // cm.
      const int k = c.kind == PictureKind::Repeat ? 2 : 1;
      text = (k == 2 ? QString::fromUtf8("Раппорт %1 × %2 точек (узор %3 × %4 и его отражения)")
                           .arg(k * c.width)
                           .arg(k * c.height)
                           .arg(c.width)
                           .arg(c.height)
                     : QString::fromUtf8("Картинка %1 × %2 точек").arg(c.width).arg(c.height)) +
             QString::fromUtf8(": %1 × %2 см при %3 точек на дюйм.")
                 .arg(Number(q.ToCm(k * c.width), 1))
                 .arg(Number(q.ToCm(k * c.height), 1))
                 .arg(c.dpi);
    }
    q.summary->setText(text);
    q.summary->setStyleSheet(fits ? QString() : QStringLiteral("color: #b00000"));
    q.ok->setEnabled(fits);
    // A size that does not fit starts no job, and the picture already on the screen stays. The
    // number is raised before use, so the first job is 1.
    if (fits) q.previewer->Request(++q.job, PictureJob{c, PreviewSize(c.width, c.height)});
  };
  // An edit of a size by hand keeps the preset's name only where it gives the preset's size.
  const auto edited = [this, changed](QDoubleSpinBox* box) {
    Parts& q = *p_;
    q.TakeSize(box);
    q.ShowPreset();
    changed();
  };
  connect(p.kinds, &QButtonGroup::buttonToggled, this, [changed](QAbstractButton*, bool on) {
    // Changing the kind toggles two buttons, one off and one on; reacting to the second alone
    // avoids a job for the same change twice.
    if (on) changed();
  });
  // A kind of repeat chosen is a repeat to save.
  connect(p.repeatKinds, &QComboBox::currentIndexChanged, this, [this, changed] {
    // The combo is disabled for the other kinds, so this matters when the index is set from code.
    // Checking the button already runs the update once; the call below asks again, and the newer
    // job takes over.
    if (!p_->repeat->isChecked()) p_->repeat->setChecked(true);
    changed();
  });
  connect(p.seams, &QCheckBox::toggled, this, [changed] { changed(); });
  connect(p.width, &QDoubleSpinBox::valueChanged, this, [edited, this] { edited(p_->width); });
  connect(p.height, &QDoubleSpinBox::valueChanged, this, [edited, this] { edited(p_->height); });
  connect(p.units, &QComboBox::currentIndexChanged, this, [this, changed] {
    Parts& q = *p_;
    q.ShowSize();
    // Pixels beyond the largest size are brought within it; centimetres are shown rounded
    // but keep the pixels as they were.
    if (!q.centimetres()) {
      // With a limit of 20000, 200 cm at 300 dots per inch (23622 pixels) becomes 20000 pixels and
      // 169.33 cm. The lengths are now those of whole pixels: 10 cm turns into 1181 pixels and
      // 9.9991 cm.
      q.TakeSize(q.width);
      q.TakeSize(q.height);
      q.ShowPreset();
    }
    changed();
  });
  // Centimetres stay what they are at another resolution, so the pixels follow; pixels
  // stay pixels, and their lengths follow.
  connect(p.dpi, &QSpinBox::valueChanged, this, [this, changed] {
    Parts& q = *p_;
    // At 600 instead of 300 dots per inch, 10 cm go from 1181 to 2362 pixels, while 1181 pixels
    // shrink from 10 cm to 5. Either way the numbers in the size boxes stay the same, so ShowSize
    // is not needed.
    if (q.centimetres()) {
      q.PixelsOfLengths();
    } else {
      q.KeepLengths();
    }
    q.ShowPreset();
    changed();
  });
  connect(p.presets, &QComboBox::currentIndexChanged, this, [this, changed](int index) {
    Parts& q = *p_;
    // Picking "own size" changes nothing: the current size is where the user starts from. The test
    // also covers an index of -1.
    if (index < 1 || index > static_cast<int>(q.request.presets.size())) return;
    const PicturePreset& preset = q.request.presets[static_cast<size_t>(index - 1)];
    q.pixelWidth = std::clamp(preset.width, 1, q.maxSide());
    q.pixelHeight = std::clamp(preset.height, 1, q.maxSide());
    if (preset.dpi > 0) {
      // In centimetres the resolution's handler would recompute the pixels from the old lengths
      // and overwrite the preset's size just set above.
      const QSignalBlocker quiet(q.dpi);
      q.dpi->setValue(preset.dpi);
    }
    // Has to follow the new resolution, or the lengths would be worked out with the old one;
    // ShowSize then shows them.
    q.KeepLengths();
    q.ShowSize();
    // A preset is a size to paint the pattern at.
    if (q.asShown->isChecked()) q.pattern->setChecked(true);
    changed();
  });
  // The first run sets which controls are enabled, fills the summary and asks for the first
  // preview.
  changed();
}

// Defined here because Parts has to be a complete type where its unique_ptr is destroyed.
PictureDialog::~PictureDialog() = default;

void PictureDialog::showEvent(QShowEvent* e) {
  FitToScreen(*this);
  QDialog::showEvent(e);
}

PictureChoice PictureDialog::Choice() const {
  return p_->Choice();
}

QRadioButton* PictureDialog::kindButton(PictureKind kind) const {
  switch (kind) {
    case PictureKind::AsShown:
      return p_->asShown;
    case PictureKind::Pattern:
      return p_->pattern;
    case PictureKind::Repeat:
      return p_->repeat;
  }
  // Reached for a value outside the enum, for example an initial kind converted from a bad number;
  // the constructor dereferences the result, so it must not be null.
  return p_->asShown;
}
// This and the accessors below lend widgets that the dialog owns, valid as long as it lives.
// Changing a value through them runs the same handlers as the user's own edits, unless signals are
// blocked.
QComboBox* PictureDialog::repeatKinds() const {
  return p_->repeatKinds;
}
QCheckBox* PictureDialog::seams() const {
  return p_->seams;
}
QComboBox* PictureDialog::presets() const {
  return p_->presets;
}
QComboBox* PictureDialog::units() const {
  return p_->units;
}
QDoubleSpinBox* PictureDialog::widthBox() const {
  return p_->width;
}
QDoubleSpinBox* PictureDialog::heightBox() const {
  return p_->height;
}
QSpinBox* PictureDialog::dpiBox() const {
  return p_->dpi;
}
QLabel* PictureDialog::summary() const {
  return p_->summary;
}
QPushButton* PictureDialog::okButton() const {
  return p_->ok;
}
// Counts finished previews that reached the screen, not sketches or results dropped as outdated.
int PictureDialog::previewsShown() const {
  return p_->previewsShown;
}
// A null image until the first preview is finished; after that it may lag behind the current
// choice while a newer job is being painted.
QImage PictureDialog::lastPreview() const {
  return p_->last;
}

std::optional<PictureChoice> RunPictureDialog(const PictureDialogRequest& request) {
  if (!DialogsCanShow()) return std::nullopt;
  PictureDialog dialog(request, QApplication::activeWindow());
  // exec blocks in its own event loop until the dialog closes. The widgets still exist afterwards,
  // so the choice can be read from them before the dialog goes out of scope. No value means
  // cancelled, or that dialogs cannot be shown.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

}  // namespace tess::platform::qt
