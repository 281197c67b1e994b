// The workshop menu "Мастерская": pictures saved as files at print size with the recipe to
// paint them again, seamless repeats, the recipe read back into the window, palettes in and
// out of the graphics editors' files and taken from a picture, and the picture area on the
// clipboard. This side takes what it needs from the window on the user-interface thread and
// paints from that snapshot on worker threads; the platform shows the dialogs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image/export.h"
#include "image/recipe.h"
#include "palette/exchange.h"
#include "platform/services.h"
#include "repeat/tile.h"

namespace tess {

class MainWindow;
struct PictureScene;
struct Snapshot;

// The screen's resolution: 15 twips to the pixel. Pictures taken from the screen carry it.
inline constexpr int kScreenDpi = 96;

// The sizes the picture dialog offers: the picture area's own, twice and four times that
// (where they fit the painter's largest size), and A4 and A3 at 300 dpi upright and lying.
std::vector<platform::PicturePreset> PicturePresets(int shownWidth, int shownHeight);

// A file name made of a pattern's or a palette's name: the characters that folders and the
// usual file systems refuse become "_", blanks and dots at the ends go; `fallback` when
// nothing is left.
std::string FileNameOf(std::string_view name, std::string_view fallback);

// A repeat's tile as "Сохранить картинку…" paints it, for the print files and the colourways
// too: a true tile from the pattern's own periods, or a fold of a picture painted for it.
struct RepeatPlan {
  bool ok = false;
  std::string text;  // what the tile is, as the picture dialog says it, or why there is none
  Repeat repeat = Repeat::None;           // as the recipe names it
  TileType laying = TileType::Straight;   // how the tiles lie side by side
  int width = 0, height = 0;              // the tile's pixels
  TilePlan tile;                          // a true tile's plan
  int sourceWidth = 0, sourceHeight = 0;  // the picture painted: the tile, or the one folded
};

// The tile of `kind` as near as can be to width x height pixels at dpi; not ok when the
// pattern has no such period (or the search was cancelled).
RepeatPlan PlanRepeat(const Snapshot& scene, platform::RepeatKind kind, int width, int height,
                      int dpi, const std::atomic<bool>& cancelled);
// The export request that writes the plan's tile from the scene, whose palettes it takes;
// `patterns` holds a true tile's tables and must outlive the request.
ExportRequest RepeatExport(const Snapshot& scene, const RepeatPlan& plan, PatternTable& patterns,
                           const std::atomic<bool>* cancelled);
// The tile's slots, rows top to bottom, as that export paints them; false when cancelled.
bool PaintRepeatTile(const Snapshot& scene, const RepeatPlan& plan,
                     const std::atomic<bool>& cancelled, std::vector<uint8_t>& out);
// The tile pixel that pixel (x, y) of a fabric of w x h tiles laid as `type` shows.
void InTile(TileType type, int w, int h, int x, int y, int& tx, int& ty);

class Workshop {
 public:
  Workshop(MainWindow& window, platform::Services& services);

  // "Сохранить картинку…": the picture dialog, the save dialog, then the painting and
  // writing in the background with a progress dialog.
  void SavePicture();
  // The same for a picture painted elsewhere (a cell of the variants): painted from
  // `snapshot`, named `title`, and `shown` as the picture "as shown".
  void SavePictureOf(const Snapshot& snapshot, const std::string& title,
                     const platform::Image& shown);
  // "Открыть рецепт картинки…".
  void OpenRecipe();
  // "Копировать картинку".
  void CopyPicture();
  // "Экспорт палитры…": the current palette, or all of them, as chosen in the filter.
  void ExportPalette();
  // "Импорт палитры…".
  void ImportPalette();
  // "Палитра из картинки…".
  void PaletteFromPicture();
  // "Значения узора…".
  void EditValues();
  // "Файлы для печати…": the dialog, then the set (picture, separations, colour report)
  // painted and written in the background with a progress dialog.
  void PrintFiles();
  // "Колориты…": the set of colourways, kept beside the settings file, and its export.
  void Colourways();

  // The picture area's pixels, as the screen shows them.
  platform::Image ShownPicture() const;

  // The picture dialog's request for the window as it is now; its preview paints from a
  // snapshot of its own.
  platform::PictureDialogRequest PictureRequest();

  // Puts a recipe read from `file` into the window: its pattern becomes current with the
  // recipe's scales and shift, its palette (one of the table with the same colours, or a new
  // one at the end) the pattern's palette, and its range mode the window's. False, with a
  // message and nothing changed, when the recipe cannot be taken here.
  bool TakeRecipe(const Recipe& recipe, const std::string& file);

  // Adds the palettes at the end of the table, as many as there is room for, each brought
  // to 16 colours and given a name the table can take (`fallbackName` for one without);
  // the first becomes the current pattern's palette. Returns how many were added; what
  // they lost on the way (colours blended, characters of a name dropped) goes into `losses`,
  // a sentence a line, where it is given.
  int AddPalettes(const std::vector<NamedPalette>& palettes, const std::string& fallbackName,
                  std::string* losses = nullptr);

  // Palettes the table can still take.
  int PaletteRoom() const;

 private:
  void Tell(const std::string& title, const std::string& text);
  // The picture dialog and the saving of the scene and picture as shown that the takers
  // give, asked for once for the dialog's preview and once more after it.
  using SceneTaker = std::function<std::shared_ptr<const PictureScene>()>;
  using ShownTaker = std::function<std::shared_ptr<const platform::Image>()>;
  void SaveScene(const SceneTaker& takeScene, const ShownTaker& takeShown);
  platform::PictureDialogRequest PictureRequestOf(std::shared_ptr<const PictureScene> scene,
                                                  std::shared_ptr<const platform::Image> shown);
  // A file dialog's failure is told; true when a file was chosen.
  bool Chosen(const platform::FileDialogResult& answer, const std::string& title);
  // The open dialog, starting in `folder`: the chosen file, which `folder` then follows, or
  // empty when none was chosen (a failure told).
  std::string ChooseToOpen(std::string& folder, const char* filter, const std::string& title);
  // The palette table is full.
  void TellNoRoom(const std::string& title);
  // Gives `path` the ending when it has none of the given ones, asking before a file of
  // that new name is replaced; false when the user does not want it replaced.
  bool WithEnding(std::string& path, const std::vector<std::string>& endings,
                  const std::string& ending, const std::string& title);

  MainWindow& w_;
  platform::Services& sys_;
  // Offered again by the next use of the commands in this run.
  platform::PictureChoice lastChoice_;
  bool chosenBefore_ = false;
  platform::PrintFilesChoice lastPrint_;
  bool printedBefore_ = false;
  std::string pictureFolder_, paletteFolder_, libraryFolder_;
};

}  // namespace tess
