/*
 * Ties the window's controls to the database and to the stage that draws. The constructor builds
 * the controls and attaches the handlers; Start then reads the settings file, or falls back on the
 * built-in database, and fills the lists. From then on clicks, menu commands and mouse moves end
 * in short methods that change db or stage and bring labels, check marks and the graph into line.
 * Toggles also report changes made by the program, so several menu paths just set a toggle and let
 * its handler do the rest. InxLoading keeps the selection handlers quiet during loading, and
 * db.edits records what the close question asks about.
 */
#include "ui/main_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "data/defaults.h"
#include "ui/show_controller.h"
#include "ui/variants.h"
#include "ui/stage/graph.h"
#include "ui/stage/painter.h"
#include "ui/stage/slides.h"
#include "ui/stage/strip.h"
#include "store/ini.h"
#include "store/location.h"
#include "ui/error_report.h"
#include "ui/layout.h"

namespace tess {

using platform::Pointer;

// Defined here and not in the class because destroying the unique_ptr members needs the complete
// controller types, which this file includes.
MainWindow::~MainWindow() = default;

bool MainWindow::EnterShow() { return show_->Enter(); }

// The stage and the controllers are constructed before any control exists: c is filled only by
// BuildMainWindow in the body, so their constructors must not touch the controls.
MainWindow::MainWindow(const Edition& edition, platform::Services& services,
                       std::string settingsPath)
    : stage(db, c, *edition.library, services, edition.render),
      composer_(*this, services),
      workshop_(*this, services),
      show_(std::make_unique<ShowController>(*this, services)),
      variants_(std::make_unique<VariantsController>(*this, services)),
      edition_(edition),
      sys_(services) {
  settingsFile.path = std::move(settingsPath);
  frame_ = BuildMainWindow(c, edition);
  Stage& s = stage;
  // Formula 21 lets waiting events run in the middle of a point.
  s.pf.state.yield = {[](void* sys) { static_cast<platform::Services*>(sys)->DoEvents(); }, &sys_};
  // Wire dereferences the pointers in c, so it can run only after BuildMainWindow has set them.
  Wire();
}

// Gives the controls their handlers. The handlers capture this, so the window object must stay at
// one address and outlive their use.
void MainWindow::Wire() {
  platform::FrameWindow& f = *c.MDIForm1;
  f.onCloseRequest = [this] { return CloseRequest(); };
  f.onResize = [this] { SetPanels(); };

  commands.Attach(f);

  // The toggles report every change of state, also one made by the program.
  for (int k = 1; k <= 4; ++k) {
    // k is copied into the handler and is the button's number from 1 to 4. ClearSurf's
    // SetDown(false) also arrives here, with v = false, and that is how clearing stops a run.
    c.GP3DFns[k]->onChange = [this, k](bool v) { PatternCount(k, v); };
    c.GP3DSps[k]->onChange = [this, k](bool v) { PaletteCount(k, v); };
  }
  c.GP3DFnsRnd->onChange = [this](bool v) { PatternOrder(v); };
  c.GP3DSpsRnd->onChange = [this](bool v) { PaletteOrder(v); };
  // The hint of this button differs between up and down, and a screen reader knows the button by
  // its hint, so the names are set again after every change.
  c.GP3DNonStop->onChange = [this](bool v) {
    SlideMode(v);
    NameToolbarButtons();
  };
  c.GP3DAnalys->onChange = [this](bool v) {
    SetAnalys(v);
    NameToolbarButtons();
  };

  c.CboFunction->onSelect = [this](int i) { PatternSelected(i); };
  c.CboSpectr->onSelect = [this](int i) { PaletteSelected(i); };
  c.CboFunction->onKeyDown = [this](int code) { PatternListKey(code); };
  c.CboSpectr->onKeyDown = [this](int code) { PaletteListKey(code); };
  using platform::MouseButton;
  // The scale buttons act on mouse down because ScaleCommand needs the modifier keys, which the
  // onClick handlers used here do not receive.
  c.CmdMMax->onMouseDown = [this](MouseButton, int mods, double, double) {
    ScaleCommand(Scale::M, true, mods);
  };
  c.CmdMMin->onMouseDown = [this](MouseButton, int mods, double, double) {
    ScaleCommand(Scale::M, false, mods);
  };
  c.CmdMzMax->onMouseDown = [this](MouseButton, int mods, double, double) {
    ScaleCommand(Scale::Mz, true, mods);
  };
  c.CmdMzMin->onMouseDown = [this](MouseButton, int mods, double, double) {
    ScaleCommand(Scale::Mz, false, mods);
  };
  c.CmdUp->onClick = [this] { ShiftCommand(+1); };
  c.CmdDn->onClick = [this] { ShiftCommand(-1); };
  for (int k = 0; k < 3; ++k) c.CmdRange[k]->onClick = [this, k] { RangeCommand(stage, k); };
  // The small button and the coloured cell behind it open the same editor. The layout makes 16
  // cells, so kStoredColours must not be larger than that.
  for (int k = 0; k < kStoredColours; ++k) {
    c.CmdSpectr[k]->onClick = [this, k] { EditColour(k); };
    c.PicSpectr[k]->onMouseDown = [this, k](MouseButton, int, double, double) { EditColour(k); };
  }

  // The database-work flag is read at the moment of the click, so switching it needs no new
  // wiring.
  c.PicSurf->onMouseDown = [this](MouseButton, int, double x, double y) {
    PictureClick(stage, x, y, db.settings.InxAnalys != 0);
  };
  WireHints();
  NameToolbarButtons();
}

// A picture button has no caption: screen readers and automation know it by its hint,
// which for two of them follows their state.
void MainWindow::NameToolbarButtons() {
  const EditionTexts& texts = *edition_.texts;
  // `fallback`: for a button whose caption says nothing ("File", "F9"), where the edition
  // gives it no hint.
  auto name = [&](platform::Control* b, HintFor what, int k = 0, bool down = false,
                  const char* fallback = nullptr) {
    // A button with a caption already has a name and is passed over, unless a fallback says that
    // its caption is no use as one.
    if (!b || (!b->caption().empty() && !fallback)) return;
    std::string text = Hint(texts, what, k, down).value_or(fallback ? fallback : "");
    const size_t first = text.find_first_not_of(' ');
    // Hint texts may be padded with blanks. For "  Ab " first is 2 and the last non-blank is 3, so
    // two characters, "Ab", remain; a text of blanks alone becomes empty instead of calling substr
    // with npos.
    text = first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
    b->SetAccessibleName(text);
  };
  name(c.GP3DNonStop, HintFor::NonStop, 0, c.GP3DNonStop->down());
  for (int k = 1; k <= 4; ++k) {
    name(c.GP3DFns[k], HintFor::PatternCount, k);
    name(c.GP3DSps[k], HintFor::PaletteCount, k);
  }
  name(c.GP3DFnsRnd, HintFor::PatternOrder);
  name(c.GP3DSpsRnd, HintFor::PaletteOrder);
  name(c.Cmd3DClear, HintFor::Clear);
  name(c.GP3DAnalys, HintFor::Analys, 0, c.GP3DAnalys->down());
  name(c.Cmd3DVizir, HintFor::Vizir);
  name(c.Cmd3DSave, HintFor::Save);
  name(c.Cmd3DFile, HintFor::File, 0, false, "Открыть INI-файл");
  name(c.Cmd3DFull, HintFor::Full, 0, false, "Убрать названия узоров и палитр");
}

// The menu's own ways to the slide mode, the orders and database work; the toggles and the
// check marks follow.
void MainWindow::SlideModeFromMenu(bool nonStop) {
  db.settings.InxNonStop = nonStop ? kTrue : kFalse;
  c.mnuRejNS->SetChecked(nonStop);
  c.mnuRejSC->SetChecked(!nonStop);
  // If this changes the toggle, its handler runs SlideMode, which writes the same setting and
  // marks once more. SlideMode never sets the toggle, so the chain ends there.
  c.GP3DNonStop->SetDown(nonStop);
}

// The toggles themselves leave these check marks alone.
void MainWindow::OrderFromMenu(bool patterns, bool atRandom) {
  platform::Toggle* toggle = patterns ? c.GP3DFnsRnd : c.GP3DSpsRnd;
  auto& items = patterns ? c.mnuSlideFns : c.mnuSlideSps;
  // A change of the toggle runs PatternOrder or PaletteOrder, which also steps to the next entry.
  // If the toggle already stands as wanted, only the check marks below are written.
  toggle->SetDown(atRandom);
  items[1]->SetChecked(!atRandom);
  items[2]->SetChecked(atRandom);
}

void MainWindow::DatabaseWorkFromMenu() {
  // Bitwise not swaps 0 and -1, so the setting must hold one of these two: 1 would become -2,
  // which still counts as on.
  db.settings.InxAnalys = static_cast<int16_t>(~db.settings.InxAnalys);
  // The toggle's handler runs SetAnalys, which rearranges the panels and sets the menu mark.
  c.GP3DAnalys->SetDown(db.settings.InxAnalys != 0);
}

// The picture's geometry changes with its density, so the layout pass follows.
void MainWindow::ToggleDevicePixels() {
  c.PicSurf->SetDevicePixels(!c.PicSurf->devicePixels());
  SetPanels();
}

void MainWindow::ClearFromMenu() {
  ClearSurf();
  if (edition_.window.clearBeeps) sys_.Beep();
}

void MainWindow::WireHints() {
  const EditionTexts& texts = *edition_.texts;
  using platform::Control;
  using platform::MouseButton;
  // A toolbar button's hint, worked out when the mouse arrives: some follow a state.
  auto toolbar = [&](Control* b, HintFor what, std::function<bool()> state = {}, int k = 0) {
    // A button for which the edition has no hint gets no handler. The test asks for the hint of
    // the up state.
    if (!b || !Hint(texts, what, k, false)) return;
    // The handler outlives this function, so it copies the button, the hint's kind and the state
    // function; references to the lambda's parameters would dangle.
    b->onMouseMove = [this, b, what, k, state](MouseButton, int, double, double) {
      ToolbarHint(*b, what, k, state ? state() : false);
    };
  };
  toolbar(c.Cmd3DFile, HintFor::File);
  toolbar(c.GP3DNonStop, HintFor::NonStop, [this] { return c.GP3DNonStop->down(); });
  for (int k = 1; k <= 4; ++k) {
    toolbar(c.GP3DFns[k], HintFor::PatternCount, {}, k);
    toolbar(c.GP3DSps[k], HintFor::PaletteCount, {}, k);
  }
  toolbar(c.GP3DFnsRnd, HintFor::PatternOrder);
  toolbar(c.GP3DSpsRnd, HintFor::PaletteOrder);
  toolbar(c.Cmd3DClear, HintFor::Clear);
  toolbar(c.GP3DAnalys, HintFor::Analys, [this] { return db.settings.InxAnalys != 0; });
  toolbar(c.Cmd3DVizir, HintFor::Vizir);
  toolbar(c.Cmd3DSave, HintFor::Save);
  toolbar(c.Cmd3DFull, HintFor::Full);

  // Panel hints land at W (the picture's width) plus the control's left edge inside its
  // own container, so they come near, not exactly over, the panel's controls.
  auto panel = [&](std::initializer_list<Control*> over, HintFor what,
                   std::function<double()> left) {
    // One test covers the whole group, since all its controls share the same hint.
    if (!Hint(texts, what)) return;
    for (Control* control : over) {
      if (!control) continue;
      // The position is worked out anew on each mouse move, because the picture's width changes
      // with database work and with the window's size.
      control->onMouseMove = [this, what, left](MouseButton, int, double, double) {
        PanelHint(what, left());
      };
    }
  };
  // W is copied into the handlers through [=, this]; captured by reference it would be gone when
  // WireHints returns.
  const auto W = [this] { return c.PicSurf->width(); };
  // LabelM has left 0 in its box, so with a picture 9000 wide the hint lands at 9090. LabelMz is
  // also at 0 in its own box, so its hint appears at the same place.
  panel({c.LabelM, c.LblM}, HintFor::ScaleM, [=, this] { return W() + c.LabelM->left() + 90; });
  panel({c.LabelMz, c.LblMz}, HintFor::ScaleMz, [=, this] { return W() + c.LabelMz->left() + 90; });
  // PicUpDn stands at 2610 inside PicMMS, which puts this hint at W() - 750 + 2610 + 90 = W() +
  // 1950.
  panel({c.LblUp, c.PicUpDn}, HintFor::Shift,
        [=, this] { return W() - 750 + c.PicUpDn->left() + 90; });
  panel({c.LblFnLst}, HintFor::PatternListTitle,
        [=, this] { return W() + c.LblFnLst->left() + 90; });
  panel({c.LblSpectr}, HintFor::PaletteListTitle,
        [=, this] { return W() + c.LblSpectr->left() + 90; });
  panel({c.PicGraph}, HintFor::Graph, [=, this] { return W() + c.PicGraph->left() + 90; });
  // PicColor lies directly in the main area, so its left edge already includes the picture's width
  // and W is not added.
  panel({c.PicColor}, HintFor::Listing, [this] { return c.PicColor->left() + 90; });
  // Slot 0 and the slots above the edition's label count hold no label. The panel helper skips
  // null entries, so the function that reads l->left() is never installed for them.
  for (platform::Label* l : c.LblFns) {
    panel({l}, HintFor::PatternName, [l] { return l->left() + 90; });
  }
  if (Hint(texts, HintFor::PaletteName)) {
    for (platform::Label* l : c.LblSps) {
      if (!l) continue;
      l->onMouseMove = [this, l](MouseButton, int, double, double) { PaletteNameHint(*l); };
    }
  }

  // The hiding areas: the toolbar's and the header strip's backgrounds and the picture.
  for (Control* area : {static_cast<Control*>(c.PicTop), static_cast<Control*>(c.PicHeader)}) {
    // Without a hiding area a hint would stay up after the mouse has left its control, since
    // nothing here reports the leaving.
    area->onMouseMove = [this](MouseButton, int, double, double) { HideHints(); };
  }
  c.PicSurf->onMouseMove = [this](MouseButton, int, double, double) {
    HideHints();
    PictureMouseMove(stage);
  };
}

// Loads the database and brings the controls to their first state. False means that the user
// declined the built-in database or that it could not be read; the window is then not ready for
// use.
bool MainWindow::Start() {
  Stage& s = stage;
  // The program's folder becomes the current folder.
  const std::string folder = ProgramFolder();
  if (!folder.empty() && chdir(folder.c_str()) != 0) {
    // Not fatal: nothing else is opened by a relative name.
  }
  c.PicGraph->SetForeground(RGB(0, 0, 255));
  // While this is set, PatternSelected, PaletteSelected and SlideMode return at once, so filling
  // the lists below neither changes the database nor marks it edited.
  InxLoading = kTrue;
  s.run.Stop();
  InxNames = kTrue;
  db = Database{};  // pattern 0's defaults and an unedited state come with a fresh database
  s.NumFns = 1;
  s.NumSps = 1;

  SetRange(s);
  const std::optional<Problem> read = ReadINIFile(settingsFile.path, db);
  // Without a problem the right-hand side is not evaluated; with one, the start goes on only if
  // the built-in database takes the file's place.
  if (read && !TakeBuiltInDatabase(*read)) return false;
  StrVersionDate = VersionDate(LocateProgram());
  // The selection read from the file may lie outside the tables, and from here on InxFn() and
  // InxSpectr() are used as indexes without a further test.
  ClampCurrentSelection(db);
  composer_.LoadFormulas();
  settingsFile.Remember(db);

  // Only the first label of each row is visible at the start, matching NumFns = NumSps = 1.
  c.LblFns[1]->SetCaption(db.patterns.StrNameFn[InxFn()]);
  c.LblSps[1]->SetCaption(db.palettes.StrNameSps[InxSpectr()]);
  FillPatternList(InxFn());
  ShowScales();
  FillPaletteList(InxSpectr());
  SetColor(s, InxSpectr());
  SetGraphik(s, 0);
  c.mnuOption[4]->SetChecked(db.settings.InxMsg != 0);
  c.mnuRejNS->SetChecked(db.settings.InxNonStop != 0);
  c.mnuRejSC->SetChecked(db.settings.InxNonStop == 0);
  // Waiting events are handled while InxLoading is still set, so a selection reported now still
  // leaves the database alone.
  sys_.DoEvents();
  InxLoading = kFalse;
  return true;
}

// The settings file could not be used. The report comes first; then the user may start
// with the edition's own database, which is written beside the program at the next save.
// A file that is there but unusable is replaced only on a second, explicit Yes then.
bool MainWindow::TakeBuiltInDatabase(const Problem& read) {
  Tell(sys_, edition_.name, read.text);

  const bool missing = read.kind == Problem::Kind::Missing;
  // A folder, a pipe or a device in the file's place is never replaced, agreed or not: the
  // save refuses it. Promising a second question would promise what no save does.
  struct stat there{};
  // stat follows links, so a link to an ordinary file counts as a file. If stat itself fails,
  // notAFile stays false and the question uses the wording for an unusable file.
  const bool notAFile = !missing && ::stat(settingsFile.path.c_str(), &there) == 0 &&
                        !S_ISREG(there.st_mode);
  platform::MessageBoxRequest ask;
  ask.text =
      std::string("Начать работу со встроенной Базой Данных Узоров и Палитр программы ") +
      edition_.name + "?\n" +
      (missing ? "При первой записи изменений она будет записана в файл " + settingsFile.path + "."
       : notAFile
           ? "На месте файла " + settingsFile.path +
                 " программа ничего не запишет: она не заменяет то, что не является обычным "
                 "файлом. Уберите это с места файла, чтобы записать изменения."
           : "Файл " + settingsFile.path +
                 " останется как есть: он будет заменён, только если при записи "
                 "изменений Вы ещё раз на это согласитесь.") +
      "\n\nНет: программа закончит работу.";
  ask.title = edition_.name;
  ask.icon = platform::Icon::Question;
  ask.buttons = platform::Buttons::YesNo;
  ask.defaultButton = platform::Answer::Yes;
  // Any answer but Yes makes Start return false, which is the end of the program that the question
  // announced.
  if (sys_.MessageBox(ask) != platform::Answer::Yes) return false;

  // A failed read may have filled some of the tables; starting from an empty database keeps those
  // remains out of the built-in one.
  db = Database{};
  // The reader returns a problem or nothing, so a result that tests true means failure.
  if (ReadINIText(DefaultSettingsFile(edition_.name), db, "встроенная база данных")) return false;
  // Set only once the built-in database is in place. The two origins stay apart because an absent
  // file may simply be written, while an unusable one needs the user's second consent.
  settingsFile.origin =
      missing ? SettingsFile::Origin::DefaultForMissing : SettingsFile::Origin::DefaultOverUnusable;
  return true;
}

// InxFns is the highest pattern number, not a count: with InxFns = 3 the rows 0 to 3 are added. A
// row's position must equal its pattern number, because PatternSelected takes the list index as
// the pattern.
void MainWindow::FillPatternList(int16_t select) {
  c.CboFunction->Clear();
  for (int n = 0; n <= db.patterns.InxFns; ++n) c.CboFunction->AddItem(db.patterns.StrNameFn[n]);
  c.CboFunction->Select(select);
}

// Here too row and palette number must agree; AddPalette relies on it when it appends a single
// row.
void MainWindow::FillPaletteList(int16_t select) {
  c.CboSpectr->Clear();
  for (int n = 0; n <= db.palettes.InxSpectrs; ++n) c.CboSpectr->AddItem(db.palettes.StrNameSps[n]);
  c.CboSpectr->Select(select);
}

// The folder comes from the settings file's path, not from the place of the executable.
std::string MainWindow::ProgramFolder() const {
  return FolderOf(settingsFile.path);
}

// Shows the values of the current pattern. With a number outside the table the labels keep their
// old text.
void MainWindow::ShowScales() {
  const int16_t n = InxFn();
  if (n < 0 || n >= kTableSlots) return;
  c.LblM->SetCaption(FormatFixed(db.patterns.M[n], 1));
  c.LblMz->SetCaption(FormatFixed(db.patterns.Mz[n], 1));
  c.LblUp->SetCaption(std::to_string(db.patterns.Up[n]));
}

double MainWindow::MainWidth() const {
  return c.PicMain->width();
}

void MainWindow::SetPanels() {
  platform::FrameWindow& f = *c.MDIForm1;
  const double width = f.clientWidth();
  const double strips = c.PicTop->height() + c.PicHeader->height() + c.PicBottom->height();
  // The old platform's screen height less 600 twips was the client height of the
  // maximized window; where caption, menu and task bar take more, the client area rules.
  const double room =
      std::min(sys_.ScreenHeight() - 600, f.clientHeight() > 0 ? f.clientHeight() : 1e9);
  // The strips are 390, 375 and 375 high, 1140 together. With room = 9000 the main area gets 7860
  // while the names are shown and all 9000 while they are hidden. InxNames must therefore agree
  // with the strips' visibility when this runs.
  const double mainHeight =
      edition_.window.mainAreaFraction > 0
          ? (InxNames ? edition_.window.mainAreaFraction * sys_.ScreenHeight()
                      : edition_.window.mainAreaFraction * sys_.ScreenHeight() + strips)
          : (InxNames ? room - strips : room);
  double top = 0;
  c.PicTop->Move(0, top, width, c.PicTop->height());
  // A hidden strip keeps its height but adds nothing to top, so what follows moves up into its
  // place.
  if (c.PicTop->visible()) top += c.PicTop->height();
  c.PicHeader->Move(0, top, width, c.PicHeader->height());
  if (c.PicHeader->visible()) top += c.PicHeader->height();
  // In a very low window the difference can fall below zero; the main area then gets height 0.
  c.PicMain->Move(0, top, width, std::max(0.0, mainHeight));
  c.PicBottom->Move(0, top + c.PicMain->height(), width, c.PicBottom->height());

  // PicMain has to be moved first, since MainWidth() reads its new width. The picture takes the
  // full width here, and SetAnalys below narrows it for database work.
  c.PicSurf->Move(0, 0, MainWidth(), c.PicMain->height());
  c.PicFunct->Move(c.PicSurf->width() + 90, 45, c.PicFunct->width(), c.PicFunct->height());
  c.PicColor->Move(c.PicFunct->left(), c.PicFunct->height() + edition_.layout->listingGap,
                   c.PicFunct->width(), c.PicColor->height());

  c.GP3DNonStop->SetDown(db.settings.InxNonStop != 0);
  const bool analys = db.settings.InxAnalys != 0;
  // The toggle reports only a change, so SetAnalys has to be called directly when the toggle
  // already agrees with the setting.
  if (c.GP3DAnalys->down() != analys) {
    c.GP3DAnalys->SetDown(analys);  // runs SetAnalys
  } else {
    SetAnalys(analys);  // the width of step 3 is corrected in database work all the same
  }
  SetSizes(stage);
}

void MainWindow::SetAnalys(bool v) {
  c.PicSurf->Clear();
  db.settings.InxAnalys = v ? kTrue : kFalse;
  // With a main area 15000 wide and a panel of 4300 the picture gets 15000 - 4300 - 180 = 10520.
  // The panel then starts at 10610 and ends at 14910, which leaves 90 on either side.
  c.PicSurf->SetWidth(v ? MainWidth() - c.PicFunct->width() - 180 : MainWidth());
  c.mnuOption[1]->SetChecked(v);
  c.Cmd3DSave->SetVisible(v);
  c.Cmd3DVizir->SetVisible(v);
  // Outside database work the picture fills the main area, so this puts the panel 90 beyond the
  // right edge: it is out of sight without being hidden.
  c.PicFunct->SetLeft(c.PicSurf->width() + 90);
  c.PicColor->SetLeft(c.PicFunct->left());
  c.LblFnLst->SetLeft(edition_.layout->patternTitleInHeader ? c.PicFunct->left() : 60);
  // The labels are spaced by stage.g.XmaxS, so the sizes are settled before the labels are laid
  // out.
  SetSizes(stage);
  SetLblSps(stage.NumSps);
  SetLblFns(stage.NumFns);
}

namespace {

// `density`: the picture's drawing coordinates (XmaxS) per twip of the labels.
void LayOutLabels(const std::array<platform::Label*, 10>& labels, double n, int16_t XmaxS,
                  double density) {
  // All nine labels are hidden first, so going from many cells to few leaves no stale names. Slot
  // 0 is unused, and an edition may have fewer than nine labels.
  for (int j = 1; j <= 9; ++j) {
    if (labels[j]) labels[j]->SetVisible(false);
  }
  for (int j = 1; j <= static_cast<int>(n) && j <= 9; ++j) {
    if (!labels[j]) continue;
    // 2 * XmaxS spans the whole picture. For XmaxS = 300, n = 3 and density 0.1 a cell is 200 /
    // 0.1 = 2000 twips, so label 2 starts at 2015 and is 1985 wide. n is a double, so the division
    // keeps its fraction; with n below 1 the loop does not run.
    const double cell = 2 * (XmaxS / n) / density;
    labels[j]->SetLeft(cell * (j - 1) + 15);
    labels[j]->SetWidth(cell - 15);
    labels[j]->SetVisible(true);
  }
}

}  // namespace

void MainWindow::SetLblFns(double n) {
  LayOutLabels(c.LblFns, n, stage.g.XmaxS, c.PicSurf->density());
}
void MainWindow::SetLblSps(double n) {
  LayOutLabels(c.LblSps, n, stage.g.XmaxS, c.PicSurf->density());
}

void MainWindow::SetNames() {
  // Taken from InxNames before it is flipped below: names shown now means strips hidden
  // afterwards.
  const bool show = !InxNames;
  c.PicTop->SetVisible(show);
  c.PicHeader->SetVisible(show);
  c.PicBottom->SetVisible(show);
  InxNames = static_cast<int16_t>(~InxNames);
  c.mnuService[3]->SetCaption(InxNames ? "Убрать названия узоров и палитр"
                                       : "Вызвать названия узоров и палитр");
  // SetPanels reads both the strips' visibility and InxNames, so it comes after both have changed.
  SetPanels();
}

// Starts or stops a show of patterns. Button k sets the number of cells through Count(k), for
// patterns and palettes alike, so each cell has its own pattern and palette.
void MainWindow::PatternCount(int k, bool v) {
  Stage& s = stage;
  if (InxFn() > db.patterns.InxFns) {
    platform::MessageBoxRequest box;
    box.text = "GP3DFns(" + std::to_string(s.i) + "): InxFn = " + std::to_string(InxFn());
    sys_.MessageBox(box);
    // InxFn() gives access to the stored setting itself, so this assignment puts the database back
    // to pattern 0.
    InxFn() = 0;
  }
  if (v) {
    s.run.Begin();
  } else {
    s.run.Stop();
  }
  s.NumFns = s.NumSps = Count(k);
  s.lastSlide = Stage::SlideKind::Patterns;
  SetCount(k, v);
  // Once the window is closing no new show may start, even if a toggle still reports a press.
  if (v && !s.run.closing()) {
    SetSlideFns(s, s.NumFns);
    s.run.RewindIfDone(s.g);
  }
  c.PicSurf->SetPointer(Pointer::Default);
}

void MainWindow::PaletteCount(int k, bool v) {
  Stage& s = stage;
  if (InxSpectr() > db.palettes.InxSpectrs) {
    // Falls back to palette 1, or to 0 if there is no palette 1. With InxSpectrs = 5 and a current
    // number of 9 the result is 1; with InxSpectrs = 0 or -1 it is 0.
    InxSpectr() = std::min<int16_t>(1, std::max<int16_t>(db.palettes.InxSpectrs, 0));
  }
  if (v) {
    s.run.Begin();
  } else {
    s.run.Stop();
  }
  // One pattern is shown under several palettes, where PatternCount sets both numbers alike.
  s.NumFns = 1;
  s.NumSps = Count(k);
  s.lastSlide = Stage::SlideKind::Palettes;
  SetCount(k, v);
  if (v && !s.run.closing()) {
    SetSlideSps(s, s.NumSps);
    s.run.RewindIfDone(s.g);
  }
}

void MainWindow::SetCount(int k, bool v) {
  for (int j = 4; j <= 7; ++j) c.mnuSlideSps[j]->SetChecked(false);
  // The count items are numbered 4 to 7, so button k = 2 marks item 5.
  c.mnuSlideSps[3 + k]->SetChecked(true);
  // Releasing a button leaves the name labels as they are; only a press lays them out for the new
  // count.
  if (v) {
    SetLblSps(stage.NumSps);
    SetLblFns(stage.NumFns);
  }
}

void MainWindow::PatternOrder(bool v) {
  Stage& s = stage;
  // The order is stored before StepPattern, so that the step already follows the new one.
  // Switching the order thus always moves on by one pattern.
  s.InxFnsRnd = v ? 1 : 0;
  StepPattern(s);
  WrapPattern(s);
  // The range test protects the name lookup below, since InxFn() is used as an index there.
  if (edition_.window.orderCommandsShow && InxFn() <= db.patterns.InxFns) {
    if (c.LblFns[s.NumFns]) c.LblFns[s.NumFns]->SetCaption(db.patterns.StrNameFn[InxFn()]);
    c.CboFunction->Select(InxFn());
    SetGraphik(s, s.y);
  }
  sys_.DoEvents();
}

void MainWindow::PaletteOrder(bool v) {
  Stage& s = stage;
  s.InxSpsRnd = v ? 1 : 0;
  // As in PatternOrder, the new order is set first and the step and wrap then use it.
  StepPalette(s);
  WrapPalette(s);
  if (edition_.window.orderCommandsShow && InxSpectr() <= db.palettes.InxSpectrs) {
    if (c.LblSps[s.NumSps]) c.LblSps[s.NumSps]->SetCaption(db.palettes.StrNameSps[InxSpectr()]);
    c.CboSpectr->Select(InxSpectr());
    SetGraphik(s, s.y);
  }
  sys_.DoEvents();
}

void MainWindow::SlideMode(bool v) {
  // Start sets these menu marks itself after loading, so nothing is lost by returning here.
  if (InxLoading) return;
  db.settings.InxNonStop = v ? kTrue : kFalse;
  c.mnuRejNS->SetChecked(v);
  c.mnuRejSC->SetChecked(!v);
}

void MainWindow::PatternSelected(int index) {
  if (InxLoading) return;
  InxFn() = static_cast<int16_t>(index);
  sys_.DoEvents();
  ShowScales();
  // Set before the list is moved: PaletteSelected compares the new index with InxSpectr() and
  // would otherwise mark the database edited when the user merely looks at another pattern.
  InxSpectr() = db.patterns.Spectr[InxFn()];
  c.CboSpectr->Select(InxSpectr());
  stage.SetInxS();
  SetColor(stage, InxSpectr());
}

void MainWindow::PaletteSelected(int index) {
  if (InxLoading) return;
  // The comparison must come before the assignment. Choosing the palette already in use is no
  // edit.
  if (index != InxSpectr()) db.edits.MarkEdited();
  InxSpectr() = static_cast<int16_t>(index);
  // The chosen palette becomes the current pattern's own, and PatternSelected brings it back the
  // next time that pattern is chosen.
  if (InxFn() >= 0 && InxFn() < kTableSlots) db.patterns.Spectr[InxFn()] = InxSpectr();
  stage.SetInxS();
  SetColor(stage, InxSpectr());
}

void MainWindow::ScaleCommand(Scale which, bool up, int modifiers) {
  const int16_t n = InxFn();
  if (n < 0 || n >= kTableSlots) return;
  // A reference into the table, so the arithmetic below changes the database directly.
  float& value = which == Scale::M ? db.patterns.M[n] : db.patterns.Mz[n];
  platform::Label* label = which == Scale::M ? c.LblM : c.LblMz;
  const float before = value;
  // Any modifier key selects the fine step of 0.1 in place of 1.0.
  const bool fine = modifiers != 0;
  if (up) {
    value = fine ? value + 0.1f : value + 1.0f;
  } else if (fine) {
    // Fine steps down stop at 0.1, so a scale never reaches zero this way.
    value = value <= 0.1f ? 0.1f : value - 0.1f;
  } else if (value > 1.0f) {
    // A coarse step is taken only above 1.0: 2.5 goes to 1.5 and then to 0.5, where it stays.
    value = value - 1.0f;
  }
  label->SetCaption(FormatFixed(value, 1));
  // A step stopped by a lower limit leaves the value unchanged and does not cause a close
  // question.
  if (value != before) db.edits.MarkEdited();
  stage.InxRedraw = kTrue;
  sys_.DoEvents();
}

void MainWindow::ShiftCommand(int delta) {
  const int16_t n = InxFn();
  if (n < 0 || n >= kTableSlots) return;
  // A reference into the table: the shift belongs to the pattern and is kept with it.
  int16_t& up = db.patterns.Up[n];
  // At the ends of the 16-bit range the shift stays where it is.
  if ((delta > 0 && up < 32767) || (delta < 0 && up > -32768)) {
    up = static_cast<int16_t>(up + delta);
    // Protected by the close question like every other edit of the tables.
    db.edits.MarkEdited();
  }
  c.LblUp->SetCaption(std::to_string(up));
  stage.InxRedraw = kTrue;
}

void MainWindow::ClearSurf() {
  for (int k = 1; k <= 4; ++k) {
    // Releasing a pressed button runs its count handler with v = false, which stops the run. This
    // comes before the picture is cleared and the run rewound.
    c.GP3DFns[k]->SetDown(false);
    c.GP3DSps[k]->SetDown(false);
  }
  // The same ends the line was given when the window was built.
  if (edition_.window.clearResetsProgress) c.LnProgress->SetEnds(0, 15, 15, 15);
  c.PicSurf->Clear();
  stage.run.Rewind(stage.g);
}

void MainWindow::SetVizir() {
  if (edition_.window.visorKeepsFlag) {
    InxVizir = static_cast<int16_t>(~InxVizir);
    c.mnuService[2]->SetChecked(InxVizir != 0);
  }
  // The editions without vertical lines leave LineV, LnVizirV and LnVert null.
  for (platform::Line* l : {c.LineH, c.LineV, c.LnVizirH, c.LnVizirV, c.LnVert}) {
    // Each line flips its own visibility. They stay in step because the layout creates all of them
    // hidden.
    if (l) l->SetVisible(!l->visible());
  }
}

void MainWindow::EditColour(int k) {
  const int16_t p = InxSpectr();
  if (p < 0 || p >= kTableSlots) return;
  OldColor = db.palettes.Pal[p][k];
  // The dialog opens with the colour chosen last, not with the cell's present one. No value means
  // that the user cancelled, and nothing changes.
  const std::optional<Colour> chosen = sys_.ChooseColour(chooserColour);
  if (!chosen) return;
  chooserColour = *chosen;
  c.PicSpectr[k]->SetBackground(*chosen);
  // Read back from the control, so the table holds exactly the colour the cell reports.
  db.palettes.Pal[p][k] = c.PicSpectr[k]->background();
  // Picking the colour that was there before is not an edit.
  if (db.palettes.Pal[p][k] != OldColor) {
    db.edits.MarkEdited();
    stage.InxFnLast = InxFn();
  }
  SetGraphik(stage, 0);
}

void MainWindow::SaveCommand() {
  // The tess:: is needed: inside the class the plain name finds this member, which takes no
  // arguments.
  tess::SaveCommand(sys_, settingsFile, db, *edition_.saveQuestion);
}

bool MainWindow::CloseRequest() {
  // A further request while the window is already closing is granted without asking about unsaved
  // changes a second time.
  if (stage.run.closing()) return true;
  // False keeps the window open, and the runs go on undisturbed.
  if (!tess::CloseRequest(sys_, settingsFile, db, db.edits.InxChanged())) return false;
  // Every run in progress returns after the point it is on; nothing starts any more.
  stage.run.Close();
  sys_.Quit();
  return true;
}

// Null for a number outside the user patterns and for a slot without a program. The shared pointer
// lets a holder keep the program after the slot has been given another.
std::shared_ptr<const notation::Program> MainWindow::UserProgram(int16_t slot) const {
  if (slot < kFirstUserPattern || slot > kLastPattern) return nullptr;
  return userFormulas.program[slot];
}

void MainWindow::OpenINIFile() {
  const std::optional<OpenFailure> failed = tess::OpenINIFile(sys_, ProgramFolder(), dataFilePath);
  if (!failed) return;
  // On failure a busy pointer is put back on both the picture and the frame before the error box
  // appears.
  c.PicSurf->SetPointer(platform::Pointer::Default);
  c.MDIForm1->SetPointer(platform::Pointer::Default);
  ShowError(sys_, FailureOf(failed->problem), failed->module);
}

// What the workshop and the composer do -----------------------------------------------

Snapshot MainWindow::TakeSnapshot() const {
  // The tables are copied, so later edits in the window do not reach a snapshot already taken.
  Snapshot s;
  s.library = edition_.library;
  s.patterns = db.patterns;
  s.palettes = db.palettes;
  // The pattern and palette the user sees as current are the lists' selections: after a
  // frame of several cells the slides have already stepped InxFn to the next cell's pattern.
  const int shownPattern = c.CboFunction ? c.CboFunction->selected() : -1;
  const int shownPalette = c.CboSpectr ? c.CboSpectr->selected() : -1;
  // With nothing selected the list gives -1, and the stored setting is used instead.
  s.InxFn = shownPattern >= 0 ? static_cast<int16_t>(shownPattern) : db.settings.InxFn;
  s.InxSpectr = shownPalette >= 0 ? static_cast<int16_t>(shownPalette) : db.settings.InxSpectr;
  s.InxRange = stage.InxRange;
  s.T2 = stage.pf.state.w.T2;
  // Uses the pattern chosen for the snapshot, which can differ from InxFn(), so that program and
  // pattern number belong together.
  s.program = UserProgram(s.InxFn);
  return s;
}

// Labels without text are left out, so the result may be shorter than NumFns and a position in it
// need not be the cell's number.
std::vector<std::string> MainWindow::CellNames() const {
  std::vector<std::string> names;
  for (int j = 1; j <= stage.NumFns && j < static_cast<int>(c.LblFns.size()); ++j) {
    const platform::Label* label = c.LblFns[j];
    if (label && !label->caption().empty()) names.push_back(label->caption());
  }
  return names;
}

void MainWindow::SelectPattern(int16_t n) {
  c.CboFunction->Select(n);
  // Slides can step InxFn() on while the list keeps its selection. Selecting that same row then
  // reports no change, and the handler has to be called by hand.
  if (InxFn() != n) PatternSelected(n);  // the list had it selected already
}

void MainWindow::SelectPalette(int16_t index) {
  c.CboSpectr->Select(index);
  if (InxSpectr() != index) PaletteSelected(index);  // the list had it selected already
}

// Appends a palette and returns its number, or -1 if the table is full. The current palette does
// not change.
int16_t MainWindow::AddPalette(const std::string& name,
                               const std::array<Colour, kStoredColours>& colours) {
  PaletteTable& t = db.palettes;
  // InxSpectrs is the highest number in use, so the next is one more: 4 gives palette 5, and an
  // empty table at -1 gives palette 0.
  if (std::max<int>(t.InxSpectrs, -1) + 1 >= kTableSlots) return -1;
  const int16_t p = ++t.InxSpectrs;
  t.StrNameSps[p] = name;
  std::copy(colours.begin(), colours.end(), t.Pal[p].begin());
  // The last slot of a palette is not among the stored colours and is always set to black here.
  t.Pal[p][kPaletteSlots - 1] = RGB(0, 0, 0);
  // Added at the end, the list keeps its selection.
  c.CboSpectr->AddItem(name);
  db.edits.MarkEdited();
  return p;
}

void MainWindow::ReplacePatternValues(int16_t n, float M, float Mz, int16_t Up) {
  if (n < 0 || n >= kTableSlots) return;
  PatternTable& t = db.patterns;
  // Compared before the three values are overwritten; afterwards a change could no longer be seen.
  if (t.M[n] != M || t.Mz[n] != Mz || t.Up[n] != Up) db.edits.MarkEdited();
  t.M[n] = M;
  t.Mz[n] = Mz;
  t.Up[n] = Up;
  ShowScales();
}

// Overwrites a pattern or appends one directly after the last: with InxFns = 7 the numbers 0 to 8
// are accepted, and 8 raises InxFns to 8. A gap is refused with false. Marking the edit and
// refreshing the pattern list are left to the caller.
bool MainWindow::PutPattern(int16_t n, const PatternRow& row) {
  PatternTable& t = db.patterns;
  if (n < 0 || n >= kTableSlots || n > t.InxFns + 1) return false;
  if (n == t.InxFns + 1) t.InxFns = n;
  t.StrNameFn[n] = row.name;
  t.Spectr[n] = row.palette;
  t.M[n] = row.M;
  t.Mz[n] = row.Mz;
  t.Up[n] = row.Up;
  return true;
}

void MainWindow::SetPatternFormula(int16_t n, std::string text,
                                   std::shared_ptr<const notation::Program> program) {
  if (n < kFirstUserPattern || n > kLastPattern) return;
  // The old program is kept and not freed, because stage.pf was given its Ref() and a point being
  // computed may still be using it while events are handled.
  if (userFormulas.program[n]) retiredPrograms_.push_back(std::move(userFormulas.program[n]));
  userFormulas.text[n] = std::move(text);
  userFormulas.program[n] = std::move(program);
  // A null program removes the formula from the stage, while the text is stored either way.
  if (userFormulas.program[n]) {
    stage.pf.SetUserFormula(n, userFormulas.program[n]->Ref());
  } else {
    stage.pf.ClearUserFormula(n);
  }
}

void MainWindow::TakeFormulas(UserFormulas read, bool unreadable) {
  userFormulas = std::move(read);
  // Points at the member, so it remains right when the formulas are replaced later.
  settingsFile.formulas = &userFormulas;
  settingsFile.formulasUnreadable = unreadable;
  // Done after the move, so the stage is given the programs from their lasting place and not from
  // the parameter.
  userFormulas.InstallInto(stage.pf);
}

void MainWindow::MarkEdited() {
  db.edits.MarkEdited();
}

void MainWindow::MarkPatternEdited(int16_t n) {
  db.edits.MarkEdited();
  stage.InxFnLast = n;
}

void MainWindow::ChooseRange(int k) {
  // The three range buttons are numbered 0 to 2; any other number is ignored.
  if (k < 0 || k > 2) return;
  RangeCommand(stage, k);
}

void MainWindow::SetStartT2(float T2) {
  stage.pf.state.w.T2 = T2;
}

void MainWindow::ShowCurrentNames() {
  const int16_t n = InxFn(), p = InxSpectr();
  // The label numbered NumFns is the last cell of the frame. It can be null when the edition has
  // fewer labels.
  if (n >= 0 && n < kTableSlots && c.LblFns[stage.NumFns]) {
    c.LblFns[stage.NumFns]->SetCaption(db.patterns.StrNameFn[n]);
  }
  if (p >= 0 && p < kTableSlots && c.LblSps[stage.NumSps]) {
    c.LblSps[stage.NumSps]->SetCaption(db.palettes.StrNameSps[p]);
  }
}

void MainWindow::RedrawGraph(GraphRow row) {
  SetGraphik(stage, row == GraphRow::Chosen ? stage.y : 0);
}

// Renaming ----------------------------------------------------------------------------

bool MainWindow::Rename(platform::List& list, std::string& slot) {
  const std::string name = list.text();
  // NameFault returns an empty text for an acceptable name. On a fault the table entry is not
  // touched.
  if (const std::string fault = NameFault(name); !fault.empty()) {
    Tell(sys_, list.name() + "_KeyDown",
         "Имя \"" + name + "\" не принято.\n" + fault + "\nПрежнее имя остаётся.");
    return false;
  }
  if (name != slot) db.edits.MarkEdited();
  slot = name;
  return true;
}

namespace {

// The four lines of a renaming failure.
void RenamingFailed(platform::Services& sys, const std::string& listName, const char* last,
                    int lastIndex, const char* current, int currentIndex, int i, size_t count) {
  platform::MessageBoxRequest box;
  box.text = std::string(last) + " = " + std::to_string(lastIndex) + "\n" + current + " = " +
             std::to_string(currentIndex) + "\ni = " + std::to_string(i) + "\n" + listName +
             ".ListCount = " + std::to_string(count);
  box.title = listName + "_KeyDown";
  sys.MessageBox(box);
}

}  // namespace

void MainWindow::PatternListKey(int keyCode) {
  if (!edition_.window.renaming) return;
  if (edition_.window.keyCodeBox) {
    platform::MessageBoxRequest box;
    box.text = "KeyCode = " + std::to_string(keyCode);
    box.title = "CboFunction_KeyDown";
    sys_.MessageBox(box);
  }
  // 13 is the Enter key; other keys just edit the text.
  if (keyCode != 13) return;
  RenameFromPatternList();
}

bool MainWindow::RenamePattern(const std::string& name) {
  // Puts the name where typing would have left it, so both ways share the same checks, messages
  // and refilling.
  c.CboFunction->SetText(name);
  return RenameFromPatternList();
}

bool MainWindow::RenameFromPatternList() {
  platform::List& list = *c.CboFunction;
  const int16_t n = InxFn();
  const auto failed = [&](int i) {
    RenamingFailed(sys_, "CboFunction", "InxFns", db.patterns.InxFns, "InxFn", n, i,
                   list.items().size());
  };
  if (n < 0 || n >= kTableSlots) {
    failed(0);
    return false;
  }
  if (!Rename(list, db.patterns.StrNameFn[n])) {
    // The refused text is replaced by the stored name, so the list shows what the table holds.
    list.SetText(db.patterns.StrNameFn[n]);
    return false;
  }
  // The rows hold the old name, so the list is filled again from the table and the pattern
  // selected anew.
  list.Clear();
  int i = 0;
  for (; i <= db.patterns.InxFns; ++i) list.AddItem(db.patterns.StrNameFn[i]);
  // i is declared outside the loop so that the failure box can report it; after the loop it is
  // InxFns + 1.
  if (!list.Select(n)) {
    failed(i);
    return false;
  }
  return true;
}

void MainWindow::PaletteListKey(int keyCode) {
  if (!edition_.window.renaming || keyCode != 13) return;
  platform::List& list = *c.CboSpectr;
  const int16_t p = InxSpectr();
  const auto failed = [&](int i) {
    RenamingFailed(sys_, "CboSpectr", "InxSpectrs", db.palettes.InxSpectrs, "InxSpectr", p, i,
                   list.items().size());
  };
  if (p < 0 || p >= kTableSlots) return failed(0);
  if (!Rename(list, db.palettes.StrNameSps[p])) {
    list.SetText(db.palettes.StrNameSps[p]);
    return;
  }
  // Refilled for the same reason as the pattern list, since the renamed row would still show the
  // old name.
  list.Clear();
  int i = 0;
  for (; i <= db.palettes.InxSpectrs; ++i) list.AddItem(db.palettes.StrNameSps[i]);
  if (!list.Select(p)) return failed(i);
}

// Hints and help ----------------------------------------------------------------------

void MainWindow::ToolbarHint(const platform::Control& button, HintFor what, int k, bool down) {
  c.LblMsg1->SetVisible(false);
  c.LblMsg2->SetVisible(false);
  const bool on = db.settings.InxMsg != 0;
  c.LblMsg->SetVisible(on);
  if (!on) return;
  const std::optional<std::string> text = Hint(*edition_.texts, what, k, down);
  if (!text) return;
  c.LblMsg->SetCaption(*text);
  // The button is in the toolbar and the hint in the header strip. Both strips start at the
  // window's left edge, so the button's position can be used unchanged.
  c.LblMsg->SetLeft(button.left());
  c.LblMsg->SetVisible(true);
}

void MainWindow::PanelHint(HintFor what, double left) {
  c.LblMsg->SetVisible(false);
  if (!db.settings.InxMsg) return;
  const std::optional<std::string> text = Hint(*edition_.texts, what);
  if (!text) return;
  c.LblMsg1->SetCaption(*text);
  // The caption is set first because the label sizes itself to its text; Move then passes that
  // size back and changes only the place.
  c.LblMsg1->Move(left, 90, c.LblMsg1->width(), c.LblMsg1->height());
  c.LblMsg1->SetVisible(true);
}

void MainWindow::PaletteNameHint(const platform::Label& label) {
  const bool on = db.settings.InxMsg != 0;
  c.LblMsg->SetVisible(on);
  if (!on) return;
  const std::optional<std::string> text = Hint(*edition_.texts, HintFor::PaletteName);
  if (!text) return;
  c.LblMsg2->SetCaption(*text);
  // The hint and the palette labels share the bottom strip, so the label's left edge needs no
  // conversion.
  c.LblMsg2->Move(label.left() + 90, 30, c.LblMsg2->width(), c.LblMsg2->height());
  c.LblMsg2->SetVisible(true);
}

void MainWindow::HideHints() {
  for (platform::Label* l : {c.LblMsg, c.LblMsg1, c.LblMsg2}) l->SetVisible(false);
}

void MainWindow::HintSwitch() {
  db.settings.InxMsg = static_cast<int16_t>(~db.settings.InxMsg);
  c.mnuOption[4]->SetChecked(db.settings.InxMsg != 0);
  // Switching on shows all three labels at once with their last texts; they go when the mouse next
  // crosses a hiding area.
  for (platform::Label* l : {c.LblMsg, c.LblMsg1, c.LblMsg2})
    l->SetVisible(db.settings.InxMsg != 0);
}

void MainWindow::ShowHelp(HelpBox which) {
  // StrVersionDate is filled by Start.
  const HelpText help = Help(*edition_.texts, which, StrVersionDate);
  platform::MessageBoxRequest box;
  box.text = help.text;
  box.title = help.title;
  box.icon = platform::Icon::Information;
  sys_.MessageBox(box);
}

}  // namespace tess
