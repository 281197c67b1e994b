#include "ui/commands.h"

namespace tess {

namespace {

struct Binding {
  Command id;
  std::string_view menuItem;
  std::string_view button;
};

constexpr std::array<Binding, static_cast<size_t>(Command::kCount)> kBindings = {{
    {Command::OpenFile, "mnuFileINI", "Cmd3DFile"},
    {Command::SaveIniFile, "mnuSaveINI", ""},
    {Command::MainHelp, "mnuFileHlp", ""},
    {Command::Exit, "mnuFileExit", ""},
    {Command::NonStop, "mnuRejNS", ""},
    {Command::StopCard, "mnuRejSC", ""},
    {Command::ModeHelp, "mnuRejHlp", ""},
    {Command::PatternsInOrder, "mnuSlideFns(1)", ""},
    {Command::PatternsAtRandom, "mnuSlideFns(2)", ""},
    {Command::PatternCount1, "mnuSlideFns(4)", ""},
    {Command::PatternCount2, "mnuSlideFns(5)", ""},
    {Command::PatternCount3, "mnuSlideFns(6)", ""},
    {Command::PatternCount4, "mnuSlideFns(7)", ""},
    {Command::PatternsHelp, "mnuSlideFns(9)", ""},
    {Command::PalettesInOrder, "mnuSlideSps(1)", ""},
    {Command::PalettesAtRandom, "mnuSlideSps(2)", ""},
    {Command::PaletteCount1, "mnuSlideSps(4)", ""},
    {Command::PaletteCount2, "mnuSlideSps(5)", ""},
    {Command::PaletteCount3, "mnuSlideSps(6)", ""},
    {Command::PaletteCount4, "mnuSlideSps(7)", ""},
    {Command::PalettesHelp, "mnuSlideSps(9)", ""},
    {Command::DatabaseWork, "mnuOption(1)", ""},
    {Command::SaveChanges, "mnuOption(2)", "Cmd3DSave"},
    {Command::Hints, "mnuOption(4)", ""},
    {Command::OptionsHelp, "mnuOption(6)", ""},
    {Command::ClearFromMenu, "mnuService(1)", ""},
    {Command::Clear, "", "Cmd3DClear"},
    {Command::Visors, "mnuService(2)", "Cmd3DVizir"},
    {Command::Names, "mnuService(3)", "Cmd3DFull"},
    {Command::ServiceHelp, "mnuService(5)", ""},
    {Command::About, "mnuHelp(1)", ""},
    {Command::Authors, "mnuHelp(2)", ""},
    {Command::Help, "mnuHelp(4)", ""},
    {Command::SavePicture, "mnuWorkPicture", ""},
    {Command::OpenRecipe, "mnuWorkRecipe", ""},
    {Command::CopyPicture, "mnuWorkCopy", ""},
    {Command::ExportPalette, "mnuWorkPaletteExport", ""},
    {Command::ImportPalette, "mnuWorkPaletteImport", ""},
    {Command::PaletteFromPicture, "mnuWorkPaletteFromPicture", ""},
    {Command::ComposePattern, "mnuWorkCompose", ""},
    {Command::DevicePixels, "mnuWorkDevicePixels", ""},
}};

constexpr bool InOrder() {
  for (size_t k = 0; k < kBindings.size(); ++k) {
    if (static_cast<size_t>(kBindings[k].id) != k) return false;
  }
  return true;
}
static_assert(InOrder(), "one binding per command, in the order of the enumeration");

void AttachButtons(platform::Control& c, CommandTable& table) {
  for (platform::Control* child : c.children()) {
    if (child->kind() == platform::Control::Kind::Button) {
      for (const Binding& b : kBindings) {
        if (!b.button.empty() && b.button == child->name()) {
          child->onClick = [&table, id = b.id] { table.Run(id); };
        }
      }
    }
    AttachButtons(*child, table);
  }
}

}  // namespace

std::string_view CommandTable::MenuItemOf(Command id) {
  return kBindings[Index(id)].menuItem;
}
std::string_view CommandTable::ButtonOf(Command id) {
  return kBindings[Index(id)].button;
}

void CommandTable::Run(Command id) {
  if (const Entry& e = entries_[Index(id)]; e.run) e.run();
  Refresh();
}

void CommandTable::Attach(platform::FrameWindow& window) {
  for (const auto& menu : window.menus) {
    for (const auto& item : menu->items) {
      for (const Binding& b : kBindings) {
        if (b.menuItem.empty() || b.menuItem != item->name()) continue;
        item->onClick = [this, id = b.id] { Run(id); };
        items_[Index(b.id)] = item.get();
      }
    }
  }
  AttachButtons(window, *this);
}

void CommandTable::Refresh() {
  for (size_t k = 0; k < entries_.size(); ++k) {
    if (entries_[k].checked && items_[k]) items_[k]->SetChecked(entries_[k].checked());
  }
}

}  // namespace tess
