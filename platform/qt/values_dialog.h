// The dialog of "Значения узора…" in Qt: the current pattern's name, its two scales and its
// shift as plain text fields, so that a value can be typed digit by digit through any
// state on the way ("", "0", "0,"); OK asks the window's check and says under the fields
// why a text is refused, the dialog staying open with that field chosen.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "platform/services.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tess::platform::qt {

class ValuesDialog : public QDialog {
 public:
  explicit ValuesDialog(const PatternValuesRequest& request, QWidget* parent = nullptr);
  ~ValuesDialog() override;
  ValuesDialog(const ValuesDialog&) = delete;
  ValuesDialog& operator=(const ValuesDialog&) = delete;

  PatternValuesTexts Texts() const;

  QLineEdit* field(ValuesField which) const;
  // Why a text is refused; empty while none is.
  QLabel* message() const;
  QPushButton* okButton() const;

  // Closes the dialog only when the request's check refuses nothing.
  void accept() override;

 protected:
  // No larger than the screen it opens on.
  void showEvent(QShowEvent* e) override;

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

// Shows the dialog and waits until it is closed; nothing on cancel, or where no window can
// be shown (no window system, or not the window's thread).
std::optional<PatternValuesTexts> RunValuesDialog(const PatternValuesRequest& request);

}  // namespace tess::platform::qt
