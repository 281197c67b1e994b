/*
 * Turns a ShowSetupRequest into a form and reads the form back as ShowSetupValues. The constructor
 * copies the request, fills the widgets from its initial values and wires their signals. OK leads
 * to accept(), which gives Values() to the request's check and either closes the dialog or shows
 * the refusal and moves the focus. RunShowSetupDialog() wraps this in a modal run and reads the
 * values once the dialog has been accepted.
 */
#include "platform/qt/show_setup_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QThread>
#include <initializer_list>

#include "platform/qt/qt_support.h"
#include "platform/qt/screen_fit.h"

namespace tess::platform::qt {

// The request is a copy, so its check stays usable for the life of the dialog. The widget pointers
// own nothing: the dialog is the widgets' parent and deletes them. They are null until the
// constructor sets them.
struct ShowSetupDialog::Parts {
  ShowSetupRequest request;
  QLineEdit* hold = nullptr;
  QLineEdit* fade = nullptr;
  QComboBox* monitors = nullptr;
  QComboBox* pictures = nullptr;
  QCheckBox* cycling = nullptr;
  QLineEdit* speed = nullptr;
  QComboBox* direction = nullptr;
  QCheckBox* allSlots = nullptr;
  QSpinBox* first = nullptr;
  QSpinBox* last = nullptr;
  QLabel* message = nullptr;
  QPushButton* ok = nullptr;

