#include "ui/layout.h"


#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "render/frame.h"
#include "ui/commands.h"

namespace tess {

namespace {

using platform::Align;
using platform::Border;
using platform::Button;
using platform::Control;
using platform::Font;
using platform::Label;
using platform::Line;
using platform::List;
using platform::Menu;
using platform::MenuItem;
using platform::Panel;
using platform::Picture;
using platform::Toggle;

constexpr Colour kBlack = RGB(0, 0, 0);
constexpr Colour kWhite = RGB(255, 255, 255);
constexpr Colour kYellow = RGB(255, 255, 0);
constexpr Colour kBlue = RGB(0, 0, 255);
constexpr Colour kPanelGrey = RGB(192, 192, 192);
constexpr Colour kTitleGrey = RGB(128, 128, 128);
constexpr Colour kVisorGrey = RGB(96, 96, 96);
constexpr Colour kGraphGrey = RGB(224, 224, 224);
constexpr Colour kPatternNameBack = RGB(255, 255, 224);
constexpr Colour kPaletteNameBack = RGB(192, 255, 192);

const Font kSmallCyr{"Arial Cyr", 7.5};
const Font kArial{"Arial", 8.25};
const Font kSans{"MS Sans Serif", 8.25};
const Font kSansLarge{"MS Sans Serif", 9.75};
const Font kFixedPitch{"Courier New Cyr", 7.5};

constexpr double kToolButton = 375;  // toolbar buttons are square
constexpr double kToolStep = 480;    // between neighbouring count buttons
constexpr double kNameLabelHeight = 270;
constexpr double kHintHeight = 255;  // one line of MS Sans Serif 8.25 with its border
constexpr double kRangeStep = 240;   // between the three range buttons
constexpr double kCellHeight = 210;  // one palette cell, also the graph's Z unit
constexpr double kCellWidth = 465;
constexpr double kNarrowCellWidth = 460;  // cell 3
constexpr double kCellButton = 210;
constexpr int kCells = 16;

std::string Indexed(const char* name, int k) {
  return std::string(name) + "(" + std::to_string(k) + ")";
}

// Adds a control of type T named `name` to `parent` at the given place.
template <typename T, typename... Args>
T* Put(Control& parent, Placement at, std::string name, Args&&... args) {
  T& c = parent.Add(std::make_unique<T>(std::move(name), std::forward<Args>(args)...));
  c.Move(at.left, at.top, at.width, at.height);
  return &c;
}

void Colours(Control& c, Colour fore, Colour back) {
  c.SetForeground(fore);
  c.SetBackground(back);
}

// The yellow hint labels; each shows its own name until it gets a first hint.
Label* HintLabel(Control& strip, const char* name, double top) {
  Label* l = Put<Label>(strip, {0, top, 0, kHintHeight}, name);
  Colours(*l, kBlack, kYellow);
  l->SetBorder(Border::Single);
  l->SetFont(kSans);
  l->SetAutoSize(true);
  l->SetCaption(name);
  // What a screen reader calls it until it shows a hint (then it reads the hint).
  l->SetAccessibleName("Подсказка");
  l->SetVisible(false);
  return l;
}

// A row of name labels, placed across the picture's width at run time; only the first is
// shown at start.
void NameLabels(Control& strip, const char* name, double top, Colour back, int count,
                std::array<Label*, 10>& labels) {
  for (int k = 1; k <= count; ++k) {
    Label* l = Put<Label>(strip, {0, top, 0, kNameLabelHeight}, Indexed(name, k));
    Colours(*l, kBlack, back);
    l->SetBorder(Border::Single);
    l->SetAlign(Align::Center);
    l->SetFont(kSmallCyr);
    l->SetVisible(k == 1);
    labels[k] = l;
  }
}

Toggle* ToolToggle(Panel& bar, double left, std::string name, std::string up, std::string down,
                   platform::ToggleGroup& group) {
  Toggle* t = Put<Toggle>(bar, {left, 0, kToolButton, kToolButton}, std::move(name));
  t->SetPictureUp(up);
  t->SetPictureDown(down);
  group.Add(*t);
  return t;
}

Button* ToolButton(Panel& bar, double left, const char* name) {
  return Put<Button>(bar, {left, 0, kToolButton, kToolButton}, name);
}

void BuildToolbar(Panel& bar, WindowControls& c, const EditionLayout& e) {
  c.Cmd3DFile = ToolButton(bar, 120, "Cmd3DFile");
  c.Cmd3DFile->SetCaption("File");
  c.Cmd3DFile->SetFont(kArial);
  c.GP3DNonStop = ToolToggle(bar, 600, "GP3DNonStop", "stop-card", "non-stop", c.nonStopGroup);
  for (int k = 1; k <= 4; ++k) {
    const std::string face = e.patternCountFaces[k - 1];
    c.GP3DFns[k] = ToolToggle(bar, 1080 + kToolStep * (k - 1), Indexed("GP3DFns", k),
                              "count-up:" + face, "count-down:" + face, c.countGroup);
  }
  c.GP3DFnsRnd = ToolToggle(bar, 3000, "GP3DFnsRnd", "order-patterns-up", "die", c.fnsRndGroup);
  for (int k = 1; k <= 4; ++k) {
    const std::string face = e.paletteCountFaces[k - 1];
    c.GP3DSps[k] = ToolToggle(bar, 3600 + kToolStep * (k - 1), Indexed("GP3DSps", k),
                              "count-up:" + face, "count-down:" + face, c.countGroup);
  }
  c.GP3DSpsRnd = ToolToggle(bar, 5520, "GP3DSpsRnd", "order-palettes-up", "die", c.spsRndGroup);
  c.Cmd3DClear = ToolButton(bar, 6240, "Cmd3DClear");
  c.Cmd3DClear->SetPicture("screen");
  c.GP3DAnalys = ToolToggle(bar, 7680, "GP3DAnalys", "demo", "database", c.analysGroup);
  // The visor and save buttons belong to database work and come up with it.
  c.Cmd3DVizir = ToolButton(bar, 8160, "Cmd3DVizir");
  c.Cmd3DVizir->SetPicture("crossed-lines");
  c.Cmd3DVizir->SetVisible(false);
  c.Cmd3DSave = ToolButton(bar, 8640, "Cmd3DSave");
  c.Cmd3DSave->SetPicture("diskette");
  c.Cmd3DSave->SetVisible(false);
  c.Cmd3DFull = ToolButton(bar, 9120, "Cmd3DFull");
  c.Cmd3DFull->SetCaption("F9");
  c.Cmd3DFull->SetFont(kSans);
}

// A title bar of the right-hand panel: light text on dark grey, centred.
Label* Title(Control& parent, Placement at, const char* name, const char* text, Colour fore) {
  Label* l = Put<Label>(parent, at, name);
  l->SetCaption(text);
  Colours(*l, fore, kTitleGrey);
  l->SetAlign(Align::Center);
  return l;
}

// One scale box (PicM, PicMz): a two-line title over "<-", the value and " +>", the
// controls named after the scale they change.
Panel* ScaleBox(Panel& row, double left, const std::string& scale, const char* text, Label*& title,
                Button*& less, Label*& value, Button*& more) {
  Panel* p = Put<Panel>(row, {left, 0, 1275, 780}, "Pic" + scale);
  title = Put<Label>(*p, {0, 0, 1200, 450}, "Label" + scale);
  title->SetCaption(text);
  Colours(*title, kWhite, kTitleGrey);
  title->SetFont(kSmallCyr);
  title->SetAlign(Align::Center);
  // The runs of blanks in the title break it into its two lines.
  title->SetWordWrap(true);
  // The arrows mean nothing to a screen reader: the buttons are named by what they do.
  const std::string what = scale == "M" ? "масштаб по X и Y" : "масштаб по Z";
  less = Put<Button>(*p, {0, 450, 330, 300}, "Cmd" + scale + "Min");
  less->SetCaption("<-");
  less->SetAccessibleName("Уменьшить " + what);
  value = Put<Label>(*p, {330, 450, 540, 300}, "Lbl" + scale);
  value->SetFont(kSansLarge);
  value->SetBorder(Border::Single);
  value->SetAlign(Align::Center);
  more = Put<Button>(*p, {870, 450, 330, 300}, "Cmd" + scale + "Max");
  more->SetCaption(" +>");
  more->SetAccessibleName("Увеличить " + what);
  return p;
}

void BuildValueBoxes(Panel& funct, WindowControls& c, const EditionLayout& e) {
  c.PicMMS = Put<Panel>(funct, e.valueBoxes, "PicMMS");
  c.PicM = ScaleBox(*c.PicMMS, 0, "M", "      Масштаб        по X и Y", c.LabelM, c.CmdMMin, c.LblM,
                    c.CmdMMax);
  c.PicMz = ScaleBox(*c.PicMMS, 1320, "Mz", "     Масштаб      по Z", c.LabelMz, c.CmdMzMin,
                     c.LblMz, c.CmdMzMax);

  c.PicUpDn = Put<Panel>(*c.PicMMS, {2610, 0, 960, 750}, "PicUpDn");
  c.PicUpDn->SetBackground(kTitleGrey);
  c.CmdUp = Put<Button>(*c.PicUpDn, {0, 0, 375, 255}, "CmdUp");
  c.CmdUp->SetCaption("/\\");
  c.CmdUp->SetAccessibleName("Сдвиг цветов вверх");
  c.LabelSdvig = Put<Label>(*c.PicUpDn, {0, 240, 495, 255}, "LabelSdvig");
  c.LabelSdvig->SetCaption("Сдвиг");
  Colours(*c.LabelSdvig, kWhite, kTitleGrey);
  c.LabelSdvig->SetFont(kSmallCyr);
  c.CmdDn = Put<Button>(*c.PicUpDn, {0, 480, 375, 255}, "CmdDn");
  c.CmdDn->SetCaption("\\/");
  c.CmdDn->SetAccessibleName("Сдвиг цветов вниз");
  c.LblUp = Put<Label>(*c.PicUpDn, {480, 255, 435, 195}, "LblUp");
  c.LblUp->SetAlign(Align::Center);
  for (auto [label, name, top] :
       {std::tuple{&c.LblZmax, "LblZmax", 0.0}, std::tuple{&c.LblZmin, "LblZmin", 495.0}}) {
    *label = Put<Label>(*c.PicUpDn, {660, top, 0, 195}, name);
    Colours(**label, kBlack, kWhite);
    // The small font keeps two-digit values ("10.0") inside the panel's right edge.
    (*label)->SetFont(kSmallCyr);
    (*label)->SetAutoSize(true);
  }
}

void BuildGraph(Panel& funct, WindowControls& c, const EditionLayout& e) {
  c.PicGraph = Put<Picture>(funct, e.graph, "PicGraph");
  Colours(*c.PicGraph, kBlue, kGraphGrey);
  // Receives "y = ..." on a cross-section click where the edition shows it.
  c.LblFnGraph = Put<Label>(*c.PicGraph, {45, 45, 1500, 195}, "LblFnGraph");
  c.LblFnGraph->SetBackground(kGraphGrey);
  c.LblFnGraph->SetVisible(e.graphLabelShown);
  // The template of the level lines that SetRange copies.
  Line* level = Put<Line>(*c.PicGraph, {}, "LnHorizonal(0)");
  level->SetEnds(0, 0, e.graph.width, 0);
  level->SetForeground(kTitleGrey);
  level->SetVisible(false);
  c.LnHorizonal[0] = level;
  if (e.verticalLines) {
    c.LnVert = Put<Line>(*c.PicGraph, {}, "LnVert");
    c.LnVert->SetVisible(false);
  }

  c.Pic0F = Put<Panel>(funct, e.strip, "Pic0F");
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int k = 0; k < kCells; ++k) {
    const double width = k == 3 ? kNarrowCellWidth : kCellWidth;
    c.PicSpectr[k] =
        Put<Picture>(*c.Pic0F, {0, k * kCellHeight, width, kCellHeight}, Indexed("PicSpectr", k));
    c.CmdSpectr[k] =
        Put<Button>(*c.PicSpectr[k], {0, 0, kCellButton, kCellButton}, Indexed("CmdSpectr", k));
    c.CmdSpectr[k]->SetCaption(std::string(1, kDigits[k]));
    c.CmdSpectr[k]->SetAccessibleName(std::string("Изменить цвет ") + kDigits[k]);
  }
}

void BuildRightPanel(Panel& main, Panel& header, WindowControls& c, const EditionLayout& e) {
  c.PicFunct = Put<Panel>(main, {0, 0, e.functWidth, e.functHeight}, "PicFunct");
  c.PicFunct->SetBorder(Border::Single);
  Panel& funct = *c.PicFunct;

  c.LblFnLst = Title(e.patternTitleInHeader ? static_cast<Control&>(header) : funct, e.patternTitle,
                     "LblFnLst", "Листинг Узоров", kWhite);
  c.CboFunction = Put<List>(funct, e.patternList, "CboFunction", true);
  c.CboFunction->SetFont(kSans);
  BuildValueBoxes(funct, c, e);
  for (int k = 0; k < 3; ++k) {
    Placement at = e.firstRange;
    at.top += kRangeStep * k;
    c.CmdRange[k] = Put<Button>(funct, at, Indexed("CmdRange", k));
    c.CmdRange[k]->SetCaption(std::to_string(k));
    c.CmdRange[k]->SetFont(kArial);
    c.CmdRange[k]->SetAccessibleName("Цветовой диапазон " + std::to_string(k));
  }
  c.LblSpectr = Title(funct, e.paletteTitle, "LblSpectr", "Листинг Палитр", kYellow);
  c.CboSpectr = Put<List>(funct, e.paletteList, "CboSpectr", true);
  c.CboSpectr->SetBackground(kWhite);
  BuildGraph(funct, c, e);
}

void BuildMain(Panel& main, Panel& header, WindowControls& c, const EditionLayout& e) {
  c.PicSurf = Put<Picture>(main, {}, "PicSurf");
  c.PicSurf->SetBackground(kSurfaceBackground);
  // The visors and the crosshair; SetSizes puts them through the centre.
  for (auto [line, name, colour, exists] :
       {std::tuple{&c.LineH, "LineH", kBlue, true},
        std::tuple{&c.LineV, "LineV", kBlue, e.verticalLines},
        std::tuple{&c.LnVizirH, "LnVizirH", kVisorGrey, true},
        std::tuple{&c.LnVizirV, "LnVizirV", kVisorGrey, e.verticalLines}}) {
    if (!exists) continue;
    *line = Put<Line>(*c.PicSurf, {}, name);
    (*line)->SetForeground(colour);
    (*line)->SetVisible(false);
  }

  BuildRightPanel(main, header, c, e);

  c.PicColor = Put<Panel>(main, {0, 0, e.functWidth, 1800}, "PicColor");
  c.PicColor->SetBorder(Border::Single);
  c.CboList = Put<List>(*c.PicColor, {60, 60, 4155, 300}, "CboList", false);
  c.CboList->SetFont(kFixedPitch);
}

Panel* DockedPanel(platform::FrameWindow& w, const char* name, double height, Border border) {
  Panel* p = Put<Panel>(w, {0, 0, 0, height}, name);
  p->SetBackground(kPanelGrey);
  p->SetBorder(border);
  return p;
}

// The menus and their items, from the command rows.
void BuildMenus(platform::FrameWindow& w, WindowControls& c, const EditionLayout& e) {
  for (const MenuRow& m : CommandTable::Menus()) {
    Menu& menu = w.AddMenu(std::string(m.name), std::string(m.caption));
    for (const CommandRow& r : CommandTable::Rows()) {
      if (r.menu != m.name) continue;
      std::string caption(r.caption);
      if (r.countItem > 0) caption = e.patternCountItems[r.countItem - 1];
      if (r.countItem < 0) caption = e.paletteCountItems[-r.countItem - 1];
      MenuItem& item = r.id == kSeparator
                           ? menu.Add(MenuItem::Separator(std::string(r.item)))
                           : menu.Add(std::make_unique<MenuItem>(std::string(r.item), caption,
                                                                 std::string(r.key)));
      if (r.slot) r.slot(c) = &item;
    }
  }
  // Patterns and palettes come in order at start.
  c.mnuSlideFns[1]->SetChecked(true);
  c.mnuSlideSps[1]->SetChecked(true);
}

}  // namespace

