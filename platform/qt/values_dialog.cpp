/*
 * Asks for a pattern's name and three further values, all kept as text from the request to the
 * result. The constructor fills the fields from the request. OK runs accept(), which passes
 * Texts() to the request's check and then either closes the dialog or shows the refusal and
 * selects the field at fault. RunValuesDialog() runs it modally and returns the texts, or nothing.
 */
#include "platform/qt/values_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "platform/qt/qt_support.h"
#include "platform/qt/screen_fit.h"

namespace tess::platform::qt {

// Holds a copy of the request, so that the check can be called at each OK, and borrowed pointers
// to widgets that the dialog owns as their parent.
struct ValuesDialog::Parts {
  PatternValuesRequest request;
  QLineEdit* name = nullptr;
  QLineEdit* M = nullptr;
  QLineEdit* Mz = nullptr;
  QLineEdit* Up = nullptr;
  QLabel* message = nullptr;
  QPushButton* ok = nullptr;
};

ValuesDialog::ValuesDialog(const PatternValuesRequest& request, QWidget* parent)
    : QDialog(parent), p_(std::make_unique<Parts>()) {
  Parts& p = *p_;
  p.request = request;
  setWindowTitle(ToQString(request.title));
  setObjectName(QStringLiteral("ValuesDialog"));

  auto* pattern = new QLabel(ToQString(request.pattern), this);
  pattern->setObjectName(QStringLiteral("pattern"));
  pattern->setTextFormat(Qt::PlainText);
  pattern->setWordWrap(true);

  // No validators: they would refuse the states a number passes through as it is typed.
  const auto field = [this](const char* objectName, const std::string& text, int characters) {
    auto* e = new QLineEdit(ToQString(text), this);
    e->setObjectName(QString::fromLatin1(objectName));
    if (characters > 0) {
      // A lower bound, not a fixed width: with digits 8 pixels wide, 16 characters ask for at
      // least 128 pixels.
      e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters);
    }
    // Whatever was refused is told again at the next OK.
    connect(e, &QLineEdit::textEdited, this, [this] { p_->message->clear(); });
    return e;
  };
  p.name = field("patternName", request.initial.name, 32);
  p.M = field("M", request.initial.M, 16);
  p.Mz = field("Mz", request.initial.Mz, 16);
  p.Up = field("Up", request.initial.Up, 8);

  // Made after the fields, whose handlers clear it. They look the pointer up when they run, not
  // when they are connected, so this order works.
  p.message = new QLabel(this);
  p.message->setObjectName(QStringLiteral("message"));
  p.message->setWordWrap(true);
  p.message->setTextFormat(Qt::PlainText);
  p.message->setStyleSheet(QStringLiteral("color: #b00000"));
  // Room for the longest refusal from the start, so that a refusal moves nothing and never
  // needs the scroll bars.
  p.message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  p.message->setMinimumHeight(p.message->fontMetrics().lineSpacing() * 3);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  p.ok = buttons->button(QDialogButtonBox::Ok);
  p.ok->setText(QStringLiteral("OK"));
  p.ok->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &ValuesDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Named as the window labels them; the labels' letters lead to their fields.
  auto* form = new QFormLayout;
  // addRow() makes each field the buddy of its label, which is what gives the letter after & its
  // effect. Two rows sharing a letter would no longer each have a direct shortcut.
  form->addRow(QString::fromUtf8("&Имя узора"), p.name);
  form->addRow(QString::fromUtf8("&Масштаб по X и Y"), p.M);
  form->addRow(QString::fromUtf8("Масштаб по &Z"), p.Mz);
  form->addRow(QString::fromUtf8("&Сдвиг"), p.Up);
  auto* content = new QVBoxLayout;
  content->addWidget(pattern);
  content->addLayout(form);
  content->addWidget(p.message);
  LayOutFitting(*this, content, buttons);

  setTabOrder(p.name, p.M);
  setTabOrder(p.M, p.Mz);
  setTabOrder(p.Mz, p.Up);
  // The window is not shown yet; Qt remembers this choice and gives the field the focus when the
  // dialog becomes active.
  p.name->setFocus();
}

ValuesDialog::~ValuesDialog() = default;

void ValuesDialog::showEvent(QShowEvent* e) {
  // Fitted before the base class handles the event, so that its work starts from the final size.
  FitToScreen(*this);
  QDialog::showEvent(e);
}

PatternValuesTexts ValuesDialog::Texts() const {
  PatternValuesTexts t;
  t.name = p_->name->text().toStdString();
  t.M = p_->M->text().toStdString();
  t.Mz = p_->Mz->text().toStdString();
  t.Up = p_->Up->text().toStdString();
  return t;
}

// Translates the check's answer into a widget. None has no widget and gives null, which accept()
// tests for.
QLineEdit* ValuesDialog::field(ValuesField which) const {
  switch (which) {
    case ValuesField::Name:
      return p_->name;
    case ValuesField::M:
      return p_->M;
    case ValuesField::Mz:
      return p_->Mz;
    case ValuesField::Up:
      return p_->Up;
    case ValuesField::None:
      break;
  }
  return nullptr;
}

QLabel* ValuesDialog::message() const {
  return p_->message;
}

QPushButton* ValuesDialog::okButton() const {
  return p_->ok;
}

void ValuesDialog::accept() {
  const ValuesCheck check = p_->request.check ? p_->request.check(Texts()) : ValuesCheck{};
  if (check.field == ValuesField::None) {
    // Clearing the text, rather than hiding the label, keeps the reserved lines in the layout.
    p_->message->clear();
    QDialog::accept();
    return;
  }
  p_->message->setText(ToQString(check.message));
  // The message is already set here, so a refusal naming no known field is still shown, only
  // without moving the focus.
  if (QLineEdit* e = field(check.field)) {
    e->setFocus();
    e->selectAll();
  }
}

std::optional<PatternValuesTexts> RunValuesDialog(const PatternValuesRequest& request) {
  // The same empty result stands for a dialog that could not be shown and for one that was
  // cancelled; a caller cannot tell them apart.
  if (!DialogsCanShow()) return std::nullopt;
  ValuesDialog dialog(request, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Texts();
}

}  // namespace tess::platform::qt
