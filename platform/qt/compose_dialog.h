// The editor of a composed pattern in Qt: the formula's text with line numbers and the
// notation highlighted, its first error underlined and told under the text, the pattern's
// name, palette and scales, and a preview that is painted again in the background after
// every edit.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "platform/services.h"

class QLabel;
class QPlainTextEdit;

namespace tess::platform::qt {

class ComposeDialog : public QDialog {
 public:
  // The preview's size in pixels.
  static constexpr int kPreviewWidth = 400;
  static constexpr int kPreviewHeight = 250;

  explicit ComposeDialog(const ComposeRequest& request, QWidget* parent = nullptr);
  // Stops the preview in progress (it ends within a few hundred points) before going.
  ~ComposeDialog() override;
  ComposeDialog(const ComposeDialog&) = delete;
  ComposeDialog& operator=(const ComposeDialog&) = delete;

  ComposeResult Result() const;

  QPlainTextEdit* editor() const;
  // The text's first error, or why the name is refused; empty when all is well.
  QLabel* message() const;
  // Previews shown so far, and how long the last one took from the edit it shows to the
  // screen, in milliseconds.
  int previewsShown() const;
  double lastPreviewMilliseconds() const;

 protected:
  // No larger than the screen it opens on.
  void showEvent(QShowEvent* e) override;

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

// Shows the editor and waits until it is closed; nothing on cancel, or where no window
// can be shown (no window system, or not the window's thread).
std::optional<ComposeResult> RunComposeDialog(const ComposeRequest& request);

}  // namespace tess::platform::qt
