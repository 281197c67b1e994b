// The dialog of "Файлы для печати…" in Qt: the picture's format (indexed TIFF, loom BMP or
// none), the separations, the size in points or centimetres at a resolution (knots and knots
// a centimetre for a BMP), the colour cap merged automatically or by a table of yarns, the
// colour library to match, the folder and the files' name.
#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <optional>

#include "platform/services.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tess::platform::qt {

class PrintFilesDialog : public QDialog {
 public:
  explicit PrintFilesDialog(const PrintFilesRequest& request, QWidget* parent = nullptr);
  ~PrintFilesDialog() override;
  PrintFilesDialog(const PrintFilesDialog&) = delete;
  PrintFilesDialog& operator=(const PrintFilesDialog&) = delete;

  PrintFilesChoice Choice() const;

  // In the order of PrintFileKind and SeparationKind.
  QComboBox* pictureBox() const;
  QComboBox* separationsBox() const;
  // 0: points (knots for a BMP), 1: centimetres.
  QComboBox* units() const;
  QDoubleSpinBox* widthBox() const;
  QDoubleSpinBox* heightBox() const;
  QSpinBox* dpiBox() const;
  QDoubleSpinBox* knotsBox() const;
  QSpinBox* coloursBox() const;
  QRadioButton* byTableButton() const;
  // Slot s's yarn, shown from 1.
  QSpinBox* yarnBox(int slot) const;
  QLineEdit* libraryEdit() const;
  QPushButton* matchButton() const;
  QPlainTextEdit* matchText() const;
  QLineEdit* folderEdit() const;
  QLineEdit* stemEdit() const;
  // What the files will hold, or why the choice is refused.
  QLabel* summary() const;
  QPushButton* okButton() const;
  // 0: no repeat, then the kinds in the order of RepeatKind; the size is then the tile's.
  QComboBox* repeatBox() const;
  // What the tile found is, or why the pattern has none.
  QLabel* repeatNote() const;

 protected:
  // No larger than the screen it opens on: the content scrolls.
  void showEvent(QShowEvent* e) override;

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

// Shows the dialog and waits until it is closed; nothing on cancel, or where no window can
// be shown (no window system, or not the window's thread).
std::optional<PrintFilesChoice> RunPrintFilesDialog(const PrintFilesRequest& request);

}  // namespace tess::platform::qt
