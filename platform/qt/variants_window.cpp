/*
 * Builds the variants window and carries traffic both ways between its widgets and whoever drives
 * it through the VariantsView interface. User actions leave as std::function callbacks, each
 * tested before the call, so one that is not set is skipped. State comes in through the Set
 * methods, which block or do not trigger the widgets' signals, so setting a value is not reported
 * back as a user's change. SetGrid() has to come before the calls that address a cell, because it
 * creates the cells and discards the old ones. The caller reads cellWidth() and cellHeight() to
 * learn what size to paint, and the window remembers those answers to decide whether a later
 * resize calls for new pictures.
 */
#include "platform/qt/variants_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "platform/qt/qt_support.h"
#include "platform/qt/screen_fit.h"

namespace tess::platform::qt {

namespace {

// A cell of the grid: its picture, a frame for the parent's cell and for one marked for
// breeding, and the focus. Space and Enter choose it.
class CellButton : public QAbstractButton {
 public:
  explicit CellButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(40, 25);
  }
  QSize sizeHint() const override { return {160, 100}; }

  QImage image;
  bool done = false, marked = false, centre = false;
  // The modifiers of the press that clicked it, by mouse or key, as the event had them.
  Qt::KeyboardModifiers modifiers;

 protected:
  // The modifiers have to be stored before the base class runs, because it emits clicked() from
  // inside this call and the handler connected in SetGrid() reads them there.
  void mouseReleaseEvent(QMouseEvent* e) override {
    modifiers = e->modifiers();
    QAbstractButton::mouseReleaseEvent(e);
  }
  // QAbstractButton clicks on the release of Space, so the modifiers are taken here for the same
  // reason as with the mouse.
  void keyReleaseEvent(QKeyEvent* e) override {
    modifiers = e->modifiers();
    QAbstractButton::keyReleaseEvent(e);
  }
  // The picture is stretched over the whole cell whatever its own size, so an old picture still
  // fills the cell while a resize is under way. A cell without a picture stays dark grey. The
  // frames go on top, the marked one after the parent's, so its dashes leave white in the gaps
  // when a cell is both.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(64, 64, 64));
    if (!image.isNull()) p.drawImage(QRectF(rect()), image);
    const auto frame = [&](const QColor& colour, Qt::PenStyle style, int width) {
      QPen pen(colour, width, style);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      const int in = width / 2;
      p.drawRect(rect().adjusted(in, in, -in - 1 + width % 2, -in - 1 + width % 2));
    };
    if (centre) frame(QColor(255, 255, 255), Qt::SolidLine, 3);
    if (marked) frame(QColor(255, 170, 0), Qt::DashLine, 3);
    // The focus line lies 5 pixels inside the edge, clear of the 3-pixel frames, so it stays
    // visible on a cell that has them.
    if (hasFocus()) {
      QPen pen(QColor(0, 120, 215), 2, Qt::DotLine);
      p.setPen(pen);
      p.drawRect(rect().adjusted(5, 5, -6, -6));
    }
  }
  // Enter clicks on the press, unlike Space, and is not passed on; an ignored Enter would go up to
  // the dialog, which uses it for its default button.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      modifiers = e->modifiers();
      click();
      return;
    }
    QAbstractButton::keyPressEvent(e);
  }
};

}  // namespace

// The widgets belong to their Qt parents, so the raw pointers here are never deleted by Parts
// itself. places, cells and locks run in parallel: index k is the same cell in all three, counted
// row by row.
struct VariantsWindow::Parts {
  QWidget* gridHost = nullptr;
  QGridLayout* grid = nullptr;
  std::vector<QWidget*> places;
  std::vector<CellButton*> cells;
  std::vector<QCheckBox*> locks;
  int centre = -1;
  QGroupBox* optionsBox = nullptr;
  QVBoxLayout* optionsLayout = nullptr;
  // Each check box with the bit it stands for in the mask of options.
  std::vector<std::pair<QCheckBox*, unsigned>> options;
  QSlider* strength = nullptr;
  QComboBox* size = nullptr;
  QLineEdit* seed = nullptr;
  QPushButton *back = nullptr, *forward = nullptr, *setSeed = nullptr;
  QPushButton *apply = nullptr, *newPattern = nullptr, *save = nullptr, *close = nullptr;
  QLabel* history = nullptr;
  QLabel* status = nullptr;
  QTimer resized;
  // The cell size in device pixels as last handed out by cellWidth() and cellHeight(); the resize
  // timer compares the present size with it.
  int reportedWidth = 0, reportedHeight = 0;
  bool placed = false;  // sized and placed at its first showing
};

