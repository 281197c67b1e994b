/*
 * Describes the menus and commands as constant tables and connects them to a window's menu items
 * and buttons. Attach matches rows to items and buttons by name and gives them click handlers that
 * lead to Run, so an item and a button on the same row do the same thing. Run first offers the
 * command to `intercept`, then calls the row's function on the main window and refreshes the tick
 * marks. Refresh works through the item pointers Attach stored, so Attach has to come first for
 * ticks to appear.
 */
#include "ui/commands.h"

#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/variants.h"
#include "ui/show_controller.h"

namespace tess {

namespace {

using C = Command;
using W = MainWindow;
using Mi = platform::MenuItem;
using Wc = WindowControls;

// The first string of each pair is the name that command rows give as their menu, so renaming a
// menu here means changing its rows as well. The second string is the title the user sees.
constexpr MenuRow kMenus[] = {
    {"mnuFile", "Файл"},         {"mnuRej", "Режим"},     {"mnuSlideF", "Узоры"},
    {"mnuSlideS", "Палитры"},    {"mnuOpt", "Опции"},     {"mnuServ", "Сервис"},
    // Our own commands, beyond the old program's menus, have a menu of their own before "О...".
    {"mnuWork", "Мастерская"},   {"mnuH", "О..."},
};

// clang-format off
const CommandRow kRows[] = {
    {C::OpenFile, "mnuFile", "mnuFileINI", "Открыть INI-файл", "", "Cmd3DFile",
     [](W& w) { w.OpenINIFile(); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuFileINI; }},
    {C::SaveIniFile, "mnuFile", "mnuSaveINI", "Записать INI-файл", "", "",
     [](W&) {}, nullptr, [](Wc& c) -> Mi*& { return c.mnuSaveINI; }},
    {kSeparator, "mnuFile", "mnuFileSep1"},
    {C::MainHelp, "mnuFile", "mnuFileHlp", "Главная Справка", "", "",
     [](W& w) { w.ShowHelp(HelpBox::Main); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuFileHlp; }},
    {kSeparator, "mnuFile", "mnuFileSep2"},
    // The exit command closes the window, which asks first.
    {C::Exit, "mnuFile", "mnuFileExit", "Выход из программы", "F12", "",
     [](W& w) { w.CloseRequest(); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuFileExit; }},

    {C::NonStop, "mnuRej", "mnuRejNS", "Слайд NonStop", "", "",
     [](W& w) { w.SlideModeFromMenu(true); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuRejNS; }},
    {C::StopCard, "mnuRej", "mnuRejSC", "Слайд StopCadr", "", "",
     [](W& w) { w.SlideModeFromMenu(false); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuRejSC; }},
    {kSeparator, "mnuRej", "mnuRejSep"},
    {C::ModeHelp, "mnuRej", "mnuRejHlp", "Справка", "", "",
     [](W& w) { w.ShowHelp(HelpBox::Mode); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuRejHlp; }},

    {C::PatternsInOrder, "mnuSlideF", "mnuSlideFns(1)", "Последовательный выбор Узоров", "", "",
     [](W& w) { w.OrderFromMenu(true, false); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideFns[1]; }},
    {C::PatternsAtRandom, "mnuSlideF", "mnuSlideFns(2)", "Случайный выбор Узоров", "", "",
     [](W& w) { w.OrderFromMenu(true, true); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideFns[2]; }},
    {kSeparator, "mnuSlideF", "mnuSlideFns(3)", "", "", "", nullptr, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideFns[3]; }},
    // A pattern count item inverts its button.
    {C::PatternCount1, "mnuSlideF", "mnuSlideFns(4)", "", "F5", "",
     [](W& w) { w.PatternCountFromMenu(1); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideFns[4]; }, 1},
    {C::PatternCount2, "mnuSlideF", "mnuSlideFns(5)", "", "", "",
     [](W& w) { w.PatternCountFromMenu(2); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideFns[5]; }, 2},
    {C::PatternCount3, "mnuSlideF", "mnuSlideFns(6)", "", "", "",
     [](W& w) { w.PatternCountFromMenu(3); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideFns[6]; }, 3},
    {C::PatternCount4, "mnuSlideF", "mnuSlideFns(7)", "", "", "",
     [](W& w) { w.PatternCountFromMenu(4); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideFns[7]; }, 4},
    {kSeparator, "mnuSlideF", "mnuSlideFns(8)", "", "", "", nullptr, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideFns[8]; }},
    {C::PatternsHelp, "mnuSlideF", "mnuSlideFns(9)", "Справка", "", "",
     [](W& w) { w.ShowHelp(HelpBox::Patterns); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideFns[9]; }},

