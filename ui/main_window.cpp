#include "ui/main_window.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "render/graph.h"
#include "render/painter.h"
#include "render/slides.h"
#include "render/strip.h"
#include "store/ini.h"
#include "ui/layout.h"

namespace tess {

using platform::Pointer;

MainWindow::MainWindow(const Edition& edition, platform::Services& services,
                       std::string settingsPath)
    : stage(db, *edition.library, services, edition.render),
      edition_(edition),
      sys_(services),
      settingsPath_(std::move(settingsPath)) {
  frame_ = BuildMainWindow(c, edition);
  Stage& s = stage;
  s.MDIForm1 = c.MDIForm1;
  s.PicSurf = c.PicSurf;
  s.LnProgress = c.LnProgress;
  s.LblFns = c.LblFns;
  s.LblSps = c.LblSps;
  s.CboList = c.CboList;
  s.CboFunction = c.CboFunction;
  s.CboSpectr = c.CboSpectr;
  s.PicGraph = c.PicGraph;
  s.PicSpectr = c.PicSpectr;
  s.LnHorizonal = c.LnHorizonal;
  s.LnVert = c.LnVert;
  s.LnVizirH = c.LnVizirH;
  s.LnVizirV = c.LnVizirV;
  s.LineH = c.LineH;
  s.LineV = c.LineV;
  s.LblZmin = c.LblZmin;
  s.LblZmax = c.LblZmax;
  s.LblFnGraph = c.LblFnGraph;
  s.LblYY = c.LblYY;
  s.CmdRange = c.CmdRange;
  // Formula 21 lets waiting events run in the middle of a point.
  s.pf.state.yield = {[](void* sys) { static_cast<platform::Services*>(sys)->DoEvents(); }, &sys_};
  Wire();
}

void MainWindow::Wire() {
  platform::FrameWindow& f = *c.MDIForm1;
  f.onCloseRequest = [this] { return CloseRequest(); };
  f.onResize = [this] { SetPanels(); };

  for (int k = 1; k <= 4; ++k) {
    c.GP3DFns[k]->onChange = [this, k](bool v) { PatternCount(k, v); };
    c.GP3DSps[k]->onChange = [this, k](bool v) { PaletteCount(k, v); };
    c.mnuSlideFns[k + 3]->onClick = [this, k] { c.GP3DFns[k]->SetDown(!c.GP3DFns[k]->down()); };
    c.mnuSlideSps[k + 3]->onClick = [this, k] { c.GP3DSps[k]->SetDown(true); };
  }
  c.GP3DFnsRnd->onChange = [this](bool v) { PatternOrder(v); };
  c.GP3DSpsRnd->onChange = [this](bool v) { PaletteOrder(v); };
  c.GP3DNonStop->onChange = [this](bool v) { SlideMode(v); };
  c.GP3DAnalys->onChange = [this](bool v) { SetAnalys(v); };

  auto order = [](platform::Toggle* t, platform::MenuItem* inOrder, platform::MenuItem* random,
                  bool atRandom) {
    t->SetDown(atRandom);
    inOrder->SetChecked(!atRandom);
    random->SetChecked(atRandom);
  };
  c.mnuSlideFns[1]->onClick = [=, this] { order(c.GP3DFnsRnd, c.mnuSlideFns[1], c.mnuSlideFns[2], false); };
  c.mnuSlideFns[2]->onClick = [=, this] { order(c.GP3DFnsRnd, c.mnuSlideFns[1], c.mnuSlideFns[2], true); };
  c.mnuSlideSps[1]->onClick = [=, this] { order(c.GP3DSpsRnd, c.mnuSlideSps[1], c.mnuSlideSps[2], false); };
  c.mnuSlideSps[2]->onClick = [=, this] { order(c.GP3DSpsRnd, c.mnuSlideSps[1], c.mnuSlideSps[2], true); };

  auto nonStop = [this](bool v) {
    db.settings.InxNonStop = v ? kTrue : kFalse;
    c.mnuRejNS->SetChecked(v);
    c.mnuRejSC->SetChecked(!v);
    c.GP3DNonStop->SetDown(v);
  };
  c.mnuRejNS->onClick = [=] { nonStop(true); };
  c.mnuRejSC->onClick = [=] { nonStop(false); };

  c.mnuOption[1]->onClick = [this] {
    db.settings.InxAnalys = static_cast<int16_t>(~db.settings.InxAnalys);
    c.mnuOption[1]->SetChecked(db.settings.InxAnalys != 0);
    c.GP3DAnalys->SetDown(db.settings.InxAnalys != 0);
  };

  c.mnuService[1]->onClick = [this] {
    ClearSurf();
    if (edition_.window.clearBeeps) sys_.Beep();
  };
  c.Cmd3DClear->onClick = [this] { ClearSurf(); };
  c.mnuService[2]->onClick = [this] { SetVizir(); };
  c.Cmd3DVizir->onClick = [this] { SetVizir(); };
  c.mnuService[3]->onClick = [this] { SetNames(); };
  c.Cmd3DFull->onClick = [this] { SetNames(); };
  c.mnuFileExit->onClick = [this] { CloseRequest(); };

  c.CboFunction->onSelect = [this](int i) { PatternSelected(i); };
  c.CboSpectr->onSelect = [this](int i) { PaletteSelected(i); };
  using platform::MouseButton;
  c.CmdMMax->onMouseDown = [this](MouseButton, int mods, double, double) { ScaleCommand(Scale::M, true, mods); };
  c.CmdMMin->onMouseDown = [this](MouseButton, int mods, double, double) { ScaleCommand(Scale::M, false, mods); };
  c.CmdMzMax->onMouseDown = [this](MouseButton, int mods, double, double) { ScaleCommand(Scale::Mz, true, mods); };
  c.CmdMzMin->onMouseDown = [this](MouseButton, int mods, double, double) { ScaleCommand(Scale::Mz, false, mods); };
  c.CmdUp->onClick = [this] { ShiftCommand(+1); };
  c.CmdDn->onClick = [this] { ShiftCommand(-1); };
  for (int k = 0; k < 3; ++k) c.CmdRange[k]->onClick = [this, k] { RangeCommand(stage, k); };
  for (int k = 0; k < kStoredColours; ++k) {
    c.CmdSpectr[k]->onClick = [this, k] { EditColour(k); };
    c.PicSpectr[k]->onMouseDown = [this, k](MouseButton, int, double, double) { EditColour(k); };
  }

  c.PicSurf->onMouseDown = [this](MouseButton, int, double x, double y) {
    PictureClick(stage, x, y, db.settings.InxAnalys != 0);
  };
  c.PicSurf->onMouseMove = [this](MouseButton, int, double, double) {
    for (platform::Label* l : {c.LblMsg, c.LblMsg1, c.LblMsg2}) l->SetVisible(false);
    PictureMouseMove(stage);
  };
}

bool MainWindow::Start() {
  Stage& s = stage;
  // The program's folder becomes the current folder.
  const std::string folder = settingsPath_.substr(0, settingsPath_.find_last_of('/') + 1);
  if (!folder.empty() && chdir(folder.c_str()) != 0) {
    // Not fatal: nothing else is opened by a relative name.
  }
  c.PicGraph->SetForeground(RGB(0, 0, 255));
  s.InxChanged = kFalse;
  InxLoading = kTrue;
  s.InxStop = kTrue;
  InxNames = kTrue;
  db.patterns.M[0] = 1;
  db.patterns.Mz[0] = 16;
  db.patterns.Up[0] = 0;
  s.NumFns = 1;
  s.NumSps = 1;

  SetRange(s);
  const FileResult read = ReadINIFile(settingsPath_, db);
  if (!read.ok) {
    platform::MessageBoxRequest box;
    box.text = read.error + "\nПрограмма не может начать работу.";
    box.title = edition_.name;
    box.icon = platform::Icon::Exclamation;
    sys_.MessageBox(box);
    return false;
  }
  ClampCurrentSelection(db);

  auto fnName = [this](int16_t n) { return db.patterns.StrNameFn[n]; };
  c.LblFns[1]->SetCaption(fnName(InxFn()));
  c.LblSps[1]->SetCaption(db.palettes.StrNameSps[InxSpectr()]);
  for (int n = 0; n <= db.patterns.InxFns; ++n) c.CboFunction->AddItem(db.patterns.StrNameFn[n]);
  c.CboFunction->Select(InxFn());
  ShowScales();
  for (int n = 0; n <= db.palettes.InxSpectrs; ++n) c.CboSpectr->AddItem(db.palettes.StrNameSps[n]);
  c.CboSpectr->Select(InxSpectr());
  SetColor(s, InxSpectr());
  SetGraphik(s, 0);
  c.mnuOption[4]->SetChecked(db.settings.InxMsg != 0);
  c.mnuRejNS->SetChecked(db.settings.InxNonStop != 0);
  c.mnuRejSC->SetChecked(db.settings.InxNonStop == 0);
  sys_.DoEvents();
  InxLoading = kFalse;
  return true;
}

void MainWindow::ShowScales() {
  const int16_t n = InxFn();
  if (n < 0 || n >= kTableSlots) return;
  c.LblM->SetCaption(FormatFixed(db.patterns.M[n], 1));
  c.LblMz->SetCaption(FormatFixed(db.patterns.Mz[n], 1));
  c.LblUp->SetCaption(std::to_string(db.patterns.Up[n]));
}

double MainWindow::MainWidth() const { return c.PicMain->width(); }

void MainWindow::SetPanels() {
  platform::FrameWindow& f = *c.MDIForm1;
  const double width = f.clientWidth;
  const double strips = c.PicTop->height() + c.PicHeader->height() + c.PicBottom->height();
  // The old platform's screen height less 600 twips was the client height of the
  // maximized window; where caption, menu and task bar take more, the client area rules.
  const double room = std::min(sys_.ScreenHeight() - 600, f.clientHeight > 0 ? f.clientHeight : 1e9);
  const double mainHeight = edition_.window.mainAreaFraction > 0
                                ? (InxNames ? edition_.window.mainAreaFraction * sys_.ScreenHeight()
                                            : edition_.window.mainAreaFraction * sys_.ScreenHeight() + strips)
                                : (InxNames ? room - strips : room);
  double top = 0;
  c.PicTop->Move(0, top, width, c.PicTop->height());
  if (c.PicTop->visible()) top += c.PicTop->height();
  c.PicHeader->Move(0, top, width, c.PicHeader->height());
  if (c.PicHeader->visible()) top += c.PicHeader->height();
  c.PicMain->Move(0, top, width, std::max(0.0, mainHeight));
  c.PicBottom->Move(0, top + c.PicMain->height(), width, c.PicBottom->height());

  c.PicSurf->Move(0, 0, MainWidth(), c.PicMain->height());
  c.PicFunct->Move(c.PicSurf->width() + 90, 45, c.PicFunct->width(), c.PicFunct->height());
  c.PicColor->Move(c.PicFunct->left(), c.PicFunct->height() + edition_.layout->listingGap,
                   c.PicFunct->width(), c.PicColor->height());

  c.GP3DNonStop->SetDown(db.settings.InxNonStop != 0);
  const bool analys = db.settings.InxAnalys != 0;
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
  c.PicSurf->SetWidth(v ? MainWidth() - c.PicFunct->width() - 180 : MainWidth());
  c.mnuOption[1]->SetChecked(v);
  c.Cmd3DSave->SetVisible(v);
  c.Cmd3DVizir->SetVisible(v);
  c.PicFunct->SetLeft(c.PicSurf->width() + 90);
  c.PicColor->SetLeft(c.PicFunct->left());
  c.LblFnLst->SetLeft(edition_.layout->patternTitleInHeader ? c.PicFunct->left() : 60);
  SetSizes(stage);
  SetLblSps(stage.NumSps);
  SetLblFns(stage.NumFns);
}

namespace {

void LayOutLabels(const std::array<platform::Label*, 10>& labels, double n, int16_t XmaxS) {
  for (int j = 1; j <= 9; ++j) {
    if (labels[j]) labels[j]->SetVisible(false);
  }
  for (int j = 1; j <= static_cast<int>(n) && j <= 9; ++j) {
    if (!labels[j]) continue;
    const double cell = 2 * (XmaxS / n);
    labels[j]->SetLeft(cell * (j - 1) + 15);
    labels[j]->SetWidth(cell - 15);
    labels[j]->SetVisible(true);
  }
}

}  // namespace

void MainWindow::SetLblFns(double n) { LayOutLabels(c.LblFns, n, stage.g.XmaxS); }
void MainWindow::SetLblSps(double n) { LayOutLabels(c.LblSps, n, stage.g.XmaxS); }

void MainWindow::SetNames() {
  const bool show = !InxNames;
  c.PicTop->SetVisible(show);
  c.PicHeader->SetVisible(show);
  c.PicBottom->SetVisible(show);
  InxNames = static_cast<int16_t>(~InxNames);
  c.mnuService[3]->SetCaption(InxNames ? "Убрать названия узоров и палитр"
                                       : "Вызвать названия узоров и палитр");
  SetPanels();
}

void MainWindow::PatternCount(int k, bool v) {
  Stage& s = stage;
  if (InxFn() > db.patterns.InxFns) {
    platform::MessageBoxRequest box;
    box.text = "GP3DFns(" + std::to_string(s.i) + "): InxFn = " + std::to_string(InxFn());
    sys_.MessageBox(box);
    InxFn() = 0;
  }
  s.InxStop = v ? kFalse : kTrue;
  s.NumFns = s.NumSps = Count(k);
  SetCount(k, v);
  if (v && !closing) {
    SetSlideFns(s, s.NumFns);
    RewindAfterRun();
  }
  c.PicSurf->SetPointer(Pointer::Default);
}

void MainWindow::PaletteCount(int k, bool v) {
  Stage& s = stage;
  if (InxSpectr() > db.palettes.InxSpectrs) {
    InxSpectr() = std::min<int16_t>(1, std::max<int16_t>(db.palettes.InxSpectrs, 0));
  }
  s.InxStop = v ? kFalse : kTrue;
  s.NumFns = 1;
  s.NumSps = Count(k);
  SetCount(k, v);
  if (v && !closing) {
    SetSlideSps(s, s.NumSps);
    RewindAfterRun();
  }
}

// A pass that reached the right edge ends the run and starts the next one at the left; a
// stopped pass stays where it was, to be resumed.
void MainWindow::RewindAfterRun() {
  Stage& s = stage;
  if (s.ii + 15 >= s.g.XmaxS) {
    s.InxStop = kTrue;
    s.ii = static_cast<int16_t>(-s.g.XmaxS);
  }
}

void MainWindow::SetCount(int k, bool v) {
  for (int j = 4; j <= 7; ++j) c.mnuSlideSps[j]->SetChecked(false);
  c.mnuSlideSps[3 + k]->SetChecked(true);
  if (v) {
    SetLblSps(stage.NumSps);
    SetLblFns(stage.NumFns);
  }
}

void MainWindow::PatternOrder(bool v) {
  Stage& s = stage;
  s.InxFnsRnd = v ? 1 : 0;
  StepPattern(s);
  WrapPattern(s);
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
  InxSpectr() = db.patterns.Spectr[InxFn()];
  c.CboSpectr->Select(InxSpectr());
  stage.InxS = InxSpectr() > db.palettes.InxSpectrs
                   ? static_cast<int16_t>(InxSpectr() - db.palettes.InxSpectrs)
                   : InxSpectr();
  SetColor(stage, InxSpectr());
}

void MainWindow::PaletteSelected(int index) {
  if (InxLoading) return;
  if (index != InxSpectr()) stage.InxChanged = kTrue;
  InxSpectr() = static_cast<int16_t>(index);
  if (InxFn() >= 0 && InxFn() < kTableSlots) db.patterns.Spectr[InxFn()] = InxSpectr();
  stage.InxS = InxSpectr() > db.palettes.InxSpectrs
                   ? static_cast<int16_t>(InxSpectr() - db.palettes.InxSpectrs)
                   : InxSpectr();
  SetColor(stage, InxSpectr());
}

void MainWindow::ScaleCommand(Scale which, bool up, int modifiers) {
  const int16_t n = InxFn();
  if (n < 0 || n >= kTableSlots) return;
  float& value = which == Scale::M ? db.patterns.M[n] : db.patterns.Mz[n];
  platform::Label* label = which == Scale::M ? c.LblM : c.LblMz;
  const float before = value;
  const bool fine = modifiers != 0;
  if (up) {
    value = fine ? value + 0.1f : value + 1.0f;
  } else if (fine) {
    value = value <= 0.1f ? 0.1f : value - 0.1f;
  } else if (value > 1.0f) {
    value = value - 1.0f;
  }
  label->SetCaption(FormatFixed(value, 1));
  if (value != before) stage.InxChanged = kTrue;
  stage.InxRedraw = kTrue;
  sys_.DoEvents();
}

void MainWindow::ShiftCommand(int delta) {
  const int16_t n = InxFn();
  if (n < 0 || n >= kTableSlots) return;
  int16_t& up = db.patterns.Up[n];
  // At the ends of the 16-bit range the shift stays where it is.
  if ((delta > 0 && up < 32767) || (delta < 0 && up > -32768)) up = static_cast<int16_t>(up + delta);
  c.LblUp->SetCaption(std::to_string(up));
  stage.InxRedraw = kTrue;
}

void MainWindow::ClearSurf() {
  for (int k = 1; k <= 4; ++k) {
    c.GP3DFns[k]->SetDown(false);
    c.GP3DSps[k]->SetDown(false);
  }
  if (edition_.window.clearResetsProgress) c.LnProgress->SetEnds(0, 15, 15, 15);
  c.PicSurf->Clear();
  stage.ii = static_cast<int16_t>(-stage.g.XmaxS);
}

void MainWindow::SetVizir() {
  if (edition_.window.visorKeepsFlag) {
    InxVizir = static_cast<int16_t>(~InxVizir);
    c.mnuService[2]->SetChecked(InxVizir != 0);
  }
  // The editions without vertical lines leave LineV, LnVizirV and LnVert null.
  for (platform::Line* l : {c.LineH, c.LineV, c.LnVizirH, c.LnVizirV, c.LnVert}) {
    if (l) l->SetVisible(!l->visible());
  }
}

void MainWindow::EditColour(int k) {
  const int16_t p = InxSpectr();
  if (p < 0 || p >= kTableSlots) return;
  OldColor = db.palettes.Pal[p][k];
  const std::optional<Colour> chosen = sys_.ChooseColour(chooserColour);
  if (!chosen) return;
  chooserColour = *chosen;
  c.PicSpectr[k]->SetBackground(*chosen);
  db.palettes.Pal[p][k] = c.PicSpectr[k]->background();
  if (db.palettes.Pal[p][k] != OldColor) {
    stage.InxChanged = kTrue;
    stage.InxFnLast = InxFn();
  }
  SetGraphik(stage, 0);
}

bool MainWindow::CloseRequest() {
  // Every run in progress returns after the point it is on; nothing starts any more.
  closing = true;
  stage.InxStop = kTrue;
  sys_.Quit();
  return true;
}

}  // namespace tess