std::unique_ptr<platform::FrameWindow> BuildMainWindow(WindowControls& c, const Edition& edition) {
  const EditionLayout& e = *edition.layout;
  auto window = std::make_unique<platform::FrameWindow>("MDIForm1");
  window->SetCaption("Tessora, ver. 07.04/2007, Мастерская узоров");
  c.MDIForm1 = window.get();

  // Docked top to bottom in the order added; tops, widths and the main area's height come
  // from the layout pass.
  c.PicTop = DockedPanel(*window, "PicTop", 390, Border::None);
  c.PicHeader = DockedPanel(*window, "PicHeader", 375, Border::Single);
  c.PicMain = DockedPanel(*window, "PicMain", 0, Border::None);
  c.PicBottom = DockedPanel(*window, "PicBottom", 375, Border::Single);

  BuildToolbar(*c.PicTop, c, e);

  // Its right end follows the painting column.
  c.LnProgress = Put<Line>(*c.PicHeader, {}, "LnProgress");
  c.LnProgress->SetPenWidth(5);
  c.LnProgress->SetEnds(0, 15, 15, 15);
  NameLabels(*c.PicHeader, "LblFns", 45, kPatternNameBack, e.nameLabels, c.LblFns);

  BuildMain(*c.PicMain, *c.PicHeader, c, e);

  NameLabels(*c.PicBottom, "LblSps", 30, kPaletteNameBack, e.nameLabels, c.LblSps);
  if (e.readOutLabel) {
    c.LblYY = Put<Label>(*c.PicBottom, e.readOut, "LblYY");
    c.LblYY->SetBorder(Border::Single);
    c.LblYY->SetAccessibleName("Отсчёт по сечению");
  }

  // Made last in their strips so that a hint lies over the labels it explains.
  c.LblMsg = HintLabel(*c.PicHeader, "LblMsg", 30);
  c.LblMsg1 = HintLabel(*c.PicHeader, "LblMsg1", 90);
  c.LblMsg2 = HintLabel(*c.PicBottom, "LblMsg2", 30);

  // A click on the picture reads it or draws its cross-section: the keyboard can do the
  // same there, and that is where the focus rests when the control holding it goes away.
  c.PicSurf->SetTabStop(true);
  window->focusHome = c.PicSurf;

  BuildMenus(*window, c, e);
  return window;
}

}  // namespace tess