    {C::PalettesInOrder, "mnuSlideS", "mnuSlideSps(1)", "Последовательный вывод Палитр", "", "",
     [](W& w) { w.OrderFromMenu(false, false); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideSps[1]; }},
    {C::PalettesAtRandom, "mnuSlideS", "mnuSlideSps(2)", "Случайный вывод Палитр", "", "",
     [](W& w) { w.OrderFromMenu(false, true); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideSps[2]; }},
    {kSeparator, "mnuSlideS", "mnuSlideSps(3)", "", "", "", nullptr, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideSps[3]; }},
    // A palette count item puts its button down.
    {C::PaletteCount1, "mnuSlideS", "mnuSlideSps(4)", "", "F8", "",
     [](W& w) { w.PaletteCountFromMenu(1); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideSps[4]; }, -1},
    {C::PaletteCount2, "mnuSlideS", "mnuSlideSps(5)", "", "", "",
     [](W& w) { w.PaletteCountFromMenu(2); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideSps[5]; }, -2},
    {C::PaletteCount3, "mnuSlideS", "mnuSlideSps(6)", "", "", "",
     [](W& w) { w.PaletteCountFromMenu(3); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideSps[6]; }, -3},
    {C::PaletteCount4, "mnuSlideS", "mnuSlideSps(7)", "", "", "",
     [](W& w) { w.PaletteCountFromMenu(4); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideSps[7]; }, -4},
    {kSeparator, "mnuSlideS", "mnuSlideSps(8)", "", "", "", nullptr, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideSps[8]; }},
    {C::PalettesHelp, "mnuSlideS", "mnuSlideSps(9)", "Справка", "", "",
     [](W& w) { w.ShowHelp(HelpBox::Palettes); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuSlideSps[9]; }},

    {C::DatabaseWork, "mnuOpt", "mnuOption(1)", "Работа с БД Узоров и Палитр", "", "",
     [](W& w) { w.DatabaseWorkFromMenu(); },
     [](const W& w) { return w.InDatabaseWork(); },
     [](Wc& c) -> Mi*& { return c.mnuOption[1]; }},
    {C::SaveChanges, "mnuOpt", "mnuOption(2)", "Запись Изменений в БД", "", "Cmd3DSave",
     [](W& w) { w.SaveCommand(); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuOption[2]; }},
    {kSeparator, "mnuOpt", "mnuOption(3)", "", "", "", nullptr, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuOption[3]; }},
    {C::Hints, "mnuOpt", "mnuOption(4)", "Включить подсказки", "", "",
     [](W& w) { w.HintSwitch(); }, [](const W& w) { return w.HintsShown(); },
     [](Wc& c) -> Mi*& { return c.mnuOption[4]; }},
    {kSeparator, "mnuOpt", "mnuOption(5)", "", "", "", nullptr, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuOption[5]; }},
    {C::OptionsHelp, "mnuOpt", "mnuOption(6)", "Справка", "", "",
     [](W& w) { w.ShowHelp(HelpBox::Options); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuOption[6]; }},

    {C::ClearFromMenu, "mnuServ", "mnuService(1)", "Очистка экрана", "", "",
     [](W& w) { w.ClearFromMenu(); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuService[1]; }},
    {C::Visors, "mnuServ", "mnuService(2)", "Активная панель", "", "Cmd3DVizir",
     [](W& w) { w.SetVizir(); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuService[2]; }},
    // The strips are shown at start, so the item offers to remove the names.
    {C::Names, "mnuServ", "mnuService(3)", "Убрать названия узоров и палитр", "F9", "Cmd3DFull",
     [](W& w) { w.SetNames(); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuService[3]; }},
    {kSeparator, "mnuServ", "mnuService(4)", "", "", "", nullptr, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuService[4]; }},
    {C::ServiceHelp, "mnuServ", "mnuService(5)", "Справка", "", "",
     [](W& w) { w.ShowHelp(HelpBox::Service); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuService[5]; }},

    {C::SavePicture, "mnuWork", "mnuWorkPicture", "Сохранить картинку…", "Ctrl+S", "",
     [](W& w) { w.workshop().SavePicture(); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuWorkPicture; }},
    {C::OpenRecipe, "mnuWork", "mnuWorkRecipe", "Открыть рецепт картинки…", "Ctrl+O", "",
     [](W& w) { w.workshop().OpenRecipe(); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuWorkRecipe; }},
    {C::CopyPicture, "mnuWork", "mnuWorkCopy", "Копировать картинку", "Ctrl+C", "",
     [](W& w) { w.workshop().CopyPicture(); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuWorkCopy; }},
    {kSeparator, "mnuWork", "mnuWorkSep1"},
    {C::ExportPalette, "mnuWork", "mnuWorkPaletteExport", "Экспорт палитры…", "Ctrl+Shift+I", "",
     [](W& w) { w.workshop().ExportPalette(); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuWorkPaletteExport; }},
    {C::ImportPalette, "mnuWork", "mnuWorkPaletteImport", "Импорт палитры…", "Ctrl+I", "",
     [](W& w) { w.workshop().ImportPalette(); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuWorkPaletteImport; }},
    {C::PaletteFromPicture, "mnuWork", "mnuWorkPaletteFromPicture", "Палитра из картинки…",
     "Ctrl+P", "", [](W& w) { w.workshop().PaletteFromPicture(); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuWorkPaletteFromPicture; }},
    {C::PrintFiles, "mnuWork", "mnuWorkPrintFiles", "Файлы для печати…", "Ctrl+Shift+P", "",
     [](W& w) { w.workshop().PrintFiles(); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuWorkPrintFiles; }},
    {C::Colourways, "mnuWork", "mnuWorkColourways", "Колориты…", "Ctrl+Shift+K", "",
     [](W& w) { w.workshop().Colourways(); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuWorkColourways; }},
    {kSeparator, "mnuWork", "mnuWorkSep2"},
    {C::ComposePattern, "mnuWork", "mnuWorkCompose", "Сочинить узор…", "Ctrl+N", "",
     [](W& w) { w.composer().Run(); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuWorkCompose; }},
    {C::PatternValues, "mnuWork", "mnuWorkValues", "Значения узора…", "Ctrl+E", "",
     [](W& w) { w.workshop().EditValues(); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuWorkValues; }},
    {C::Variants, "mnuWork", "mnuWorkVariants", "Варианты…", "Ctrl+M", "",
     [](W& w) { w.variants().Open(); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuWorkVariants; }},
    {C::Show, "mnuWork", "mnuWorkShow", "Показ на весь экран", "F11", "",
     [](W& w) { w.show().Enter(); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuWorkShow; }},
    {C::ShowSetup, "mnuWork", "mnuWorkShowSetup", "Настройка показа…", "", "",
     [](W& w) { w.show().Configure(); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuWorkShowSetup; }},
    {kSeparator, "mnuWork", "mnuWorkSep3"},
    // On a scaled screen the picture area paints every pixel of the screen instead of one
    // point to a pixel of the layout.
    {C::DevicePixels, "mnuWork", "mnuWorkDevicePixels", "Рисовать каждую точку экрана", "", "",
     [](W& w) { w.ToggleDevicePixels(); }, [](const W& w) { return w.PaintsDevicePixels(); },
     [](Wc& c) -> Mi*& { return c.mnuWorkDevicePixels; }},
    {kSeparator, "mnuWork", "mnuWorkSep4"},
    {C::WorkshopHelp, "mnuWork", "mnuWorkHlp", "Справка", "", "",
     [](W& w) { w.ShowHelp(HelpBox::Workshop); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuWorkHlp; }},

    {C::About, "mnuH", "mnuHelp(1)", "О программе", "", "",
     [](W& w) { w.ShowHelp(HelpBox::About); }, nullptr, [](Wc& c) -> Mi*& { return c.mnuHelp[1]; }},
    {C::Authors, "mnuH", "mnuHelp(2)", "Об авторах", "", "",
     [](W& w) { w.ShowHelp(HelpBox::Authors); }, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuHelp[2]; }},
    {kSeparator, "mnuH", "mnuHelp(3)", "", "", "", nullptr, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuHelp[3]; }},
    {C::Help, "mnuH", "mnuHelp(4)", "Помощь", "", "", [](W&) {}, nullptr,
     [](Wc& c) -> Mi*& { return c.mnuHelp[4]; }},

    // The toolbar's clear button clears without the menu item's beep.
    {C::Clear, "", "", "", "", "Cmd3DClear", [](W& w) { w.ClearSurf(); }},
};
// clang-format on

