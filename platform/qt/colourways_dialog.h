// The dialog of "Колориты…" in Qt: the current pattern in 2 to 8 palettes side by side, each
// painted in the background; a colourway taken from the palette table or a palette file, or
// colourways generated from the first (towards hues, a photograph's colours or into a colour
// library); the set's name, its file opened and saved; and what "Экспорт…" writes.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "platform/services.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tess::platform::qt {

class ColourwaysDialog : public QDialog {
 public:
  explicit ColourwaysDialog(const ColourwaysRequest& request, QWidget* parent = nullptr);
  ~ColourwaysDialog() override;
  ColourwaysDialog(const ColourwaysDialog&) = delete;
  ColourwaysDialog& operator=(const ColourwaysDialog&) = delete;

  ColourwaysChoice Choice() const;

  QLineEdit* nameEdit() const;
  QSpinBox* countBox() const;
  // Colourway i's picture and its palette's name.
  QLabel* picture(int i) const;
  QLineEdit* wayName(int i) const;
  // Which colourway the table's and the file's palettes go into, from 0.
  QComboBox* targetBox() const;
  QComboBox* tableBox() const;
  QComboBox* moveBox() const;  // in the order of ColourwayMove
  QDoubleSpinBox* hueBox() const;
  QSpinBox* strengthBox() const;  // per cent
  QLineEdit* sourceEdit() const;  // the photograph or the library generated into
  QPushButton* generateButton() const;
  QLineEdit* folderEdit() const;
  QComboBox* paperBox() const;  // A4, A3
  QLineEdit* libraryEdit() const;
  // The pictures' size in points (the tile's asked for, with a repeat) and resolution.
  QSpinBox* widthBox() const;
  QSpinBox* heightBox() const;
  QSpinBox* dpiBox() const;
  QComboBox* repeatBox() const;  // 0: none, then in the order of RepeatKind
  QCheckBox* printSetsBox() const;
  QSpinBox* coloursBox() const;  // the print sets' colour cap
  QPushButton* exportButton() const;
  QLabel* message() const;
  // Previews finished since the dialog opened.
  int previewsShown() const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

// Shows the dialog and waits until it is closed; nothing on cancel, or where no window can
// be shown (no window system, or not the window's thread).
std::optional<ColourwaysChoice> RunColourwaysDialog(const ColourwaysRequest& request);

}  // namespace tess::platform::qt