// Builds everything but the cells and the option boxes, which come with SetGrid() and
// SetOptions(). The callbacks are looked up when a signal arrives, so they may be set after
// construction.
VariantsWindow::VariantsWindow(QWidget* parent) : QDialog(parent), p_(std::make_unique<Parts>()) {
  setWindowTitle(QStringLiteral("Варианты"));
  setObjectName(QStringLiteral("variants"));
  setModal(false);
  setSizeGripEnabled(true);

  auto* outer = new QVBoxLayout(this);
  auto* middle = new QHBoxLayout;
  outer->addLayout(middle, 1);

  // The cells.
  auto* left = new QVBoxLayout;
  p_->gridHost = new QWidget(this);
  p_->grid = new QGridLayout(p_->gridHost);
  p_->grid->setContentsMargins(0, 0, 0, 0);
  p_->grid->setSpacing(4);
  left->addWidget(p_->gridHost, 1);
  middle->addLayout(left, 1);
  p_->status = new QLabel(this);
  p_->status->setWordWrap(true);
  p_->status->setObjectName(QStringLiteral("status"));
  // Two lines whatever it says, so that a message never moves the cells.
  p_->status->setFixedHeight(2 * p_->status->fontMetrics().lineSpacing() + 4);
  // Ignoring the horizontal hint keeps a long message from widening the window; it wraps instead.
  p_->status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

  // The controls, scrolled where the screen is small.
  auto* column = new QWidget;
  auto* controls = new QVBoxLayout(column);
  controls->setContentsMargins(0, 0, 0, 0);
  auto* historyRow = new QHBoxLayout;
  p_->back = new QPushButton(QStringLiteral("◀ Назад"), column);
  p_->back->setObjectName(QStringLiteral("back"));
  p_->back->setToolTip(QStringLiteral("Родитель, выбранный перед этим (Alt+Влево)"));
  p_->back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
  p_->forward = new QPushButton(QStringLiteral("Вперёд ▶"), column);
  p_->forward->setObjectName(QStringLiteral("forward"));
  p_->forward->setToolTip(QStringLiteral("Родитель, выбранный после этого (Alt+Вправо)"));
  p_->forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  historyRow->addWidget(p_->back);
  historyRow->addWidget(p_->forward);
  controls->addLayout(historyRow);
  p_->history = new QLabel(column);
  p_->history->setObjectName(QStringLiteral("history"));
  controls->addWidget(p_->history);

  p_->optionsBox = new QGroupBox(QStringLiteral("Что меняется"), column);
  p_->optionsLayout = new QVBoxLayout(p_->optionsBox);
  p_->optionsLayout->setSpacing(1);
  controls->addWidget(p_->optionsBox);

  auto* strengthLabel = new QLabel(QStringLiteral("&Сила изменений"), column);
  p_->strength = new QSlider(Qt::Horizontal, column);
  p_->strength->setObjectName(QStringLiteral("strength"));
  p_->strength->setRange(0, 100);
  p_->strength->setPageStep(10);
  p_->strength->setAccessibleName(QStringLiteral("Сила изменений"));
  strengthLabel->setBuddy(p_->strength);
  controls->addWidget(strengthLabel);
  controls->addWidget(p_->strength);
  auto* ends = new QHBoxLayout;
  ends->addWidget(new QLabel(QStringLiteral("правка"), column));
  ends->addStretch(1);
  ends->addWidget(new QLabel(QStringLiteral("скачок"), column));
  controls->addLayout(ends);

  auto* sizeRow = new QHBoxLayout;
  auto* sizeLabel = new QLabel(QStringLiteral("Се&тка"), column);
  p_->size = new QComboBox(column);
  p_->size->setObjectName(QStringLiteral("size"));
  // The number n is kept as the item's data: SetGrid() finds the entry by it and the change
  // handler reads it back, so neither depends on the caption or the position.
  for (int n = 2; n <= 5; ++n) {
    p_->size->addItem(QString::number(n) + QStringLiteral(" × ") + QString::number(n), n);
  }
  sizeLabel->setBuddy(p_->size);
  sizeRow->addWidget(sizeLabel);
  sizeRow->addWidget(p_->size, 1);
  controls->addLayout(sizeRow);

  auto* seedLabel = new QLabel(QStringLiteral("&Зерно сетки"), column);
  auto* seedRow = new QHBoxLayout;
  p_->seed = new QLineEdit(column);
  p_->seed->setObjectName(QStringLiteral("seed"));
  // Ten digits also admit numbers above 32 bits, such as 4294967296, so seedEntered still checks
  // the range. With this validator the field does not emit returnPressed while it is empty.
  p_->seed->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,10}")), p_->seed));
  p_->seed->setToolTip(
      QStringLiteral("То же зерно у того же родителя даёт ту же сетку. Enter — сетка этого зерна."));
  seedLabel->setBuddy(p_->seed);
  p_->setSeed = new QPushButton(QStringLiteral("Задать"), column);
  p_->setSeed->setObjectName(QStringLiteral("setSeed"));
  p_->setSeed->setAutoDefault(false);
  seedRow->addWidget(p_->seed, 1);
  seedRow->addWidget(p_->setSeed);
  controls->addWidget(seedLabel);
  controls->addLayout(seedRow);
  controls->addStretch(1);

  auto* scroll = new QScrollArea(this);
  scroll->setWidget(column);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Without a horizontal bar anything wider than the scroll area would be cut off, hence the
  // minimum width taken from the column's own hint with 16 pixels to spare.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  scroll->setMinimumWidth(column->sizeHint().width() + 16);
  middle->addWidget(scroll);

  outer->addWidget(p_->status);
  auto* buttons = new QHBoxLayout;
  p_->apply = new QPushButton(QStringLiteral("&Применить"), this);
  p_->apply->setObjectName(QStringLiteral("apply"));
  p_->apply->setToolTip(QStringLiteral("Значения родителя — текущему узору"));
  p_->newPattern = new QPushButton(QStringLiteral("&Новый узор"), this);
  p_->newPattern->setObjectName(QStringLiteral("newPattern"));
  p_->newPattern->setToolTip(QStringLiteral("Родитель — новым узором в номерах 101–150"));
  p_->save = new QPushButton(QStringLiteral("Со&хранить картинку…"), this);
  p_->save->setObjectName(QStringLiteral("save"));
  p_->close = new QPushButton(QStringLiteral("Закрыть"), this);
  p_->close->setObjectName(QStringLiteral("close"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the seed field
  // would then press one of them as well as entering the seed.
  for (QPushButton* b : {p_->apply, p_->newPattern, p_->save, p_->close, p_->back, p_->forward}) {
    b->setAutoDefault(false);
  }
  buttons->addWidget(p_->apply);
  buttons->addWidget(p_->newPattern);
  buttons->addWidget(p_->save);
  buttons->addStretch(1);
  buttons->addWidget(p_->close);
  outer->addLayout(buttons);

  const auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  connect(p_->back, &QPushButton::clicked, this, [this, call] { call(onBack); });
  connect(p_->forward, &QPushButton::clicked, this, [this, call] { call(onForward); });
  connect(p_->apply, &QPushButton::clicked, this, [this, call] { call(onApply); });
  connect(p_->newPattern, &QPushButton::clicked, this, [this, call] { call(onNewPattern); });
  connect(p_->save, &QPushButton::clicked, this, [this, call] { call(onSavePicture); });
  // Goes through reject(), as Esc does, so that onClosed is called on this path too.
  connect(p_->close, &QPushButton::clicked, this, [this] { reject(); });
  // While the handle is dragged, valueChanged comes for every step and is passed over; the release
  // reports the final value once. Changes by key or by a click on the groove happen with the
  // handle up and are reported at once.
  const auto strengthChanged = [this] {
    if (!p_->strength->isSliderDown() && onStrengthChanged) onStrengthChanged(p_->strength->value());
  };
  connect(p_->strength, &QSlider::valueChanged, this, strengthChanged);
  connect(p_->strength, &QSlider::sliderReleased, this, strengthChanged);
  // The index is -1 when nothing is selected, and there is then no size to report.
  connect(p_->size, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (onSizeChanged && index >= 0) onSizeChanged(p_->size->itemData(index).toInt());
  });
  // Shared by Enter and the button. The button can arrive with an empty field, where the
  // conversion fails and the status line gives the accepted range instead of a seed being sent.
  const auto seedEntered = [this] {
    bool ok = false;
    const qulonglong seed = p_->seed->text().toULongLong(&ok);
    if (!ok || seed > 0xFFFFFFFFull) {
      p_->status->setText(QStringLiteral("Зерно — целое число от 0 до 4294967295."));
      return;
    }
    if (onSeedEntered) onSeedEntered(static_cast<uint32_t>(seed));
  };
  connect(p_->seed, &QLineEdit::returnPressed, this, seedEntered);
  connect(p_->setSeed, &QPushButton::clicked, this, seedEntered);

  // The cells are painted again at their new size once the resizing has come to rest.
  p_->resized.setSingleShot(true);
  p_->resized.setInterval(200);
  // Works in device pixels, since pictures are painted in them: a cell 150 wide at a ratio of 1.5
  // counts as 225. A resize that ends at the size already handed out calls nothing.
  connect(&p_->resized, &QTimer::timeout, this, [this] {
    if (p_->cells.empty()) return;
    const QWidget* c = p_->cells.front();
    const double dpr = c->devicePixelRatioF();
    const int w = static_cast<int>(std::lround(c->width() * dpr));
    const int h = static_cast<int>(std::lround(c->height() * dpr));
    if ((w != p_->reportedWidth || h != p_->reportedHeight) && onResized) onResized();
  });
  // The grid's host is watched rather than the cells, because SetGrid() replaces the cells while
  // the host stays.
  p_->gridHost->installEventFilter(this);
  resize(760, 560);
}