// Every command has exactly one row.
struct Index {
  // Indexed by the command's number, so kCount must stay last in the enumeration. The braces start
  // every entry as null; a new command needs a row in kRows before it is passed to RowOf or Run.
  std::array<const CommandRow*, static_cast<size_t>(Command::kCount)> rows{};
  Index() {
    for (const CommandRow& r : kRows) {
      // Many rows share kSeparator, which stands for no command and so must not be used as an
      // index. If two rows had the same command, the later one would silently replace the earlier.
      // The stored pointers lead into kRows, which lasts as long as the program.
      if (r.id != kSeparator) rows[static_cast<size_t>(r.id)] = &r;
    }
  }
};
// The index is built at the first lookup and then reused. C++ makes the initialisation of a local
// static happen once, even if several threads arrive together.
const Index& RowIndex() {
  static const Index index;
  return index;
}

// Walks the whole tree of controls, since buttons may sit inside nested panels. A button is
// matched by its exact name: "Cmd3DSave" gets SaveChanges, the same command as its menu item.
void AttachButtons(platform::Control& c, CommandTable& table) {
  for (platform::Control* child : c.children()) {
    if (child->kind() == platform::Control::Kind::Button) {
      for (const CommandRow& r : kRows) {
        // The test for an empty name matters because most commands have no button. Without it a
        // button with no name would match all those rows and end up running the last of them,
        // Help.
        if (r.id != kSeparator && !r.button.empty() && r.button == child->name()) {
          // The handler keeps a reference to the table and its own copy of the command, so the
          // table must live as long as the buttons can be clicked. The search goes on after a
          // match, so if two rows named one button, the later row would win.
          child->onClick = [&table, id = r.id] { table.Run(id); };
        }
      }
    }
    // Runs for every child, not just for containers; the descent ends at controls without
    // children.
    AttachButtons(*child, table);
  }
}

}  // namespace

