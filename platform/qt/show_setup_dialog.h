// The show's settings dialog of "Настройка показа…" in Qt: the numbers in plain text fields,
// taken as typed (a decimal comma or point), the choices in lists and check boxes. OK asks
// the request's check; a value refused keeps the dialog open, says why under the fields and
// puts the cursor into the field.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "platform/services.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tess::platform::qt {

class ShowSetupDialog : public QDialog {
 public:
  explicit ShowSetupDialog(const ShowSetupRequest& request, QWidget* parent = nullptr);
  ~ShowSetupDialog() override;
  ShowSetupDialog(const ShowSetupDialog&) = delete;
  ShowSetupDialog& operator=(const ShowSetupDialog&) = delete;

  ShowSetupValues Values() const;

  QLineEdit* holdEdit() const;
  QLineEdit* fadeEdit() const;
  // "Все мониторы" first, then the request's monitors.
  QComboBox* monitors() const;
  // The same picture on every monitor, or one of its own on each.
  QComboBox* pictures() const;
  QCheckBox* cycling() const;
  QLineEdit* speedEdit() const;
  // Forward, backward.
  QComboBox* direction() const;
  QCheckBox* allSlots() const;
  QSpinBox* firstSlot() const;
  QSpinBox* lastSlot() const;
  // Why the last OK was refused; hidden while there is nothing to say.
  QLabel* message() const;
  QPushButton* okButton() const;

  // Takes the values only when the check refuses none of them.
  void accept() override;

 protected:
  // No larger than the screen it opens on, and the first field ready to be typed over.
  void showEvent(QShowEvent* e) override;

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

// Shows the dialog and waits until it is closed; nothing on cancel, or where no window can
// be shown (no window system, or not the window's thread).
std::optional<ShowSetupValues> RunShowSetupDialog(const ShowSetupRequest& request);

}  // namespace tess::platform::qt
