/*
 * Asks for the settings of a set of print or weaving files and hands them back as a
 * PrintFilesChoice; nothing is written here. The widgets themselves are the state: Parts keeps
 * pointers to them beside a copy of the request, and sizes, the summary and the final choice are
 * worked out from the boxes when needed. A change first adjusts the boxes that depend on it, then
 * runs Check, which writes the summary or the reason for refusal and switches the OK button. The
 * note on the repeat takes a slower path through a timer. RunPrintFilesDialog wraps it all in one
 * blocking call.
 */
#include "platform/qt/print_files_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "platform/qt/qt_support.h"
#include "platform/qt/screen_fit.h"

namespace tess::platform::qt {

namespace {

// Turns the resolution, which is set in dots per inch, into points per centimetre: 300 dpi is
// about 118.11.
constexpr double kCmPerInch = 2.54;

// Writes a number in the program's default locale, so the decimal sign follows the user's
// language.
QString Number(double v, int decimals) {
  return QLocale().toString(v, 'f', decimals);
}

}  // namespace

// Widgets and the logic that reads them. The pointers do not own: each widget belongs to its Qt
// parent and goes with the dialog. All of them are set by the constructor, and the methods below
// rely on that.
struct PrintFilesDialog::Parts {
  // A copy, since its limits and callbacks are used by slots long after the constructor has
  // returned; the constructor may also replace maxSide in it.
  PrintFilesRequest request;
  QComboBox* picture = nullptr;
  QComboBox* separations = nullptr;
  QComboBox* units = nullptr;
  QDoubleSpinBox* width = nullptr;
  QDoubleSpinBox* height = nullptr;
  QLabel* resolutionLabel = nullptr;
  QSpinBox* dpi = nullptr;
  QDoubleSpinBox* knots = nullptr;
  QSpinBox* colours = nullptr;
  QRadioButton* automatic = nullptr;
  QRadioButton* byTable = nullptr;
  QWidget* table = nullptr;
  // Indexed by palette colour; each box shows a yarn number counted from 1, while PrintFilesChoice
  // counts yarns from 0.
  std::array<QSpinBox*, 16> yarns{};
  QLineEdit* library = nullptr;
  QPushButton* match = nullptr;
  QPlainTextEdit* matchText = nullptr;
  QLineEdit* folder = nullptr;
  QLineEdit* stem = nullptr;
  QLabel* summary = nullptr;
  QPushButton* ok = nullptr;
  QComboBox* repeat = nullptr;  // 0: none, then the kinds of RepeatKind
  QLabel* repeatNote = nullptr;
  QTimer* noteLater = nullptr;

  // The list's index stands for the PrintFileKind, so the items must stay in the order of that
  // enum.
  bool bmp() const { return picture->currentIndex() == static_cast<int>(PrintFileKind::Bmp); }
  bool centimetres() const { return units->currentIndex() == 1; }
  // Points a centimetre: knots for a BMP, dots otherwise.
  double perCm() const { return bmp() ? knots->value() : dpi->value() / kCmPerInch; }
  // A box's value as whole points, whatever the units. 10 cm at 300 dpi gives 1181.1, so 1181;
  // 0.01 cm at 10 knots gives 0.1, so 0, which Check then refuses.
  int64_t Points(double v) const {
    const double n = std::round(centimetres() ? v * perCm() : v);
    // A double too large for int64_t must not be cast, hence the cap. The boxes stay far below it:
    // 100000 cm at 4800 dpi is about 189 million points.
    return n > 1e12 ? int64_t{1000000000000} : static_cast<int64_t>(n);
  }

