/*
 * Lets the user put together a set of two to eight colourways, see each one previewed, and choose
 * how the set is exported. The palettes live in Parts::ways; buttons that read a file, take a
 * table entry or generate palettes pass their result to Put, which stores it and has Show refresh
 * the column and ask for a new preview. Reading, writing, generating and painting are done by
 * callbacks of the request, so the dialog itself only moves data between them and the widgets.
 * Choice gathers the result from ways and the widgets, both for saving a set and after the dialog
 * is accepted.
 */
#include "platform/qt/colourways_dialog.h"

#include <QApplication>
#include <QCheckBox>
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
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "platform/qt/previewer.h"
#include "platform/qt/qt_support.h"
#include "platform/qt/screen_fit.h"

namespace tess::platform::qt {

namespace {

constexpr int kMaxWays = 8;
constexpr int kMinWays = 2;
constexpr int kPerRow = 4;
// A colourway's picture label in pixels; its strip of swatches has the same width, 7 pixels a
// colour.
constexpr int kPreviewW = 112, kPreviewH = 84;
const QString kSetFilter = QStringLiteral("Набор колоритов (*.colourways);;Все файлы (*)");

using Colours = std::array<Colour, 16>;
using WayPreviewer = Previewer<Colours>;

// Each cell's width is the difference of two rounded edges, so the cells meet without gaps and
// fill the strip even for a width that 16 does not divide. That matters because a new QPixmap
// starts with undefined contents.
QPixmap Swatches(const Colours& c) {
  QPixmap pixmap(kPreviewW, 10);
  QPainter p(&pixmap);
  for (int k = 0; k < 16; ++k) {
    p.fillRect(QRect(k * kPreviewW / 16, 0, (k + 1) * kPreviewW / 16 - k * kPreviewW / 16, 10),
               ToQColor(c[k]));
  }
  return pixmap;
}

// A form's label whose mnemonic leads to `buddy`, for rows whose field is a layout.
QLabel* Label(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// The dialog's whole state. The widgets are plain pointers because their Qt parents own them,
// while the previewers belong to Parts.
struct ColourwaysDialog::Parts {
  ColourwaysRequest request;
  // All eight slots are kept whatever the count is, so a colourway hidden by lowering the count
  // comes back unchanged when it is raised again.
  std::array<ColourwayPalette, kMaxWays> ways;
  QLineEdit* name = nullptr;
  QSpinBox* count = nullptr;
  std::array<QWidget*, kMaxWays> columns{};
  std::array<QLabel*, kMaxWays> pictures{};
  std::array<QLabel*, kMaxWays> swatches{};
  std::array<QLineEdit*, kMaxWays> names{};
  std::array<std::unique_ptr<WayPreviewer>, kMaxWays> previewers;
  // The number of the latest preview asked for in each column; a result carrying another number is
  // dropped.
  std::array<uint64_t, kMaxWays> jobs{};
  // Its index is the slot where a palette from the table or from a file goes.
  QComboBox* target = nullptr;
  QComboBox* table = nullptr;
  QComboBox* move = nullptr;
  QDoubleSpinBox* hue = nullptr;
  QSpinBox* strength = nullptr;
  QLineEdit* source = nullptr;
  QPushButton* generate = nullptr;
  QLineEdit* folder = nullptr;
  QSpinBox* width = nullptr;
  QSpinBox* height = nullptr;
  QSpinBox* dpi = nullptr;
  QComboBox* paper = nullptr;
  QComboBox* repeat = nullptr;  // 0: none, then the kinds of RepeatKind
  QCheckBox* printSets = nullptr;
  QSpinBox* colours = nullptr;
  QLineEdit* library = nullptr;
  QPushButton* exportButton = nullptr;
  QLabel* message = nullptr;
  // Set only by the export button, just before it accepts; this is how Choice tells exporting from
  // merely finishing.
  bool exporting = false;
  // Finished previews over all columns together; sketches on the way and outdated results do not
  // count.
  int previewsShown = 0;

  // The spin box's range keeps this between 2 and 8, so Count() - 1 is at least 1 wherever it is
  // used as a limit.
  int Count() const { return count->value(); }

  // Brings column i in line with ways[i] and must follow every change made to it from code.
  // Raising the job number first makes results of earlier requests stale at once. Setting the name
  // does not emit textEdited, so it does not come back as an edit by the user.
  void Show(int i) {
    swatches[i]->setPixmap(Swatches(ways[i].colours));
    names[i]->setText(ToQString(ways[i].name));
    previewers[i]->Request(++jobs[i], ways[i].colours);
  }

  // The chosen target is read before clear(), which resets it. If the count falls from 5 to 3
  // while the fifth is chosen, index 4 is clamped to 2; on the first call the empty list's -1
  // becomes 0.
  void ShowCount() {
    for (int i = 0; i < kMaxWays; ++i) columns[i]->setVisible(i < Count());
    const int keep = target->currentIndex();
    target->clear();
    for (int i = 0; i < Count(); ++i) target->addItem(QStringLiteral("Колорит %1").arg(i + 1));
    target->setCurrentIndex(std::clamp(keep, 0, Count() - 1));
  }

  // Stores palettes from slot `from` on and drops what runs past the last slot: three palettes
  // from slot 6 fill 6 and 7, and the third is lost. The count is left alone, so a caller that
  // needs more columns visible sets it itself.
  void Put(const std::vector<ColourwayPalette>& palettes, int from) {
    for (size_t k = 0; k < palettes.size() && from + static_cast<int>(k) < kMaxWays; ++k) {
      ways[from + k] = palettes[k];
      Show(from + static_cast<int>(k));
    }
  }

  // An empty text clears what an earlier action said, which is why callers pass on the callback's
  // message without testing it.
  void Tell(const std::string& text) { message->setText(ToQString(text)); }
};

ColourwaysDialog::ColourwaysDialog(const ColourwaysRequest& request, QWidget* parent)
    : QDialog(parent), p_(std::make_unique<Parts>()) {
  Parts& p = *p_;
  // The button handlers run long after the constructor and read this copy, not the caller's
  // reference.
  p.request = request;
  setWindowTitle(ToQString(request.title));
  // Slots past the given palettes start as copies of the first one, so raising the count shows the
  // base colours and not an empty palette. Palettes beyond the eighth are ignored.
  for (int i = 0; i < kMaxWays; ++i) {
    if (i < static_cast<int>(request.initial.palettes.size())) {
      p.ways[i] = request.initial.palettes[i];
    } else if (!request.initial.palettes.empty()) {
      p.ways[i] = request.initial.palettes[0];
    }
  }

  auto* layout = new QVBoxLayout;
  auto* current = new QLabel(ToQString(request.current));
  current->setWordWrap(true);
  layout->addWidget(current);

  auto* top = new QFormLayout;
  p.name = new QLineEdit(ToQString(request.initial.name));
  p.name->setMaxLength(200);
  top->addRow(QStringLiteral("&Название набора:"), p.name);
  p.count = new QSpinBox;
  p.count->setRange(kMinWays, kMaxWays);
  // A set with fewer than two palettes still opens with two columns; with a single palette the
  // second is its copy from the loop above.
  p.count->setValue(
      std::clamp(static_cast<int>(request.initial.palettes.size()), kMinWays, kMaxWays));
  top->addRow(QStringLiteral("&Колоритов:"), p.count);
  layout->addLayout(top);

  // The colourways side by side, four to a row.
  auto* grid = new QGridLayout;
  // All the columns are built once, and a change of count only shows or hides them. Index 5, for
  // example, lands in row 1, column 1 of the grid.
  for (int i = 0; i < kMaxWays; ++i) {
    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    auto* number = new QLabel(QStringLiteral("%1.").arg(i + 1));
    p.pictures[i] = new QLabel;
    p.pictures[i]->setFixedSize(kPreviewW, kPreviewH);
    p.pictures[i]->setFrameShape(QFrame::Box);
    p.swatches[i] = new QLabel;
    p.swatches[i]->setFixedSize(kPreviewW, 10);
    p.names[i] = new QLineEdit;
    p.names[i]->setFixedWidth(kPreviewW);
    p.names[i]->setAccessibleName(QStringLiteral("Палитра колорита %1").arg(i + 1));
    v->addWidget(number);
    v->addWidget(p.pictures[i]);
    v->addWidget(p.swatches[i]);
    v->addWidget(p.names[i]);
    grid->addWidget(column, i / kPerRow, i % kPerRow);
    p.columns[i] = column;
    // Stays empty when the request has no preview callback. Otherwise it holds its own copy of the
    // callback, so it does not depend on how long `request` lives.
    WayPreviewer::Paint paint;
    if (request.preview) {
      paint = [preview = request.preview](const Colours& c, const std::atomic<bool>& cancelled,
                                          Image& out, const WayPreviewer::Sketch& sketch) {
        // Two pixels less each way, because the label's box frame takes one on every side.
        return preview(c, kPreviewW - 2, kPreviewH - 2, cancelled, out, sketch);
      };
    }
    p.previewers[i] = std::make_unique<WayPreviewer>(
        paint, this, [this, i](uint64_t job, const Image& image, bool finished) {
          // Can come several times for one job: unfinished images are shown as they arrive, and
          // only the finished one is counted.
          Parts& q = *p_;
          if (job != q.jobs[i]) return;  // a newer one is on its way
          q.pictures[i]->setPixmap(QPixmap::fromImage(ToQImage(image)));
          if (finished) ++q.previewsShown;
        });
    // Only typing emits textEdited, so this is the path from the field to ways, and Show is the
    // path back.
    connect(p.names[i], &QLineEdit::textEdited, this,
            [this, i](const QString& t) { p_->ways[i].name = t.toStdString(); });
  }
  layout->addLayout(grid);

  // Where a colourway comes from.
  auto* choose = new QGroupBox(QStringLiteral("Палитра колорита"));
  auto* cf = new QFormLayout(choose);
  p.target = new QComboBox;
  cf->addRow(QStringLiteral("Ко&лорит:"), p.target);
  auto* fromTable = new QHBoxLayout;
  p.table = new QComboBox;
  // Entries stand in the order of request.table, and the handler of the take button uses the combo
  // box's index directly as the table's.
  for (size_t k = 0; k < request.table.size(); ++k) {
    p.table->addItem(QStringLiteral("%1: %2").arg(k).arg(ToQString(request.table[k].name)));
  }
  auto* takeTable = new QPushButton(QStringLiteral("&Взять"));
  fromTable->addWidget(p.table, 1);
  fromTable->addWidget(takeTable);
  cf->addRow(Label(QStringLiteral("Из &таблицы:"), p.table), fromTable);
  auto* fromFile = new QPushButton(QStringLiteral("Из &файла палитры…"));
  cf->addRow(QString(), fromFile);
  layout->addWidget(choose);

  // Colourways generated from the first.
  auto* gen = new QGroupBox(QStringLiteral("Создать из первого колорита (светлота цветов та же)"));
  auto* gf = new QFormLayout(gen);
  p.move = new QComboBox;
  // The order must stay that of ColourwayMove, since the index is cast straight to it when
  // generating.
  p.move->addItems({QStringLiteral("к оттенкам по кругу"), QStringLiteral("к цветам фотографии"),
                    QStringLiteral("в библиотеку цветов")});
  gf->addRow(QStringLiteral("&Способ:"), p.move);
  p.hue = new QDoubleSpinBox;
  p.hue->setRange(0, 359);
  p.hue->setDecimals(0);
  p.hue->setSuffix(QStringLiteral("°"));
  gf->addRow(QStringLiteral("С&двиг оттенка:"), p.hue);
  p.strength = new QSpinBox;
  p.strength->setRange(0, 100);
  p.strength->setValue(50);
  p.strength->setSuffix(QStringLiteral(" %"));
  gf->addRow(QStringLiteral("С&ила:"), p.strength);
  auto* sourceRow = new QHBoxLayout;
  p.source = new QLineEdit;
  auto* chooseSource = new QPushButton(QStringLiteral("В&ыбрать…"));
  sourceRow->addWidget(p.source, 1);
  sourceRow->addWidget(chooseSource);
  gf->addRow(Label(QStringLiteral("Фото или библ&иотека:"), p.source), sourceRow);
  p.generate = new QPushButton(QStringLiteral("Со&здать"));
  gf->addRow(QString(), p.generate);
  layout->addWidget(gen);

  auto* setRow = new QHBoxLayout;
  auto* openSet = new QPushButton(QStringLiteral("&Открыть набор…"));
  auto* saveSet = new QPushButton(QStringLiteral("Со&хранить набор…"));
  setRow->addWidget(openSet);
  setRow->addWidget(saveSet);
  setRow->addStretch(1);
  layout->addLayout(setRow);

  // What "Экспорт…" writes.
  auto* out = new QGroupBox(QStringLiteral("Экспорт: картинка на колорит и лист PDF"));
  auto* of = new QFormLayout(out);
  auto* folderRow = new QHBoxLayout;
  p.folder = new QLineEdit(ToQPath(request.initial.folder));
  auto* chooseFolder = new QPushButton(QStringLiteral("Выбрать…"));
  chooseFolder->setAccessibleName(QStringLiteral("Выбрать папку"));
  folderRow->addWidget(p.folder, 1);
  folderRow->addWidget(chooseFolder);
  of->addRow(Label(QStringLiteral("&Папка:"), p.folder), folderRow);
  auto* size = new QHBoxLayout;
  p.width = new QSpinBox;
  p.height = new QSpinBox;
  // The range has to be set before the values, because a new spin box stops at 99 and would cut a
  // larger size down. The lower bound of 1 keeps the range valid if maxSide is zero.
  for (QSpinBox* b : {p.width, p.height}) b->setRange(1, std::max(1, request.maxSide));
  p.width->setValue(std::max(1, request.initial.width));
  p.height->setValue(std::max(1, request.initial.height));
  p.dpi = new QSpinBox;
  p.dpi->setRange(30, 2400);
  p.dpi->setValue(request.initial.dpi);
  p.dpi->setSuffix(QStringLiteral(" dpi"));
  size->addWidget(p.width);
  size->addWidget(new QLabel(QStringLiteral("×")));
  size->addWidget(p.height);
  size->addWidget(p.dpi);
  of->addRow(Label(QStringLiteral("&Размер, точек:"), p.width), size);
  p.paper = new QComboBox;
  p.paper->addItems({QStringLiteral("A4"), QStringLiteral("A3")});
  p.paper->setCurrentIndex(request.initial.paper == SheetPaper::A3 ? 1 : 0);
  of->addRow(QStringLiteral("Фор&мат листа:"), p.paper);
  p.repeat = new QComboBox;
  // Short names, in the order of RepeatKind after "нет".
  p.repeat->addItems({QStringLiteral("нет"), QStringLiteral("зеркальный (pmm)"),
                      QStringLiteral("истинный, наименьший"), QStringLiteral("истинный прямой"),
                      QStringLiteral("истинный, сдвиг по вертикали на ½"),
                      QStringLiteral("истинный, сдвиг по горизонтали на ½"),
                      QStringLiteral("калейдоскоп p4m"), QStringLiteral("калейдоскоп p3m1"),
                      QStringLiteral("калейдоскоп p6m")});
  // Shifted by one to make room for "нет": kind 0 is at index 1. Choice takes the one off again,
  // so the two must change together.
  p.repeat->setCurrentIndex(request.initial.tiled ? static_cast<int>(request.initial.repeat) + 1
                                                  : 0);
  // Keeps the long names from setting the dialog's width; the box asks for room for about 16
  // characters and the open list shows the rest.
  p.repeat->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  p.repeat->setMinimumContentsLength(16);
  p.repeat->setToolTip(QStringLiteral(
      "С раппортом размер — это размер плитки; лист показывает плитку, уложенную 2 × 2."));
  of->addRow(Label(QStringLiteral("Р&аппорт:"), p.repeat), p.repeat);
  auto* printRow = new QHBoxLayout;
  p.printSets = new QCheckBox(QStringLiteral("&файлы для печати: TIFF, цветоделение, отчёт"));
  p.printSets->setChecked(request.initial.printSets);
  p.colours = new QSpinBox;
  p.colours->setRange(2, 16);
  p.colours->setValue(std::clamp(request.initial.colours, 2, 16));
  p.colours->setPrefix(QStringLiteral("цветов: "));
  p.colours->setAccessibleName(QStringLiteral("Не больше цветов"));
  printRow->addWidget(p.printSets, 1);
  printRow->addWidget(p.colours);
  of->addRow(QString(), printRow);
  auto* libraryRow = new QHBoxLayout;
  p.library = new QLineEdit(ToQPath(request.initial.library));
  auto* chooseLibrary = new QPushButton(QStringLiteral("Выбрать…"));
  chooseLibrary->setAccessibleName(QStringLiteral("Выбрать библиотеку цветов"));
  libraryRow->addWidget(p.library, 1);
  libraryRow->addWidget(chooseLibrary);
  of->addRow(Label(QStringLiteral("&Библиотека цветов:"), p.library), libraryRow);
  layout->addWidget(out);

  p.message = new QLabel;
  p.message->setWordWrap(true);
  layout->addWidget(p.message);

  auto* buttons = new QDialogButtonBox;
  p.exportButton = buttons->addButton(QStringLiteral("&Экспорт…"), QDialogButtonBox::ActionRole);
  buttons->addButton(QStringLiteral("Готово"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
  LayOutFitting(*this, layout, buttons);

  // The count's signal is connected only below, so the value set earlier has reached nobody yet
  // and the columns and target list need this first call. Hidden columns are filled too, ready for
  // when the count grows.
  p.ShowCount();
  for (int i = 0; i < kMaxWays; ++i) p.Show(i);

  connect(p.count, &QSpinBox::valueChanged, this, [this] { p_->ShowCount(); });
  connect(takeTable, &QPushButton::clicked, this, [this] {
    Parts& q = *p_;
    const int k = q.table->currentIndex();
    // An empty table leaves the index at -1, and then there is nothing to take.
    if (k < 0 || k >= static_cast<int>(q.request.table.size())) return;
    q.Put({q.request.table[k]}, q.target->currentIndex());
  });
  connect(fromFile, &QPushButton::clicked, this, [this] {
    Parts& q = *p_;
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Файл палитры"), ToQPath(q.request.fileFolder),
        QStringLiteral("Палитры (*.gpl *.ase);;Все файлы (*)"));
    if (file.isEmpty() || !q.request.readPalettes) return;
    const ColourwayPalettes read = q.request.readPalettes(FromQPath(file));
    // Told before the test for palettes, so that a reader's remark is seen whether or not it found
    // any.
    q.Tell(read.message);
    if (read.palettes.empty()) return;
    // A file of several palettes fills the colourways from the chosen one on.
    const int from = q.target->currentIndex();
    q.Put(read.palettes, from);
    // The count only grows here. Four palettes from slot 2 raise a count of 3 to 6, but leave a
    // count of 7 as it is; from slot 6 the sum of 10 is held to 8.
    q.count->setValue(std::max(
        q.Count(), std::min<int>(kMaxWays, from + static_cast<int>(read.palettes.size()))));
  });
  connect(chooseSource, &QPushButton::clicked, this, [this] {
    Parts& q = *p_;
    // Any choice but the photograph, the hue circle included, offers colour libraries.
    const bool picture = q.move->currentIndex() == static_cast<int>(ColourwayMove::Picture);
    const QString file = QFileDialog::getOpenFileName(
        this, picture ? QStringLiteral("Фотография") : QStringLiteral("Библиотека цветов"),
        ToQPath(q.request.fileFolder),
        picture ? QStringLiteral("Картинки (*.png *.jpg *.jpeg);;Все файлы (*)")
                : QStringLiteral("Библиотеки цветов (*.csv *.txt *.gpl *.ase);;Все файлы (*)"));
    if (!file.isEmpty()) q.source->setText(file);
  });
  connect(p.generate, &QPushButton::clicked, this, [this] {
    Parts& q = *p_;
    if (!q.request.generate) return;
    ColourwayGeneration how;
    how.move = static_cast<ColourwayMove>(q.move->currentIndex());
    how.count = q.Count();
    how.hue = q.hue->value();
    // The box shows per cent and the generator takes a fraction: 50 becomes 0.5.
    how.strength = q.strength->value() / 100.0;
    how.file = FromQPath(q.source->text().trimmed());
    // Moving around the hue circle needs no file; the other two ways do, and stop here without
    // one.
    if (how.move != ColourwayMove::Hue && how.file.empty()) {
      q.Tell("Выберите фотографию или библиотеку цветов.");
      return;
    }
    const ColourwayPalettes made = q.request.generate(q.ways[0].colours, how);
    q.Tell(made.message);
    if (made.palettes.empty()) return;
    // The first colourway stays what they are made from; the others take the new ones.
    std::vector<ColourwayPalette> rest(
        made.palettes.begin() + (how.move == ColourwayMove::Hue ? 1 : 0), made.palettes.end());
    rest.resize(std::min<size_t>(rest.size(), q.Count() - 1));
    q.Put(rest, 1);
  });
  connect(openSet, &QPushButton::clicked, this, [this] {
    Parts& q = *p_;
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Набор колоритов"),
                                                      ToQPath(q.request.fileFolder), kSetFilter);
    if (file.isEmpty() || !q.request.readSet) return;
    const ColourwayPalettes read = q.request.readSet(FromQPath(file));
    q.Tell(read.message);
    // A refused set leaves the name, the count and the palettes untouched. The dialog's own words
    // are used only if the reader gave none, so as not to cover its explanation.
    if (read.palettes.size() < static_cast<size_t>(kMinWays)) {
      if (read.message.empty()) q.Tell("В наборе меньше двух колоритов: он не открыт.");
      return;
    }
    q.name->setText(ToQString(read.name));
    // A set of more than eight is cut twice in the same way: the spin box holds the count to its
    // maximum and Put stops at the last slot.
    q.count->setValue(static_cast<int>(read.palettes.size()));
    q.Put(read.palettes, 0);
  });
  connect(saveSet, &QPushButton::clicked, this, [this] {
    Parts& q = *p_;
    QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Набор колоритов"),
        ToQPath(q.request.fileFolder) + QStringLiteral("/") +
            (q.name->text().trimmed().isEmpty() ? QStringLiteral("Колориты")
                                                : q.name->text().trimmed()) +
            QStringLiteral(".colourways"),
        kSetFilter);
    if (file.isEmpty() || !q.request.writeSet) return;
    // Added when the name lacks it, so that the file shows up under the set filter next time.
    if (!file.endsWith(QStringLiteral(".colourways"))) file += QStringLiteral(".colourways");
    // Saves the state on screen without closing the dialog. `exporting` is still false here, so
    // the choice passed on does not ask for an export.
    const std::string why = q.request.writeSet(FromQPath(file), Choice());
    q.Tell(why.empty() ? "Набор записан в файл " + FromQPath(file) + "." : why);
  });
  connect(chooseFolder, &QPushButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Папка для файлов"), p_->folder->text());
    if (!folder.isEmpty()) p_->folder->setText(folder);
  });
  connect(chooseLibrary, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Библиотека цветов"), ToQPath(p_->request.fileFolder),
        QStringLiteral("Библиотеки цветов (*.csv *.txt *.gpl *.ase);;Все файлы (*)"));
    if (!file.isEmpty()) p_->library->setText(file);
  });
  connect(p.exportButton, &QPushButton::clicked, this, [this] {
    // Only exporting needs a folder, so the dialog stays open here, while finishing without export
    // accepts an empty one.
    if (p_->folder->text().trimmed().isEmpty()) {
      p_->Tell("Выберите папку для файлов.");
      return;
    }
    // Must come before accept(), since the caller reads Choice() as soon as exec() returns.
    p_->exporting = true;
    accept();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined here because Parts is a complete type only in this source, and its owner needs that to
// delete it.
ColourwaysDialog::~ColourwaysDialog() = default;

void ColourwaysDialog::showEvent(QShowEvent* e) {
  FitToScreen(*this);
  QDialog::showEvent(e);
}

// Reads the widgets as they stand and changes nothing, so it can be called at any moment, open or
// accepted.
ColourwaysChoice ColourwaysDialog::Choice() const {
  const Parts& p = *p_;
  ColourwaysChoice c;
  c.name = p.name->text().trimmed().toStdString();
  // Only the visible colourways go out; the slots kept behind them are left behind.
  c.palettes.assign(p.ways.begin(), p.ways.begin() + p.Count());
  c.exportSet = p.exporting;
  c.folder = FromQPath(p.folder->text().trimmed());
  c.width = p.width->value();
  c.height = p.height->value();
  c.dpi = p.dpi->value();
  c.paper = p.paper->currentIndex() == 1 ? SheetPaper::A3 : SheetPaper::A4;
  c.library = FromQPath(p.library->text().trimmed());
  c.tiled = p.repeat->currentIndex() > 0;
  // Index 3 gives kind 2. With "нет" chosen the field keeps its default, and `tiled` tells whether
  // it means anything.
  if (c.tiled) c.repeat = static_cast<RepeatKind>(p.repeat->currentIndex() - 1);
  c.printSets = p.printSets->isChecked();
  c.colours = p.colours->value();
  return c;
}

// This and the getters below hand out the live widgets, which the dialog still owns; the pointers
// must not outlive it.
QLineEdit* ColourwaysDialog::nameEdit() const {
  return p_->name;
}
QSpinBox* ColourwaysDialog::countBox() const {
  return p_->count;
}
// at() throws std::out_of_range for an index outside 0 to 7. Columns beyond the count exist and
// can be asked for.
QLabel* ColourwaysDialog::picture(int i) const {
  return p_->pictures.at(i);
}
// Setting this field's text from code does not change the palette's name in ways, because only
// textEdited is connected.
QLineEdit* ColourwaysDialog::wayName(int i) const {
  return p_->names.at(i);
}
QComboBox* ColourwaysDialog::targetBox() const {
  return p_->target;
}
QComboBox* ColourwaysDialog::tableBox() const {
  return p_->table;
}
QComboBox* ColourwaysDialog::moveBox() const {
  return p_->move;
}
QDoubleSpinBox* ColourwaysDialog::hueBox() const {
  return p_->hue;
}
QSpinBox* ColourwaysDialog::strengthBox() const {
  return p_->strength;
}
QLineEdit* ColourwaysDialog::sourceEdit() const {
  return p_->source;
}
QPushButton* ColourwaysDialog::generateButton() const {
  return p_->generate;
}
QLineEdit* ColourwaysDialog::folderEdit() const {
  return p_->folder;
}
QComboBox* ColourwaysDialog::paperBox() const {
  return p_->paper;
}
QSpinBox* ColourwaysDialog::widthBox() const {
  return p_->width;
}
QSpinBox* ColourwaysDialog::heightBox() const {
  return p_->height;
}
QSpinBox* ColourwaysDialog::dpiBox() const {
  return p_->dpi;
}
QComboBox* ColourwaysDialog::repeatBox() const {
  return p_->repeat;
}
QCheckBox* ColourwaysDialog::printSetsBox() const {
  return p_->printSets;
}
QSpinBox* ColourwaysDialog::coloursBox() const {
  return p_->colours;
}
QLineEdit* ColourwaysDialog::libraryEdit() const {
  return p_->library;
}
QPushButton* ColourwaysDialog::exportButton() const {
  return p_->exportButton;
}
QLabel* ColourwaysDialog::message() const {
  return p_->message;
}
int ColourwaysDialog::previewsShown() const {
  return p_->previewsShown;
}

// Empty both when dialogs cannot be shown and when the user cancels. Finishing and exporting both
// return a choice, told apart by exportSet. The choice is a value, so it outlives the dialog,
// which goes at the end of this function.
std::optional<ColourwaysChoice> RunColourwaysDialog(const ColourwaysRequest& request) {
  if (!DialogsCanShow()) return std::nullopt;
  ColourwaysDialog dialog(request, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

}  // namespace tess::platform::qt
