// The window of "Варианты…" in Qt: the grid of cells, each a button showing its picture
// (Space or Enter chooses it, Ctrl with it marks it for breeding) with a lock under it; the
// parents' back and forward, the check boxes of what changes, the strength, the grid's size
// and seed on the right; the buttons that take the result below. Esc closes it.
#pragma once

#include <QDialog>
#include <QImage>
#include <memory>

#include "platform/variants_view.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QComboBox;
class QLabel;

namespace tess::platform::qt {

class VariantsWindow : public QDialog, public VariantsView {
 public:
  explicit VariantsWindow(QWidget* parent = nullptr);
  ~VariantsWindow() override;
  VariantsWindow(const VariantsWindow&) = delete;
  VariantsWindow& operator=(const VariantsWindow&) = delete;

  void Show() override;
  void Close() override;
  bool visible() const override { return isVisible(); }
  void SetGrid(int n, int centre) override;
  int cellWidth() const override;
  int cellHeight() const override;
  void SetCellPicture(int k, const Image& picture, bool done) override;
  void ClearCell(int k) override;
  void SetCellText(int k, const std::string& text) override;
  void SetCellLocked(int k, bool locked) override;
  void SetCellMarked(int k, bool marked) override;
  void SetOptions(const std::vector<VariantsOption>& options, unsigned checked) override;
  void SetStrength(int percent) override;
  void SetSeed(uint32_t seed) override;
  void SetHistory(bool canBack, bool canForward, const std::string& text) override;
  void SetStatus(const std::string& text) override;

  // For the tests: the parts a user works with.
  int cellCount() const;
  QAbstractButton* cell(int k) const;
  QCheckBox* lock(int k) const;
  // The cell's picture as shown, and whether it is the whole one.
  QImage cellPicture(int k) const;
  bool cellDone(int k) const;
  QPushButton* button(const char* name) const;  // "apply", "newPattern", "save", "back", ...
  QLineEdit* seedField() const;
  QSlider* strengthSlider() const;
  QComboBox* sizeBox() const;
  QLabel* statusLine() const;

 protected:
  void showEvent(QShowEvent* e) override;
  // The cells painted again once their size has come to rest.
  bool eventFilter(QObject* watched, QEvent* e) override;
  void reject() override;
  void closeEvent(QCloseEvent* e) override;

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

}  // namespace tess::platform::qt