  // Fits labels, ranges and the visible resolution box to the current picture kind and units. It
  // sends no change signals from the units list or the size boxes, so callers run Check themselves
  // afterwards.
  void ShowUnits() {
    const QString point = bmp() ? QStringLiteral("узлы") : QStringLiteral("точки");
    {
      // The item's text changes while it may be the selected one; the blocker keeps listeners from
      // taking that for a change of units.
      const QSignalBlocker quiet(units);
      units->setItemText(0, point);
    }
    resolutionLabel->setText(bmp() ? QStringLiteral("Узлов на сантиметр:")
                                   : QStringLiteral("Разрешение, точек на дюйм:"));
    // Both boxes share one form row and keep their values while hidden, so going to BMP and back
    // loses neither.
    dpi->setVisible(!bmp());
    knots->setVisible(bmp());
    for (QDoubleSpinBox* box : {width, height}) {
      // New decimals or a new range can alter the value at once; unblocked, that would run Check
      // with one box adjusted and the other not.
      const QSignalBlocker quiet(box);
      // Decimals go before the range, because Qt rounds the bounds to the current decimals: with 0
      // decimals a minimum of 0.01 would become 0.
      box->setDecimals(centimetres() ? 2 : 0);
      box->setSingleStep(centimetres() ? 0.5 : 10);
      box->setRange(centimetres() ? 0.01 : 1, centimetres() ? 100000 : request.maxSide);
    }
  }
  // A change of units keeps the size: the boxes show it in the new units.
  void ConvertSize(bool toCm) {
    for (QDoubleSpinBox* box : {width, height}) {
      const double v = box->value();
      const QSignalBlocker quiet(box);
      ShowUnits();
      box->setValue(toCm ? v / perCm() : std::round(v * perCm()));
    }
  }
  // Lowering the maximum pulls larger yarn numbers down with it, and raising it again does not
  // bring them back: going from 16 colours to 4 and back leaves a yarn 9 at 4. Once the
  // constructor has connected the boxes, each one pulled down also runs Check.
  void ShowTable() {
    table->setEnabled(byTable->isChecked());
    for (QSpinBox* y : yarns) y->setMaximum(colours->value());
  }
  // What the choice makes, and whether it can be made.
  void Check() {
    // Tests run in order and the first failure is the one shown. The sizes are compared as points,
    // even when the boxes hold centimetres.
    const int64_t w = Points(width->value()), h = Points(height->value());
    QString problem;
    if (w < 1 || h < 1 || w > request.maxSide || h > request.maxSide) {
      // The side test must come before the product below: it bounds both factors by maxSide, so
      // that w * h is not computed from unchecked sizes.
      problem = QStringLiteral("Ширина и высота могут быть от 1 до %1 точек.").arg(request.maxSide);
    } else if (request.maxPoints > 0 && w * h > request.maxPoints) {
      // Reached only with a positive maxPoints; zero or less means no limit on the area.
      problem = QStringLiteral("Картинка больше %1 миллионов точек.")
                    .arg(request.maxPoints / 1000000);
    } else if (picture->currentIndex() == static_cast<int>(PrintFileKind::None) &&
               separations->currentIndex() == static_cast<int>(SeparationKind::None)) {
      problem = QStringLiteral("Выберите картинку или цветоделение: записывать нечего.");
    } else if (folder->text().trimmed().isEmpty()) {
      problem = QStringLiteral("Выберите папку для файлов.");
    } else if (byTable->isChecked()) {
      // By the table, each yarn from 1 to the number of colours needs at least one palette colour;
      // several colours may share a yarn. With 3 colours and only yarns 1 and 3 in use, k = 1 is
      // found unused and yarn 2 is named.
      std::array<bool, 16> used{};
      for (QSpinBox* y : yarns) {
        if (y->value() >= 1 && y->value() <= colours->value()) used[y->value() - 1] = true;
      }
      for (int k = 0; k < colours->value(); ++k) {
        if (!used[k]) {
          problem = QStringLiteral("Пряже %1 не назначен ни один цвет.").arg(k + 1);
          break;
        }
      }
    }
    if (problem.isEmpty()) {
      // Centimetres are worked back from the rounded points, so the summary tells the size that
      // whole points give: 10.04 cm at 10 knots is 100 knots, shown as 10.0 cm. The ranges of dpi
      // and knots keep perCm above zero.
      const double cmW = w / perCm(), cmH = h / perCm();
      summary->setText(QStringLiteral("%1 × %2 %3, %4 × %5 см, не больше %6 цветов.")
                           .arg(w)
                           .arg(h)
                           .arg(bmp() ? QStringLiteral("узлов") : QStringLiteral("точек"))
                           .arg(Number(cmW, 1), Number(cmH, 1))
                           .arg(colours->value()));
    } else {
      summary->setText(problem);
    }
    ok->setEnabled(problem.isEmpty());
  }
};

// Builds the groups from top to bottom, fills in the initial choice, and only then connects the
// signals. Check touches the summary and the OK button, which are made late, so a signal connected
// earlier could reach them while still null.
PrintFilesDialog::PrintFilesDialog(const PrintFilesRequest& request, QWidget* parent)
    : QDialog(parent), p_(std::make_unique<Parts>()) {
  Parts& p = *p_;
  p.request = request;
  // Must be settled before ShowUnits, which uses it as the upper bound of the size boxes.
  if (p.request.maxSide < 1) p.request.maxSide = 20000;
  const PrintFilesChoice& in = request.initial;
  setObjectName(QStringLiteral("PrintFilesDialog"));
  setWindowTitle(ToQString(request.title));
  auto* layout = new QVBoxLayout;
  if (!request.current.empty()) layout->addWidget(new QLabel(ToQString(request.current), this));

  auto* files = new QGroupBox(QStringLiteral("Файлы"), this);
  auto* filesForm = new QFormLayout(files);
  p.picture = new QComboBox(files);
  // The order is that of PrintFileKind: the index is cast from it here and back to it in Choice.
  // The separations below follow SeparationKind in the same way.
  p.picture->addItems({QStringLiteral("TIFF с палитрой (LZW)"),
                       QStringLiteral("BMP для ткацкой программы: точка — узел"),
                       QStringLiteral("без картинки")});
  p.picture->setCurrentIndex(static_cast<int>(in.picture));
  filesForm->addRow(QStringLiteral("Картинка:"), p.picture);
  p.separations = new QComboBox(files);
  p.separations->addItems({QStringLiteral("нет"), QStringLiteral("PNG, по файлу на цвет"),
                           QStringLiteral("TIFF, по файлу на цвет")});
  p.separations->setCurrentIndex(static_cast<int>(in.separations));
  filesForm->addRow(QStringLiteral("Цветоделение:"), p.separations);
  layout->addWidget(files);

  auto* size = new QGroupBox(QStringLiteral("Размер"), this);
  auto* sizeForm = new QFormLayout(size);
  p.units = new QComboBox(size);
  p.units->addItems({QStringLiteral("точки"), QStringLiteral("сантиметры")});
  sizeForm->addRow(QStringLiteral("Единицы:"), p.units);
  p.width = new QDoubleSpinBox(size);
  p.height = new QDoubleSpinBox(size);
  sizeForm->addRow(QStringLiteral("Ширина:"), p.width);
  sizeForm->addRow(QStringLiteral("Высота:"), p.height);
  auto* resolution = new QWidget(size);
  auto* resolutionRow = new QHBoxLayout(resolution);
  resolutionRow->setContentsMargins(0, 0, 0, 0);
  p.dpi = new QSpinBox(resolution);
  p.dpi->setRange(10, 4800);
  // Zero or less means not given and becomes 300; other values are brought into 10 to 4800 by the
  // range set above.
  p.dpi->setValue(in.dpi > 0 ? in.dpi : 300);
  p.knots = new QDoubleSpinBox(resolution);
  p.knots->setDecimals(1);
  p.knots->setRange(0.5, 100);
  p.knots->setValue(in.knotsPerCm > 0 ? in.knotsPerCm : 10);
  resolutionRow->addWidget(p.dpi);
  resolutionRow->addWidget(p.knots);
  p.resolutionLabel = new QLabel(size);
  sizeForm->addRow(p.resolutionLabel, resolution);
  p.repeat = new QComboBox(size);
  // None, then in the order of RepeatKind, as the picture dialog names them.
  p.repeat->addItems({QStringLiteral("нет: картинка этого размера"),
                      QStringLiteral("зеркальный (pmm): узор и его отражения"),
                      QStringLiteral("истинный, наименьший, какой позволяет узор"),
                      QStringLiteral("истинный прямой"),
                      QStringLiteral("истинный со сдвигом по вертикали на половину"),
                      QStringLiteral("истинный со сдвигом по горизонтали на половину"),
                      QStringLiteral("калейдоскоп квадратный (p4m)"),
                      QStringLiteral("калейдоскоп шестиугольный (p3m1)"),
                      QStringLiteral("калейдоскоп шестиугольный (p6m)")});
  // Shifted by one to make room for "none": the RepeatKind with value 0 is item 1. Choice takes
  // the one off again.
  p.repeat->setCurrentIndex(in.tiled ? static_cast<int>(in.repeat) + 1 : 0);
  p.repeat->setAccessibleName(QStringLiteral("Раппорт"));
  // Long names need not widen the dialog: the list shows them whole when opened.
  p.repeat->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // With the size policy above, the closed box asks for room for about 16 characters instead of
  // its longest item.
  p.repeat->setMinimumContentsLength(16);
  sizeForm->addRow(QStringLiteral("Раппорт:"), p.repeat);
  p.repeatNote = new QLabel(size);
  p.repeatNote->setWordWrap(true);
  p.repeatNote->setVisible(false);
  sizeForm->addRow(p.repeatNote);
  layout->addWidget(size);

  auto* cap = new QGroupBox(QStringLiteral("Цвета"), this);
  auto* capLayout = new QVBoxLayout(cap);
  auto* capRow = new QHBoxLayout;
  capRow->addWidget(new QLabel(QStringLiteral("Не больше цветов:"), cap));
  p.colours = new QSpinBox(cap);
  p.colours->setRange(2, 16);
  // Kept within 2 to 16: the yarn table and the array in Check have 16 places, so a larger range
  // would need both to grow.
  p.colours->setValue(std::clamp(in.colours, 2, 16));
  capRow->addWidget(p.colours);
  p.automatic = new QRadioButton(QStringLiteral("сливать ближайшие"), cap);
  p.byTable = new QRadioButton(QStringLiteral("по таблице пряжи"), cap);
  auto* modes = new QButtonGroup(cap);
  modes->addButton(p.automatic);
  modes->addButton(p.byTable);
  (in.byTable ? p.byTable : p.automatic)->setChecked(true);
  capRow->addWidget(p.automatic);
  capRow->addWidget(p.byTable);
  capRow->addStretch();
  capLayout->addLayout(capRow);
  p.table = new QWidget(cap);
  auto* grid = new QGridLayout(p.table);
  grid->setContentsMargins(0, 0, 0, 0);
  // Two bands of eight, each a row of swatches over a row of yarn boxes: colour 11 has its swatch
  // in row 2, column 3, and its box in row 3 below.
  for (int s = 0; s < 16; ++s) {
    auto* swatch = new QLabel(QString::number(s), p.table);
    const Colour c = request.palette[s];
    swatch->setAlignment(Qt::AlignCenter);
    swatch->setMinimumWidth(28);
    // The number on the swatch turns black on light colours and white on dark ones, by the plain
    // sum of the channels: grey 128 sums to 384 and gets black, grey 126 sums to 378 and gets
    // white.
    swatch->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3); color: %4;")
                              .arg(Red(c))
                              .arg(Green(c))
                              .arg(Blue(c))
                              .arg(Red(c) + Green(c) + Blue(c) > 380 ? "black" : "white"));
    p.yarns[s] = new QSpinBox(p.table);
    p.yarns[s]->setRange(1, 16);
    // Yarn 0 of the choice shows as 1; values out of range go to the nearest end. ShowTable later
    // lowers this further to the number of colours.
    p.yarns[s]->setValue(std::clamp(in.yarns[s] + 1, 1, 16));
    p.yarns[s]->setAccessibleName(QStringLiteral("Пряжа цвета %1").arg(s));
    grid->addWidget(swatch, (s / 8) * 2, s % 8);
    grid->addWidget(p.yarns[s], (s / 8) * 2 + 1, s % 8);
  }
  capLayout->addWidget(p.table);
  layout->addWidget(cap);

  auto* lib = new QGroupBox(QStringLiteral("Библиотека цветов (CSV, GIMP .gpl, Adobe .ase)"), this);
  auto* libLayout = new QVBoxLayout(lib);
  auto* libRow = new QHBoxLayout;
  p.library = new QLineEdit(ToQPath(in.library), lib);
  p.library->setPlaceholderText(QStringLiteral("не выбрана"));
  auto* chooseLibrary = new QPushButton(QStringLiteral("Выбрать…"), lib);
  p.match = new QPushButton(QStringLiteral("Подобрать по библиотеке"), lib);
  libRow->addWidget(p.library, 1);
  libRow->addWidget(chooseLibrary);
  libRow->addWidget(p.match);
  libLayout->addLayout(libRow);
  p.matchText = new QPlainTextEdit(lib);
  p.matchText->setReadOnly(true);
  p.matchText->setMaximumHeight(120);
  p.matchText->setPlaceholderText(
      QStringLiteral("Ближайшие цвета библиотеки для каждого цвета палитры, с ΔE2000."));
  libLayout->addWidget(p.matchText);
  layout->addWidget(lib);

  auto* where = new QGroupBox(QStringLiteral("Куда"), this);
  auto* whereForm = new QFormLayout(where);
  auto* folderRow = new QHBoxLayout;
  p.folder = new QLineEdit(ToQPath(in.folder), where);
  auto* chooseFolder = new QPushButton(QStringLiteral("Выбрать…"), where);
  folderRow->addWidget(p.folder, 1);
  folderRow->addWidget(chooseFolder);
  whereForm->addRow(QStringLiteral("Папка:"), folderRow);
  p.stem = new QLineEdit(ToQString(in.stem), where);
  whereForm->addRow(QStringLiteral("Имена файлов начинаются с:"), p.stem);
  layout->addWidget(where);

  p.summary = new QLabel(this);
  p.summary->setWordWrap(true);
  layout->addWidget(p.summary);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  p.ok = buttons->button(QDialogButtonBox::Ok);
  p.ok->setText(QStringLiteral("Записать"));
  // The tile is looked for once the size has stopped changing.
  p.noteLater = new QTimer(this);
  // Each start() begins the 250 ms anew, so a run of quick changes ends in a single call of the
  // request's repeatNote. That call runs on the window's thread, and the dialog does not respond
  // until it returns.
  p.noteLater->setSingleShot(true);
  p.noteLater->setInterval(250);
  connect(p.noteLater, &QTimer::timeout, this, [this] {
    // Choosing "none" comes through here as well, so the note disappears after the same delay.
    const bool tiled = p_->repeat->currentIndex() > 0;
    p_->repeatNote->setVisible(tiled);
    if (tiled && p_->request.repeatNote) {
      p_->repeatNote->setText(ToQString(p_->request.repeatNote(Choice())));
    }
  });
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  LayOutFitting(*this, layout, buttons);

  // Has to precede the values: a new QDoubleSpinBox stops at 99.99, so a width of 2000 would be
  // cut. The units list starts at its first item, so the initial width and height are taken as
  // points.
  p.ShowUnits();
  p.width->setValue(std::max(1, in.width));
  p.height->setValue(std::max(1, in.height));
  p.ShowTable();

  const auto check = [this] { p_->Check(); };
  // The resolution in force changes with the kind. In centimetres the boxes keep their numbers and
  // the points change: 10 cm is 1181 points at 300 dpi, but 100 knots at 10 knots a centimetre.
  connect(p.picture, &QComboBox::currentIndexChanged, this, [this] {
    p_->ShowUnits();
    p_->Check();
  });
  connect(p.separations, &QComboBox::currentIndexChanged, this, check);
  // ConvertSize needs the old unit's numbers still in the boxes, so nothing connected before this
  // may touch them. It sets the boxes silently, which is why Check is called here.
  connect(p.units, &QComboBox::currentIndexChanged, this, [this](int index) {
    p_->ConvertSize(index == 1);
    p_->Check();
  });
  for (QDoubleSpinBox* box : {p.width, p.height}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, check);
  }
  connect(p.dpi, &QSpinBox::valueChanged, this, check);
  connect(p.knots, &QDoubleSpinBox::valueChanged, this, check);
  // The table is limited first, so that the last Check sees yarn numbers that fit the new count.
  connect(p.colours, &QSpinBox::valueChanged, this, [this] {
    p_->ShowTable();
    p_->Check();
  });
  // The two buttons exclude each other, so listening to this one covers a switch either way.
  connect(p.byTable, &QRadioButton::toggled, this, [this] {
    p_->ShowTable();
    p_->Check();
  });
  for (QSpinBox* y : p.yarns) connect(y, &QSpinBox::valueChanged, this, check);
  const auto noteLater = [this] { p_->noteLater->start(); };
  connect(p.repeat, &QComboBox::currentIndexChanged, this, noteLater);
  for (QDoubleSpinBox* box : {p.width, p.height}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, noteLater);
  }
  connect(p.dpi, &QSpinBox::valueChanged, this, noteLater);
  connect(p.knots, &QDoubleSpinBox::valueChanged, this, noteLater);
  // Needed besides the size boxes, since their own signals are blocked while the units are
  // converted.
  connect(p.units, &QComboBox::currentIndexChanged, this, noteLater);
  // The initial repeat was selected before its signal was connected, so the first note has to be
  // asked for by hand.
  if (in.tiled) p.noteLater->start();
  connect(p.folder, &QLineEdit::textChanged, this, check);
  connect(chooseLibrary, &QPushButton::clicked, this, [this] {
    // Opens at the library already named, or else in the request's folder; a cancelled file dialog
    // returns an empty name and leaves the field as it was.
    const QString start = p_->library->text().isEmpty() ? ToQPath(p_->request.libraryFolder)
                                                        : p_->library->text();
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Библиотека цветов"), start,
        QStringLiteral("Библиотеки цветов (*.csv *.txt *.gpl *.ase);;Все файлы (*)"));
    if (!file.isEmpty()) p_->library->setText(file);
  });
  // Runs the request's match on the click itself and shows its text; a field of nothing but spaces
  // counts as no file.
  connect(p.match, &QPushButton::clicked, this, [this] {
    if (p_->library->text().trimmed().isEmpty()) {
      p_->matchText->setPlainText(QStringLiteral("Сначала выберите файл библиотеки цветов."));
    } else if (p_->request.match) {
      p_->matchText->setPlainText(ToQString(p_->request.match(FromQPath(p_->library->text().trimmed()))));
    }
  });
  connect(chooseFolder, &QPushButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Папка для файлов"), p_->folder->text());
    // Setting the text fires textChanged and so runs Check, which can enable OK without further
    // action.
    if (!folder.isEmpty()) p_->folder->setText(folder);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // No signal has fired for the initial values, so the first summary and the state of the OK
  // button come from this call.
  p.Check();
}