// Each resize starts the 200 ms over again, so a drag of the window's edge gives one timeout at
// its end. The event is only observed; the base class's answer lets it go on to the host.
bool VariantsWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == p_->gridHost && e->type() == QEvent::Resize) p_->resized.start();
  return QDialog::eventFilter(watched, e);
}

// Defined here, where Parts is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
VariantsWindow::~VariantsWindow() = default;

// Activating the layout at the end gives the cells their real size before this returns, so the
// caller can ask for it straight away.
void VariantsWindow::Show() {
  show();
  raise();
  activateWindow();
  layout()->activate();
}

void VariantsWindow::Close() { reject(); }

// The base class hides the window first, so visible() is already false when onClosed runs from
// here.
void VariantsWindow::reject() {
  QDialog::reject();
  if (onClosed) onClosed();
}

void VariantsWindow::closeEvent(QCloseEvent* e) {
  QDialog::closeEvent(e);
  if (onClosed) onClosed();
}

// Only the first showing sizes and places the window; later ones return early.
void VariantsWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (p_->placed) return;
  p_->placed = true;
  // Room for the cells: as large as the screen allows, up to a comfortable size; the user's
  // own size is kept from then on.
  FitToScreen(*this);
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  // What the title bar and borders add around the contents. resize() takes the inner size while
  // the screen's room has to hold the outer one, so this is subtracted below and added back for
  // the placing.
  const QSize frame = frameGeometry().size() - geometry().size();
  // With room for 800 × 480 and a frame of 10 × 40, 760 × 560 is cut to 760 × 440, and then raised
  // again wherever the window is already larger than that.
  const QSize size = QSize(760, 560).boundedTo(room.size() - frame).expandedTo(this->size());
  resize(size);
  QRect at(pos(), size + frame);
  // Right and bottom are corrected before left and top, so if the window is larger than the room,
  // its top left corner with the start of the title bar is what stays on the screen.
  if (at.right() > room.right()) at.moveRight(room.right());
  if (at.bottom() > room.bottom()) at.moveBottom(room.bottom());
  if (at.left() < room.left()) at.moveLeft(room.left());
  if (at.top() < room.top()) at.moveTop(room.top());
  move(at.topLeft());
}