  // Finds the widget that accept() focuses after a refusal. A null result leaves the focus where
  // it was.
  QWidget* FieldOf(ShowSetupField field) const {
    switch (field) {
      case ShowSetupField::Hold:
        return hold;
      case ShowSetupField::Fade:
        return fade;
      case ShowSetupField::CycleSpeed:
        return speed;
      case ShowSetupField::Slots:
        // With "all" ticked the spin boxes are disabled and cannot take the focus, so the check
        // box stands in for them. The cast gives both branches a common pointer type.
        return allSlots->isChecked() ? static_cast<QWidget*>(allSlots) : first;
      case ShowSetupField::Monitor:
        return monitors;
      case ShowSetupField::None:
        break;
    }
    return nullptr;
  }
};

ShowSetupDialog::ShowSetupDialog(const ShowSetupRequest& request, QWidget* parent)
    : QDialog(parent), p_(std::make_unique<Parts>()) {
  Parts& p = *p_;
  p.request = request;
  const ShowSetupValues& v = request.initial;
  setWindowTitle(ToQString(request.title));
  setObjectName(QStringLiteral("ShowSetupDialog"));

  // Any number may be typed in any order of its keys; the check comes with OK.
  const int numberWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("0000000,000"));
  // The length limit also cuts an initial text longer than 20 characters.
  const auto number = [this, numberWidth](const char* name, const std::string& text) {
    auto* e = new QLineEdit(ToQString(text), this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(20);
    e->setFixedWidth(numberWidth);
    return e;
  };
  // Made in the order of the form's rows, which is the order Tab goes through them.
  p.hold = number("hold", v.hold);
  p.fade = number("fade", v.fade);
  p.fade->setToolTip(QString::fromUtf8("0 — смена картинки без перехода"));
  p.monitors = new QComboBox(this);
  p.monitors->setObjectName(QStringLiteral("monitors"));
  p.monitors->addItem(QString::fromUtf8("Все мониторы"));
  for (const std::string& m : request.monitors) p.monitors->addItem(ToQString(m));
  // Row 0 means all monitors, so monitor n sits in row n + 1. With two monitors, 1 selects row 2,
  // while -1 or 2 falls back to row 0. Values() undoes the shift.
  p.monitors->setCurrentIndex(
      v.monitor >= 0 && v.monitor < static_cast<int>(request.monitors.size()) ? v.monitor + 1 : 0);
  p.pictures = new QComboBox(this);
  p.pictures->setObjectName(QStringLiteral("pictures"));
  p.pictures->addItems(
      {QString::fromUtf8("Одна на всех мониторах"), QString::fromUtf8("Своя на каждом мониторе")});
  p.pictures->setCurrentIndex(v.differentPictures ? 1 : 0);
  p.cycling = new QCheckBox(QString::fromUtf8("Цвета бегут по кругу"), this);
  p.cycling->setObjectName(QStringLiteral("cycling"));
  p.cycling->setChecked(v.cycling);
  p.speed = number("speed", v.cycleSpeed);
  p.direction = new QComboBox(this);
  p.direction->setObjectName(QStringLiteral("direction"));
  p.direction->addItems({QString::fromUtf8("Вперёд"), QString::fromUtf8("Назад")});
  p.direction->setCurrentIndex(v.backward ? 1 : 0);
  p.allSlots = new QCheckBox(QString::fromUtf8("все"), this);
  p.allSlots->setObjectName(QStringLiteral("allSlots"));
  p.allSlots->setChecked(v.allSlots);
  const auto slot = [this](const char* name, int value) {
    auto* s = new QSpinBox(this);
    s->setObjectName(QString::fromLatin1(name));
    // A value outside the range is clamped by the spin box: 20 would show as 15.
    s->setRange(0, 15);
    s->setValue(value);
    return s;
  };
  p.first = slot("firstSlot", v.firstSlot);
  p.last = slot("lastSlot", v.lastSlot);

  auto* slotRow = new QHBoxLayout;
  slotRow->addWidget(p.allSlots);
  slotRow->addSpacing(8);
  auto* from = new QLabel(QString::fromUtf8("или с"), this);
  from->setBuddy(p.first);
  slotRow->addWidget(from);
  slotRow->addWidget(p.first);
  auto* to = new QLabel(QString::fromUtf8("по"), this);
  to->setBuddy(p.last);
  slotRow->addWidget(to);
  slotRow->addWidget(p.last);
  slotRow->addStretch(1);

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  form->addRow(QString::fromUtf8("Показ картинки, секунд"), p.hold);
  form->addRow(QString::fromUtf8("Переход, секунд"), p.fade);
  form->addRow(QString::fromUtf8("Мониторы"), p.monitors);
  form->addRow(QString::fromUtf8("Картинки"), p.pictures);
  form->addRow(QString(), p.cycling);
  form->addRow(QString::fromUtf8("Скорость, цветов в секунду"), p.speed);
  form->addRow(QString::fromUtf8("Направление"), p.direction);
  form->addRow(QString::fromUtf8("Какие цвета"), slotRow);

  p.message = new QLabel(this);
  p.message->setObjectName(QStringLiteral("message"));
  p.message->setWordWrap(true);
  p.message->setTextFormat(Qt::PlainText);
  p.message->setStyleSheet(QStringLiteral("color: #b00000"));
  // It wraps within the fields' width instead of widening the dialog.
  p.message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
  // A hidden widget takes no room in the layout, so the form has no gap until accept() shows a
  // refusal.
  p.message->hide();
  auto* content = new QVBoxLayout;
  content->addLayout(form);
  content->addWidget(p.message);
  content->addStretch(1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  p.ok = buttons->button(QDialogButtonBox::Ok);
  p.ok->setText(QStringLiteral("OK"));
  p.ok->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Отмена"));
  // accept is virtual, so this connection reaches the override below and its check, though it
  // names the base class.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  LayOutFitting(*this, content, buttons);

  QWidget* previous = p.hold;
  // Each pass links one widget to the one before it: hold to fade, fade to monitors, and so on to
  // Cancel. A new field needs its place in this list as well as in the form. The list's type is
  // spelled out because the pointers differ in type.
  for (QWidget* w : std::initializer_list<QWidget*>{
           p.fade, p.monitors, p.pictures, p.cycling, p.speed, p.direction, p.allSlots, p.first,
           p.last, p.ok, buttons->button(QDialogButtonBox::Cancel)}) {
    setTabOrder(previous, w);
    previous = w;
  }

  const auto slotsShown = [this] {
    const bool range = !p_->allSlots->isChecked();
    p_->first->setEnabled(range);
    p_->last->setEnabled(range);
  };
  // setChecked() ran before the connection below existed, so the first state has to be applied by
  // hand. Without this call the spin boxes would start enabled even with "all" ticked.
  slotsShown();
  connect(p.allSlots, &QCheckBox::toggled, this, slotsShown);
  // What was refused is said until the next change.
  const auto changed = [this] { p_->message->hide(); };
  // textChanged also fires when the program sets the text, so a refusal disappears after either
  // kind of change. The connections here cover the widgets FieldOf() can return, and the last slot
  // too.
  for (QLineEdit* e : {p.hold, p.fade, p.speed}) connect(e, &QLineEdit::textChanged, this, changed);
  for (QSpinBox* s : {p.first, p.last}) connect(s, &QSpinBox::valueChanged, this, changed);
  connect(p.allSlots, &QCheckBox::toggled, this, changed);
  connect(p.monitors, &QComboBox::currentIndexChanged, this, changed);
}

ShowSetupDialog::~ShowSetupDialog() = default;

// The numbers stay text, exactly as typed, so whoever receives them has to parse them. The widgets
// outlive the closing of the dialog, so this works after exec() as well.
ShowSetupValues ShowSetupDialog::Values() const {
  const Parts& p = *p_;
  ShowSetupValues v;
  v.hold = p.hold->text().toStdString();
  v.fade = p.fade->text().toStdString();
  v.cycling = p.cycling->isChecked();
  v.cycleSpeed = p.speed->text().toStdString();
  v.backward = p.direction->currentIndex() == 1;
  v.allSlots = p.allSlots->isChecked();
  // The range is filled in even when allSlots is set, so allSlots has to be looked at first.
  v.firstSlot = p.first->value();
  v.lastSlot = p.last->value();
  // Row 0, all monitors, becomes -1; row 2 becomes monitor 1.
  v.monitor = p.monitors->currentIndex() - 1;
  v.differentPictures = p.pictures->currentIndex() == 1;
  return v;
}

void ShowSetupDialog::accept() {
  Parts& p = *p_;
  const ShowSetupFault fault = p.request.check ? p.request.check(Values()) : ShowSetupFault{};
  if (fault.field == ShowSetupField::None) {
    // The qualified call goes to the base class, which closes the dialog with Accepted and ends
    // exec(). Unqualified, it would call this override again without end.
    QDialog::accept();
    return;
  }
  QApplication::beep();
  p.message->setText(ToQString(fault.message));
  p.message->show();
  // Before the dialog is shown there is no final width to wrap the message to; showEvent() does
  // the fitting then.
  if (isVisible()) {
    // The dialog grows by the lines of the message, as wide as it is.
    const QWidget* body = p.message->parentWidget();
    // The height of wrapped text depends on its width, so it is worked out anew for each message.
    // It has to follow setText() and come before FitToScreen(), which would otherwise work with
    // the old height.
    p.message->setMinimumHeight(p.message->heightForWidth(body->contentsRect().width()));
    // The scroll area does not hear of its content's new size by itself.
    if (auto* area = findChild<QScrollArea*>(QStringLiteral("bodyArea"))) area->updateGeometry();
    FitToScreen(*this);
  }
  if (QWidget* field = p.FieldOf(fault.field)) {
    field->setFocus(Qt::OtherFocusReason);
    // With the refused text selected, the next key replaces it. A check box or a combo box gets
    // the focus alone.
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
    if (auto* s = qobject_cast<QSpinBox*>(field)) s->selectAll();
  }
}

void ShowSetupDialog::showEvent(QShowEvent* e) {
  FitToScreen(*this);
  QDialog::showEvent(e);
  // This runs at every show event, so a dialog shown again also starts at the first field.
  p_->hold->setFocus(Qt::OtherFocusReason);
  p_->hold->selectAll();
}

// These accessors lend the live widgets: the dialog keeps ownership, and the pointers must not be
// used after it is gone. A change made through them sends the same signals as one made by the
// user.
QLineEdit* ShowSetupDialog::holdEdit() const {
  return p_->hold;
}
QLineEdit* ShowSetupDialog::fadeEdit() const {
  return p_->fade;
}
QComboBox* ShowSetupDialog::monitors() const {
  return p_->monitors;
}
QComboBox* ShowSetupDialog::pictures() const {
  return p_->pictures;
}
QCheckBox* ShowSetupDialog::cycling() const {
  return p_->cycling;
}
QLineEdit* ShowSetupDialog::speedEdit() const {
  return p_->speed;
}
QComboBox* ShowSetupDialog::direction() const {
  return p_->direction;
}
QCheckBox* ShowSetupDialog::allSlots() const {
  return p_->allSlots;
}
QSpinBox* ShowSetupDialog::firstSlot() const {
  return p_->first;
}
QSpinBox* ShowSetupDialog::lastSlot() const {
  return p_->last;
}
QLabel* ShowSetupDialog::message() const {
  return p_->message;
}
QPushButton* ShowSetupDialog::okButton() const {
  return p_->ok;
}

std::optional<ShowSetupValues> RunShowSetupDialog(const ShowSetupRequest& request) {
  // Asked before the dialog is constructed, since a widget may be made only in the GUI thread with
  // an application running.
  if (!DialogsCanShow()) return std::nullopt;
  ShowSetupDialog dialog(request, QApplication::activeWindow());
  // exec() runs an event loop of its own until the dialog closes. The dialog lives on the stack,
  // so the values are copied out before it is destroyed.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Values();
}

}  // namespace tess::platform::qt