// Defined here because unique_ptr needs the complete Parts to delete it. Parts goes before the
// base class deletes the child widgets, which is fine for the plain pointers it holds.
PrintFilesDialog::~PrintFilesDialog() = default;

void PrintFilesDialog::showEvent(QShowEvent* e) {
  FitToScreen(*this);
  QDialog::showEvent(e);
}

// Reads the boxes as they stand, at any moment: the note's timer calls it even while Check refuses
// the choice. Sizes are returned in points whatever the units, and both dpi and knots are filled
// in, whichever is visible.
PrintFilesChoice PrintFilesDialog::Choice() const {
  const Parts& p = *p_;
  PrintFilesChoice c;
  c.picture = static_cast<PrintFileKind>(p.picture->currentIndex());
  c.separations = static_cast<SeparationKind>(p.separations->currentIndex());
  // The clamp makes the narrowing to int fit, also for a size in centimetres that is far over the
  // limit.
  c.width = static_cast<int>(std::clamp<int64_t>(p.Points(p.width->value()), 0, p.request.maxSide));
  c.height =
      static_cast<int>(std::clamp<int64_t>(p.Points(p.height->value()), 0, p.request.maxSide));
  c.dpi = p.dpi->value();
  c.knotsPerCm = p.knots->value();
  c.colours = p.colours->value();
  c.byTable = p.byTable->isChecked();
  // Back to counting from 0. The yarns are filled in even when byTable is false.
  for (int s = 0; s < 16; ++s) c.yarns[s] = p.yarns[s]->value() - 1;
  c.library = FromQPath(p.library->text().trimmed());
  c.folder = FromQPath(p.folder->text().trimmed());
  c.stem = p.stem->text().trimmed().toStdString();
  c.tiled = p.repeat->currentIndex() > 0;
  // Without a repeat the index is 0 and would give -1, so the field keeps its default.
  if (c.tiled) c.repeat = static_cast<RepeatKind>(p.repeat->currentIndex() - 1);
  return c;
}