// Replaces the whole grid with n × n new cells that have no picture, mark, text or lock; the
// caller has to set these again. A centre outside the range marks no cell as the parent.
void VariantsWindow::SetGrid(int n, int centre) {
  // A cell's place holds it and its lock, and takes both along.
  for (QWidget* w : p_->places) delete w;
  // The vectors hold pointers to widgets just deleted, so they are emptied before anything can
  // look up a cell.
  p_->places.clear();
  p_->cells.clear();
  p_->locks.clear();
  p_->centre = centre;
  {
    // Keeps the box's change from coming back as onSizeChanged, which would report the very size
    // being set.
    QSignalBlocker block(p_->size);
    p_->size->setCurrentIndex(p_->size->findData(n));
  }
  // The tab chain of the cells is hung after the save button, and each cell and lock is then
  // linked to the one before it.
  QWidget* previous = p_->save;
  for (int k = 0; k < n * n; ++k) {
    auto* place = new QWidget(p_->gridHost);
    auto* cell = new CellButton(place);
    cell->centre = k == centre;
    cell->setObjectName(QStringLiteral("cell%1").arg(k));
    // Spoken numbers start at 1 while indices and object names start at 0: cell0 is announced as
    // variant 1.
    cell->setAccessibleName(k == centre ? QStringLiteral("Родитель")
                                        : QStringLiteral("Вариант %1").arg(k + 1));
    // A box without a caption keeps the cells narrow enough for five of them on a small
    // screen; its tip and its name say what it does.
    auto* lock = new QCheckBox(place);
    lock->setToolTip(k == centre ? QStringLiteral("Родитель: вокруг него сделана сетка")
                                 : QStringLiteral("Закрепить: картинка останется в новых сетках"));
    lock->setObjectName(QStringLiteral("lock%1").arg(k));
    // The parent's lock cannot be switched by the user and is left out of the focus order.
    lock->setEnabled(k != centre);
    if (k == centre) lock->setFocusPolicy(Qt::NoFocus);
    lock->setAccessibleName(QStringLiteral("Закрепить вариант %1").arg(k + 1));
    auto* v = new QVBoxLayout(place);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(cell, 1);
    v->addWidget(lock, 0, Qt::AlignLeft);
    // Row by row: with n = 3, k = 5 goes to row 1, column 2.
    p_->grid->addWidget(place, k / n, k % n);
    // The cells come first in the order of Tab, row by row, each with its lock.
    setTabOrder(previous, cell);
    setTabOrder(cell, lock);
    previous = lock;
    // The modifiers are cleared so that a later click made by code counts as a plain one. That is
    // done before the callback because a callback that calls SetGrid() deletes this very cell, and
    // nothing may touch it afterwards.
    connect(cell, &QAbstractButton::clicked, this, [this, k, cell] {
      const bool ctrl = cell->modifiers & Qt::ControlModifier;
      cell->modifiers = {};
      if (onCellClicked) onCellClicked(k, ctrl);
    });
    connect(lock, &QCheckBox::toggled, this, [this, k](bool on) {
      if (onLockChanged) onLockChanged(k, on);
    });
    p_->places.push_back(place);
    p_->cells.push_back(cell);
    p_->locks.push_back(lock);
  }
  // Applies both layouts now instead of at the next pass of the event loop, so that sizes can be
  // read right after the grid is set.
  p_->gridHost->layout()->activate();
  layout()->activate();
}

