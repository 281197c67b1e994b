// "Варианты…": a grid of variants around the current pattern in a window of its own. Each
// cell is painted in the background through the scheduler, a rough picture first; a click
// makes a cell the parent, Ctrl and two clicks breed two cells, and the result goes into
// the tables as the current pattern's values, as a new composed pattern, or into a picture
// file. This side holds the grid and says what the window shows; the platform shows it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/variants_view.h"
#include "ui/snapshot.h"
#include "variants/grid.h"

namespace tess {

class MainWindow;

class VariantsController {
 public:
  VariantsController(MainWindow& window, platform::Services& services);
  ~VariantsController();

  // "Варианты…": the window around the current pattern, or brought forward when it is up.
  void Open();
  bool open() const { return view_ && view_->visible(); }

  // What the window's buttons do.
  void ClickCell(int k, bool withCtrl);
  // "Применить": the parent's values become the current pattern's (its palette added at the
  // end of the table where the table has none of its colours), an edit of the tables.
  void Apply();
  // "Новый узор": the parent as a new composed pattern (101 to 150).
  void NewPattern();
  // "Сохранить картинку…" for the parent's picture.
  void SavePicture();

  // The grid, while the window has been opened.
  const VariantGrid* grid() const { return grid_.get(); }
  VariantGrid* grid() { return grid_.get(); }
  // What a variant is painted from: the tables as the window opened, with its values.
  Snapshot SnapshotOf(const Variant& v) const;
  // The variant of the window's current pattern as it is now.
  std::optional<Variant> CurrentVariant() const;

 private:
  void Wire();
  // Shows the grid as the core has it now and paints its new cells.
  void Refresh();
  void Paint();
  void CancelPainting();
  void Status(const std::string& text);
  // The palette of the table with the variant's colours, added where there is none; -1 when
  // the table is full (told).
  int16_t PaletteFor(const Variant& v, const std::string& title);
  MutationContext ContextNow() const;

  MainWindow& w_;
  platform::Services& sys_;
  platform::VariantsView* view_ = nullptr;
  std::unique_ptr<VariantGrid> grid_;
  Snapshot base_;
  int marked_ = -1;  // the first of two cells chosen with Ctrl
  uint64_t opened_ = 0;  // times the window was opened, for the first seed
  // The cells' pictures as they are shown, for saving one "as shown".
  std::vector<platform::Image> pictures_;
  // The paintings of the grid shown; set when the grid changes.
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::shared_ptr<int> alive_;
};

}  // namespace tess
