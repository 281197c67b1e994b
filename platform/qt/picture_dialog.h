// The picture dialog of "Сохранить картинку…" in Qt: the picture as shown, the current
// pattern at a chosen size (presets, pixels, or centimetres at a resolution) or as a seamless
// repeat of a chosen kind (mirrored, a true tile of the pattern's own periods, a
// kaleidoscope), with a preview painted again in the background after every change: a
// repeat tiled three times or more each way, its seams marked on request.
#pragma once

#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>

#include "platform/services.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tess::platform::qt {

class PictureDialog : public QDialog {
 public:
  // The preview's room in pixels; the preview takes the picture's proportions within it.
  static constexpr int kPreviewWidth = 400;
  static constexpr int kPreviewHeight = 250;

  explicit PictureDialog(const PictureDialogRequest& request, QWidget* parent = nullptr);
  // Stops the preview in progress (it ends within a few hundred points) before going.
  ~PictureDialog() override;
  PictureDialog(const PictureDialog&) = delete;
  PictureDialog& operator=(const PictureDialog&) = delete;

  PictureChoice Choice() const;

  QRadioButton* kindButton(PictureKind kind) const;
  // The kinds of "Раппорт", in the order of RepeatKind.
  QComboBox* repeatKinds() const;
  // "Показать швы".
  QCheckBox* seams() const;
  // The first entry is "Свой размер", then the request's presets in their order.
  QComboBox* presets() const;
  // 0: pixels, 1: centimetres.
  QComboBox* units() const;
  QDoubleSpinBox* widthBox() const;
  QDoubleSpinBox* heightBox() const;
  QSpinBox* dpiBox() const;
  // What the file will hold, or why the size is refused.
  QLabel* summary() const;
  QPushButton* okButton() const;
  // Previews shown so far, and the last one.
  int previewsShown() const;
  QImage lastPreview() const;

 protected:
  // No larger than the screen it opens on.
  void showEvent(QShowEvent* e) override;

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

// The preview's size for a picture of width x height: its proportions, as large as the
// preview's room allows.
QSize PreviewSize(int width, int height);

// Shows the dialog and waits until it is closed; nothing on cancel, or where no window can
// be shown (no window system, or not the window's thread).
std::optional<PictureChoice> RunPictureDialog(const PictureDialogRequest& request);

}  // namespace tess::platform::qt
