// The window's commands: one named entry each, with its handler and, where a check mark
// simply mirrors a state, that state. The menu items and toolbar buttons that start a
// command are bound to it by their control names, so the menus, the toolbar and the tests
// all go through the same entry.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "platform/controls.h"

namespace tess {

enum class Command {
  OpenFile,          // mnuFileINI, Cmd3DFile
  SaveIniFile,       // mnuSaveINI: does nothing
  MainHelp,          // mnuFileHlp
  Exit,              // mnuFileExit (F12)
  NonStop,           // mnuRejNS
  StopCard,          // mnuRejSC
  ModeHelp,          // mnuRejHlp
  PatternsInOrder,   // mnuSlideFns(1)
  PatternsAtRandom,  // mnuSlideFns(2)
  PatternCount1,     // mnuSlideFns(4) (F5) to (7)
  PatternCount2,
  PatternCount3,
  PatternCount4,
  PatternsHelp,      // mnuSlideFns(9)
  PalettesInOrder,   // mnuSlideSps(1)
  PalettesAtRandom,  // mnuSlideSps(2)
  PaletteCount1,     // mnuSlideSps(4) (F8) to (7)
  PaletteCount2,
  PaletteCount3,
  PaletteCount4,
  PalettesHelp,   // mnuSlideSps(9)
  DatabaseWork,   // mnuOption(1)
  SaveChanges,    // mnuOption(2), Cmd3DSave
  Hints,          // mnuOption(4)
  OptionsHelp,    // mnuOption(6)
  ClearFromMenu,  // mnuService(1): clears, and beeps where the edition does
  Clear,          // Cmd3DClear
  Visors,         // mnuService(2), Cmd3DVizir
  Names,          // mnuService(3) (F9), Cmd3DFull
  ServiceHelp,    // mnuService(5)
  About,          // mnuHelp(1)
  Authors,        // mnuHelp(2)
  Help,           // mnuHelp(4): opens nothing
  // The workshop.
  SavePicture,         // mnuWorkPicture
  OpenRecipe,          // mnuWorkRecipe
  CopyPicture,         // mnuWorkCopy
  ExportPalette,       // mnuWorkPaletteExport
  ImportPalette,       // mnuWorkPaletteImport
  PaletteFromPicture,  // mnuWorkPaletteFromPicture
  ComposePattern,      // mnuWorkCompose
  DevicePixels,        // mnuWorkDevicePixels: the picture area paints every device pixel
  kCount
};

class CommandTable {
 public:
  struct Entry {
    std::function<void()> run;
    // For a check mark that mirrors a state; empty where the handler sets the mark itself.
    std::function<bool()> checked;
  };

  void Define(Command id, std::function<void()> run, std::function<bool()> checked = {}) {
    entries_[Index(id)] = {std::move(run), std::move(checked)};
  }
  // Runs the command, then brings the mirrored check marks in line.
  void Run(Command id);
  // Binds every menu item and toolbar button of `window` that starts a command.
  void Attach(platform::FrameWindow& window);
  // Sets the check marks that mirror a state.
  void Refresh();

  // The name of the command's menu item ("mnuOption(4)") and toolbar button, or "".
  static std::string_view MenuItemOf(Command id);
  static std::string_view ButtonOf(Command id);

 private:
  static size_t Index(Command id) { return static_cast<size_t>(id); }
  std::array<Entry, static_cast<size_t>(Command::kCount)> entries_{};
  std::array<platform::MenuItem*, static_cast<size_t>(Command::kCount)> items_{};
};

}  // namespace tess