std::span<const MenuRow> CommandTable::Menus() {
  return kMenus;
}
// Separators are among the rows, so a reader has to compare `id` with kSeparator before treating a
// row as a command. The last row belongs to a toolbar button alone and has empty menu and item
// names.
std::span<const CommandRow> CommandTable::Rows() {
  return kRows;
}
// `id` must be a real command that has a row: the entry is dereferenced without a check, and
// kSeparator or kCount has no valid entry.
const CommandRow& CommandTable::RowOf(Command id) {
  return *RowIndex().rows[static_cast<size_t>(id)];
}

// Menu items and buttons both arrive here through the handlers that Attach sets, so anything that
// must apply to every click on them belongs in this method.
void CommandTable::Run(Command id) {
  // When `intercept` returns true it has dealt with the command: the row's function is not called
  // and the ticks are not refreshed. Without an `intercept` every command goes on to its row.
  if (intercept && intercept(id)) return;
  // SaveIniFile and Help have functions with empty bodies, so for them just the refresh happens.
  // Refresh reads the window again right after the call, so an action, the exit command included,
  // must not destroy the window before it returns.
  if (const CommandRow& r = RowOf(id); r.run) r.run(window_);
  Refresh();
}

// The frame's menus, items and buttons must already exist and carry their names, since everything
// is found by name. If the menus are built anew, this has to be called again, because both the
// handlers and the stored pointers belong to the old items.
void CommandTable::Attach(platform::FrameWindow& frame) {
  for (const auto& menu : frame.menus) {
    for (const auto& item : menu->items) {
      for (const CommandRow& r : kRows) {
        // Separators have item names too, such as "mnuFileSep1", but get no handler. Menu items
        // need a name of their own: the row for Clear has an empty one, which an unnamed item
        // would match.
        if (r.id == kSeparator || r.item != item->name()) continue;
        item->onClick = [this, id = r.id] { Run(id); };
        // A plain pointer; the frame goes on owning the item, so it must not be used after the
        // menu is gone.
        items_[static_cast<size_t>(r.id)] = item.get();
      }
    }
  }
  // Buttons are a separate pass because they hang in the tree of controls, not in the menus. This
  // is the only way Clear gets connected, as it has no menu item.
  AttachButtons(frame, *this);
}

// Asks the window for each state afresh instead of keeping a copy, so a tick cannot drift from
// what the window reports. Three rows have such a test: DatabaseWork, Hints and DevicePixels.
void CommandTable::Refresh() {
  for (const CommandRow& r : kRows) {
    if (r.id == kSeparator || !r.checked) continue;
    // The entry is null when Attach found no item of that name, and the command then simply has no
    // tick to show.
    if (platform::MenuItem* item = items_[static_cast<size_t>(r.id)]) {
      // Set in both directions, so a state that was switched off loses its tick here as well.
      item->SetChecked(r.checked(window_));
    }
  }
}

}  // namespace tess