// The width in device pixels of the first cell, standing for all of them, or 0 without a grid.
// Although const, it records the answer for the resize timer, so a caller that repaints should
// read both width and height; a dimension left unread keeps its old value and can make the next
// timeout report a change again.
int VariantsWindow::cellWidth() const {
  if (p_->cells.empty()) return 0;
  // What was set since (the check boxes, the texts) may have moved the cells.
  layout()->activate();
  const QWidget* c = p_->cells.front();
  p_->reportedWidth = static_cast<int>(std::lround(c->width() * c->devicePixelRatioF()));
  return p_->reportedWidth;
}

int VariantsWindow::cellHeight() const {
  if (p_->cells.empty()) return 0;
  layout()->activate();
  const QWidget* c = p_->cells.front();
  p_->reportedHeight = static_cast<int>(std::lround(c->height() * c->devicePixelRatioF()));
  return p_->reportedHeight;
}

// An index outside the present grid is ignored, so a picture for a cell of a larger, replaced grid
// does no harm to memory. The done flag is only kept for cellDone() and does not change the
// painting.
void VariantsWindow::SetCellPicture(int k, const Image& picture, bool done) {
  if (k < 0 || k >= static_cast<int>(p_->cells.size())) return;
  CellButton* c = p_->cells[static_cast<size_t>(k)];
  c->image = ToQImage(picture);
  c->image.setDevicePixelRatio(c->devicePixelRatioF());
  c->done = done;
  c->update();
}

// Takes away the picture only; the mark, the lock and the text stay.
void VariantsWindow::ClearCell(int k) {
  if (k < 0 || k >= static_cast<int>(p_->cells.size())) return;
  CellButton* c = p_->cells[static_cast<size_t>(k)];
  c->image = QImage();
  c->done = false;
  c->update();
}