// The accessors hand out live widgets that the dialog still owns; a value set through them fires
// the same signals as the user's own change.
QComboBox* PrintFilesDialog::pictureBox() const { return p_->picture; }
QComboBox* PrintFilesDialog::separationsBox() const { return p_->separations; }
QComboBox* PrintFilesDialog::units() const { return p_->units; }
QDoubleSpinBox* PrintFilesDialog::widthBox() const { return p_->width; }
QDoubleSpinBox* PrintFilesDialog::heightBox() const { return p_->height; }
QSpinBox* PrintFilesDialog::dpiBox() const { return p_->dpi; }
QDoubleSpinBox* PrintFilesDialog::knotsBox() const { return p_->knots; }
QSpinBox* PrintFilesDialog::coloursBox() const { return p_->colours; }
QRadioButton* PrintFilesDialog::byTableButton() const { return p_->byTable; }
// A slot outside 0 to 15 throws std::out_of_range.
QSpinBox* PrintFilesDialog::yarnBox(int slot) const { return p_->yarns.at(slot); }
QLineEdit* PrintFilesDialog::libraryEdit() const { return p_->library; }
QPushButton* PrintFilesDialog::matchButton() const { return p_->match; }
QPlainTextEdit* PrintFilesDialog::matchText() const { return p_->matchText; }
QLineEdit* PrintFilesDialog::folderEdit() const { return p_->folder; }
QLineEdit* PrintFilesDialog::stemEdit() const { return p_->stem; }
QLabel* PrintFilesDialog::summary() const { return p_->summary; }
QPushButton* PrintFilesDialog::okButton() const { return p_->ok; }
QComboBox* PrintFilesDialog::repeatBox() const {
  return p_->repeat;
}
QLabel* PrintFilesDialog::repeatNote() const {
  return p_->repeatNote;
}

std::optional<PrintFilesChoice> RunPrintFilesDialog(const PrintFilesRequest& request) {
  // Comes before any widget is made, since Qt cannot construct one without its application object.
  if (!DialogsCanShow()) return std::nullopt;
  PrintFilesDialog dialog(request, QApplication::activeWindow());
  // exec() runs its own event loop until the dialog closes; the choice is then read while the
  // dialog and its boxes still exist.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

}  // namespace tess::platform::qt
