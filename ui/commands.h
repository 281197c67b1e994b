// The window's commands, one row each: its id, the menu and item that show it (name,
// caption, key), the toolbar button that starts it, its handler and, where a check mark
// simply mirrors a state, that state. The menus are built from the rows and the items and
// buttons bound by them, so the menus, the toolbar and the tests all go through one entry.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string_view>

#include "platform/controls.h"

namespace tess {

class MainWindow;
struct WindowControls;

enum class Command {
  OpenFile,
  SaveIniFile,  // does nothing
  MainHelp,
  Exit,
  NonStop,
  StopCard,
  ModeHelp,
  PatternsInOrder,
  PatternsAtRandom,
  PatternCount1,
  PatternCount2,
  PatternCount3,
  PatternCount4,
  PatternsHelp,
  PalettesInOrder,
  PalettesAtRandom,
  PaletteCount1,
  PaletteCount2,
  PaletteCount3,
  PaletteCount4,
  PalettesHelp,
  DatabaseWork,
  SaveChanges,
  Hints,
  OptionsHelp,
  ClearFromMenu,  // clears, and beeps where the edition does
  Clear,          // the toolbar's clear button
  Visors,
  Names,
  ServiceHelp,
  About,
  Authors,
  Help,  // opens nothing
  // The workshop.
  SavePicture,
  OpenRecipe,
  CopyPicture,
  ExportPalette,
  ImportPalette,
  PaletteFromPicture,
  PrintFiles,  // files for print shops and looms
  Colourways,  // one design in several palettes
  ComposePattern,
  PatternValues,
  Variants,      // the grid of variants around the current pattern
  Show,          // the show, full screen
  ShowSetup,     // the show's settings
  DevicePixels,  // the picture area paints every device pixel
  WorkshopHelp,
  kCount
};

// A separator row has no command.
inline constexpr Command kSeparator = Command::kCount;

struct MenuRow {
  std::string_view name;     // "mnuFile"
  std::string_view caption;  // "Файл"
};

struct CommandRow {
  Command id;
  std::string_view menu;     // the menu's name; "" for a command of a button alone
  std::string_view item;     // the item's control name, "mnuFileINI", "mnuSlideFns(4)"
  std::string_view caption = {};  // "" for a separator or an edition's count item
  std::string_view key = {};      // "F12", "Ctrl+S" or ""
  std::string_view button = {};   // the toolbar button that starts it, or ""
  void (*run)(MainWindow&) = nullptr;
  // A check mark that mirrors a state; null where the handler sets the mark itself.
  bool (*checked)(const MainWindow&) = nullptr;
  // Where the window keeps the item.
  platform::MenuItem*& (*slot)(WindowControls&) = nullptr;
  // 1 to 4: the caption is the edition's pattern count item k; -1 to -4 its palette count item.
  int countItem = 0;
};

class CommandTable {
 public:
  explicit CommandTable(MainWindow& window) : window_(window) {}

  // Runs the command, then brings the mirrored check marks in line.
  void Run(Command id);
  // Binds every menu item and toolbar button of `frame` that starts a command.
  void Attach(platform::FrameWindow& frame);
  // Sets the check marks that mirror a state.
  void Refresh();

  // Sees every command before it runs; returning true keeps it from running. For tests
  // that follow which command an item or button starts.
  std::function<bool(Command)> intercept;

  // The menus in their order, and every command's row (separators included) in the order
  // of the menus' items; the rows of buttons alone come last.
  static std::span<const MenuRow> Menus();
  static std::span<const CommandRow> Rows();
  static const CommandRow& RowOf(Command id);

 private:
  MainWindow& window_;
  std::array<platform::MenuItem*, static_cast<size_t>(Command::kCount)> items_{};
};

}  // namespace tess