void VariantsWindow::SetCellText(int k, const std::string& text) {
  if (k < 0 || k >= static_cast<int>(p_->cells.size())) return;
  CellButton* c = p_->cells[static_cast<size_t>(k)];
  c->setToolTip(ToQString(text));
  c->setAccessibleDescription(ToQString(text));
}

void VariantsWindow::SetCellLocked(int k, bool locked) {
  if (k < 0 || k >= static_cast<int>(p_->locks.size())) return;
  // Blocked so that onLockChanged is not called for a lock set by the program.
  QSignalBlocker block(p_->locks[static_cast<size_t>(k)]);
  p_->locks[static_cast<size_t>(k)]->setChecked(locked);
}

void VariantsWindow::SetCellMarked(int k, bool marked) {
  if (k < 0 || k >= static_cast<int>(p_->cells.size())) return;
  CellButton* c = p_->cells[static_cast<size_t>(k)];
  // An unchanged mark costs no repaint.
  if (c->marked == marked) return;
  c->marked = marked;
  c->update();
}

// The boxes are made anew only when their number changes. For a list of the same length the
// captions and flags of the existing boxes stay, and only checks and enabling are updated, so such
// a list has to carry the same options in the same order.
void VariantsWindow::SetOptions(const std::vector<VariantsOption>& options, unsigned checked) {
  if (p_->options.size() != options.size()) {
    for (auto& [box, flag] : p_->options) delete box;
    p_->options.clear();
    for (const VariantsOption& o : options) {
      auto* box = new QCheckBox(ToQString(o.caption), p_->optionsBox);
      box->setObjectName(QStringLiteral("option%1").arg(o.flag));
      p_->optionsLayout->addWidget(box);
      p_->options.emplace_back(box, o.flag);
      // Any toggle reports the full mask, collected from all the boxes: with flags 1, 2 and 4 and
      // the first and last checked, it sends 5. A disabled box that is checked still counts.
      connect(box, &QCheckBox::toggled, this, [this] {
        unsigned flags = 0;
        for (const auto& [b, f] : p_->options) {
          if (b->isChecked()) flags |= f;
        }
        if (onOptionsChanged) onOptionsChanged(flags);
      });
    }
  }
  for (size_t k = 0; k < options.size(); ++k) {
    QCheckBox* box = p_->options[k].first;
    // Without this, each box changed in the loop would report a mask in which the later boxes
    // still have their old checks.
    QSignalBlocker block(box);
    box->setChecked((checked & options[k].flag) != 0);
    box->setEnabled(options[k].enabled);
  }
}

// The slider clamps the value to 0 to 100, and onStrengthChanged is not called.
void VariantsWindow::SetStrength(int percent) {
  QSignalBlocker block(p_->strength);
  p_->strength->setValue(percent);
}

// No blocking is needed: only Enter and the button are connected, and setting the text triggers
// neither.
void VariantsWindow::SetSeed(uint32_t seed) {
  p_->seed->setText(QString::number(seed));
}

void VariantsWindow::SetHistory(bool canBack, bool canForward, const std::string& text) {
  p_->back->setEnabled(canBack);
  p_->forward->setEnabled(canForward);
  p_->history->setText(QStringLiteral("Родитель ") + ToQString(text));
}

void VariantsWindow::SetStatus(const std::string& text) { p_->status->setText(ToQString(text)); }

int VariantsWindow::cellCount() const { return static_cast<int>(p_->cells.size()); }
// This and the accessors of a cell below throw std::out_of_range for a bad index, a negative one
// included since it turns into a huge size_t, whereas the setters above ignore it.
QAbstractButton* VariantsWindow::cell(int k) const { return p_->cells.at(static_cast<size_t>(k)); }
QCheckBox* VariantsWindow::lock(int k) const { return p_->locks.at(static_cast<size_t>(k)); }
QImage VariantsWindow::cellPicture(int k) const { return p_->cells.at(static_cast<size_t>(k))->image; }
bool VariantsWindow::cellDone(int k) const { return p_->cells.at(static_cast<size_t>(k))->done; }
QLineEdit* VariantsWindow::seedField() const { return p_->seed; }
QSlider* VariantsWindow::strengthSlider() const { return p_->strength; }
QComboBox* VariantsWindow::sizeBox() const { return p_->size; }
QLabel* VariantsWindow::statusLine() const { return p_->status; }

// Looks the button up by the object name given in the constructor; null when there is none of that
// name.
QPushButton* VariantsWindow::button(const char* name) const {
  return findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace tess::platform::qt
