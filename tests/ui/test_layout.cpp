/*
 * Checks the main window that BuildMainWindow creates for three editions: control tree, geometry,
 * texts, colours, fonts, lines, toggle groups and menus. Each test has a window built first, which
 * also fills a WindowControls record with pointers into that window, and then reads one or the
 * other. Many expectations are tables of literal rows, looked up by control name through Find and
 * Get or reached through the record. The Tess0707Window tests pin one edition in detail, while
 * EditionWindow runs for all three and compares the record, as listed by Slots, with the names
 * CollectNames reads from the tree. Names link the two, so they must be unique within a window and
 * spelled for array members as Indexed spells them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ui/layout.h"

namespace tess {
namespace {

using platform::Align;
using platform::Border;
using platform::Control;
using platform::FrameWindow;
using platform::Label;
using platform::MenuItem;

// Gives the name of a control array member: ("LblFns", 3) becomes "LblFns(3)". The names set by
// the window builder must match this spelling exactly, since lookups and set comparisons here are
// plain string equality.
std::string Indexed(const char* name, int k) {
  return std::string(name) + "(" + std::to_string(k) + ")";
}

// Depth-first search that tests the root itself before its children, so the first match in tree
// order wins. A repeated name would hide the later control, which is why the edition test insists
// on unique names. The result points into the tree and is null when nothing matches.
const Control* Find(const Control& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (const Control* child : root.children()) {
    if (const Control* found = Find(*child, name)) return found;
  }
  return nullptr;
}

// Appends names in tree order, root included, and keeps repeats, so that a caller can detect
// duplicates by comparing the vector's size with that of a set made from it.
void CollectNames(const Control& root, std::vector<std::string>& names) {
  names.push_back(root.name());
  for (const Control* child : root.children()) CollectNames(*child, names);
}

// Every control and menu item pointer of the record, under the name it should carry.
struct Slot {
  // The expected name, written out here and not read from the control, so that a pointer stored in
  // the wrong field of the record is noticed.
  std::string name;
  // At most one of the two pointers is set. Both are null when the edition left that field of the
  // record empty.
  const Control* control;
  const MenuItem* item;
};

// Copies the pointers as they are at the time of the call, so it must run after BuildMainWindow.
// The list is kept by hand: a control missing here makes the edition test fail, because its name
// is in the tree but not among the slots, whereas a forgotten menu item goes unnoticed, as item
// names are only checked for repeats.
std::vector<Slot> Slots(const WindowControls& c) {
  std::vector<Slot> s;
  // A null pointer still gets a slot, since the edition test needs to see the gaps as well as the
  // filled fields.
  auto add = [&](std::string name, const Control* p) {
    s.push_back({std::move(name), p, nullptr});
  };
  auto item = [&](std::string name, const MenuItem* p) {
    s.push_back({std::move(name), nullptr, p});
  };
  // The window itself is listed too, because CollectNames starts with the root's name and the two
  // sets must be equal.
  add("MDIForm1", c.MDIForm1);
  // The element type is spelled out because the pointers have different control classes; each
  // converts to const Control* on the way in.
  for (auto [n, p] :
       std::initializer_list<std::pair<const char*, const Control*>>{{"PicTop", c.PicTop},
                                                                     {"PicHeader", c.PicHeader},
                                                                     {"PicMain", c.PicMain},
                                                                     {"PicBottom", c.PicBottom},
                                                                     {"Cmd3DFile", c.Cmd3DFile},
                                                                     {"GP3DNonStop", c.GP3DNonStop},
                                                                     {"GP3DFnsRnd", c.GP3DFnsRnd},
                                                                     {"GP3DSpsRnd", c.GP3DSpsRnd},
                                                                     {"Cmd3DClear", c.Cmd3DClear},
                                                                     {"GP3DAnalys", c.GP3DAnalys},
                                                                     {"Cmd3DVizir", c.Cmd3DVizir},
                                                                     {"Cmd3DSave", c.Cmd3DSave},
                                                                     {"Cmd3DFull", c.Cmd3DFull},
                                                                     {"LnProgress", c.LnProgress},
                                                                     {"LblMsg", c.LblMsg},
                                                                     {"LblMsg1", c.LblMsg1},
                                                                     {"PicSurf", c.PicSurf},
                                                                     {"LineH", c.LineH},
                                                                     {"LineV", c.LineV},
                                                                     {"LnVizirH", c.LnVizirH},
                                                                     {"LnVizirV", c.LnVizirV},
                                                                     {"PicFunct", c.PicFunct},
                                                                     {"LblFnLst", c.LblFnLst},
                                                                     {"CboFunction", c.CboFunction},
                                                                     {"PicMMS", c.PicMMS},
                                                                     {"PicM", c.PicM},
                                                                     {"LabelM", c.LabelM},
                                                                     {"CmdMMin", c.CmdMMin},
                                                                     {"LblM", c.LblM},
                                                                     {"CmdMMax", c.CmdMMax},
                                                                     {"PicMz", c.PicMz},
                                                                     {"LabelMz", c.LabelMz},
                                                                     {"CmdMzMin", c.CmdMzMin},
                                                                     {"LblMz", c.LblMz},
                                                                     {"CmdMzMax", c.CmdMzMax},
                                                                     {"PicUpDn", c.PicUpDn},
                                                                     {"CmdUp", c.CmdUp},
                                                                     {"LabelSdvig", c.LabelSdvig},
                                                                     {"CmdDn", c.CmdDn},
                                                                     {"LblUp", c.LblUp},
                                                                     {"LblZmax", c.LblZmax},
                                                                     {"LblZmin", c.LblZmin},
                                                                     {"LblSpectr", c.LblSpectr},
                                                                     {"CboSpectr", c.CboSpectr},
                                                                     {"PicGraph", c.PicGraph},
                                                                     {"LblFnGraph", c.LblFnGraph},
                                                                     {"LnVert", c.LnVert},
                                                                     {"Pic0F", c.Pic0F},
                                                                     {"PicColor", c.PicColor},
                                                                     {"CboList", c.CboList},
                                                                     {"LblMsg2", c.LblMsg2},
                                                                     {"LblYY", c.LblYY}}) {
    add(n, p);
  }
  // These arrays are used from index 1, so the number in the name equals the index and element 0
  // is not listed.
  for (int k = 1; k <= 4; ++k) {
    add(Indexed("GP3DFns", k), c.GP3DFns[k]);
    add(Indexed("GP3DSps", k), c.GP3DSps[k]);
  }
  // Runs to 9 for every edition. Where an edition has only four name labels, slots 5 to 9 stay
  // null and must appear in its absent set.
  for (int k = 1; k <= 9; ++k) {
    add(Indexed("LblFns", k), c.LblFns[k]);
    add(Indexed("LblSps", k), c.LblSps[k]);
  }
  // Unlike the toggles and name labels, these buttons count from 0, as do the palette cells below.
  for (int k = 0; k < 3; ++k) add(Indexed("CmdRange", k), c.CmdRange[k]);
  // Only the template at index 0 exists after building; the Lines test requires entries 1 to 16 to
  // be null.
  add("LnHorizonal(0)", c.LnHorizonal[0]);
  for (int k = 0; k < 16; ++k) {
    add(Indexed("PicSpectr", k), c.PicSpectr[k]);
    add(Indexed("CmdSpectr", k), c.CmdSpectr[k]);
  }
  // The separators of these two menus have no field in the record, so only the items that do are
  // listed.
  for (auto [n, p] : std::initializer_list<std::pair<const char*, const MenuItem*>>{
           {"mnuFileINI", c.mnuFileINI},
           {"mnuSaveINI", c.mnuSaveINI},
           {"mnuFileHlp", c.mnuFileHlp},
           {"mnuFileExit", c.mnuFileExit},
           {"mnuRejNS", c.mnuRejNS},
           {"mnuRejSC", c.mnuRejSC},
           {"mnuRejHlp", c.mnuRejHlp}}) {
    item(n, p);
  }
  // Separators take numbers as well, so the upper bounds here and below equal the full length of
  // each menu, for example nine entries under "Узоры" and six under "Опции".
  for (int k = 1; k <= 9; ++k) {
    item(Indexed("mnuSlideFns", k), c.mnuSlideFns[k]);
    item(Indexed("mnuSlideSps", k), c.mnuSlideSps[k]);
  }
  for (int k = 1; k <= 6; ++k) item(Indexed("mnuOption", k), c.mnuOption[k]);
  for (int k = 1; k <= 5; ++k) item(Indexed("mnuService", k), c.mnuService[k]);
  for (int k = 1; k <= 4; ++k) item(Indexed("mnuHelp", k), c.mnuHelp[k]);
  return s;
}

// Builds a fresh Tess0707 window for each test, as GoogleTest constructs a new fixture object
// every time, so nothing one test does to the window reaches another.
class Tess0707Window : public ::testing::Test {
 protected:
  // Throws instead of returning null, so callers can use the reference without a check. GoogleTest
  // by default reports the exception as a failure of the running test, and the remaining rows of a
  // table are then not visited.
  const Control& Get(const std::string& name) const {
    const Control* found = Find(*window, name);
    if (!found) throw std::runtime_error("no control " + name);
    return *found;
  }

  // Must stay declared before window: members are initialised in declaration order, and the
  // initialiser of window fills this record. In the opposite order the record's own initialisation
  // would come after it had been filled.
  WindowControls c;
  std::unique_ptr<FrameWindow> window = BuildMainWindow(c, kEditionTess0707);
};

// Pins parent, position, size and caption of selected controls right after building, before
// anything resizes the window.
TEST_F(Tess0707Window, PlacesAndCaptions) {
  struct Row {
    const char* name;
    const char* parent;
    // Relative to the parent, as CmdSpectr(9) at 0, 0 inside PicSpectr(9) shows. A zero is a real
    // expected value and not a wildcard, so a width of 0 must be found as 0.
    double left, top, width, height;
    const char* caption;
  };
  // Many numbers depend on each other, so change them together. In PicM the bottom row is 330 +
  // 540 + 330 = 1200 wide, exactly the width of LabelM above it, which puts LblM at 330 and
  // CmdMMax at 870. The CmdRange buttons step by 240, taking the first from 615 to 1095 for the
  // third.
  const Row rows[] = {
      {"PicTop", "MDIForm1", 0, 0, 0, 390, ""},
      {"PicHeader", "MDIForm1", 0, 0, 0, 375, ""},
      {"PicBottom", "MDIForm1", 0, 0, 0, 375, ""},
      {"Cmd3DFile", "PicTop", 120, 0, 375, 375, "File"},
      {"GP3DNonStop", "PicTop", 600, 0, 375, 375, ""},
      {"GP3DFns(3)", "PicTop", 2040, 0, 375, 375, ""},
      {"GP3DFnsRnd", "PicTop", 3000, 0, 375, 375, ""},
      {"GP3DSps(4)", "PicTop", 5040, 0, 375, 375, ""},
      {"GP3DSpsRnd", "PicTop", 5520, 0, 375, 375, ""},
      {"Cmd3DClear", "PicTop", 6240, 0, 375, 375, ""},
      {"GP3DAnalys", "PicTop", 7680, 0, 375, 375, ""},
      {"Cmd3DSave", "PicTop", 8640, 0, 375, 375, ""},
      {"Cmd3DFull", "PicTop", 9120, 0, 375, 375, "F9"},
      {"LblFns(1)", "PicHeader", 0, 45, 0, 270, ""},
      {"LblFns(9)", "PicHeader", 0, 45, 0, 270, ""},
      {"LblMsg", "PicHeader", 0, 30, 0, 255, "LblMsg"},
      {"LblMsg1", "PicHeader", 0, 90, 0, 255, "LblMsg1"},
      {"PicSurf", "PicMain", 0, 0, 0, 0, ""},
      {"PicFunct", "PicMain", 0, 0, 4290, 5520, ""},
      {"LblFnLst", "PicFunct", 60, 0, 4155, 255, "Листинг Узоров"},
      {"CboFunction", "PicFunct", 60, 240, 4155, 315, ""},
      {"PicMMS", "PicFunct", 60, 615, 3615, 780, ""},
      {"CmdRange(0)", "PicFunct", 3720, 615, 495, 255, "0"},
      {"CmdRange(2)", "PicFunct", 3720, 1095, 495, 255, "2"},
      {"LblSpectr", "PicFunct", 60, 1455, 4155, 255, "Листинг Палитр"},
      {"CboSpectr", "PicFunct", 60, 1695, 4155, 315, ""},
      {"PicGraph", "PicFunct", 60, 2055, 3600, 3390, ""},
      {"Pic0F", "PicFunct", 3660, 2055, 555, 3390, ""},
      {"PicM", "PicMMS", 0, 0, 1275, 780, ""},
      {"LabelM", "PicM", 0, 0, 1200, 450, "      Масштаб        по X и Y"},
      {"CmdMMin", "PicM", 0, 450, 330, 300, "<-"},
      {"LblM", "PicM", 330, 450, 540, 300, ""},
      {"CmdMMax", "PicM", 870, 450, 330, 300, " +>"},
      {"PicMz", "PicMMS", 1320, 0, 1275, 780, ""},
      {"LabelMz", "PicMz", 0, 0, 1200, 450, "     Масштаб      по Z"},
      {"CmdMzMin", "PicMz", 0, 450, 330, 300, "<-"},
      {"LblMz", "PicMz", 330, 450, 540, 300, ""},
      {"CmdMzMax", "PicMz", 870, 450, 330, 300, " +>"},
      {"PicUpDn", "PicMMS", 2610, 0, 960, 750, ""},
      {"CmdUp", "PicUpDn", 0, 0, 375, 255, "/\\"},
      {"LabelSdvig", "PicUpDn", 0, 240, 495, 255, "Сдвиг"},
      {"CmdDn", "PicUpDn", 0, 480, 375, 255, "\\/"},
      {"LblUp", "PicUpDn", 480, 255, 435, 195, ""},
      {"LblZmax", "PicUpDn", 660, 0, 0, 195, ""},
      {"LblZmin", "PicUpDn", 660, 495, 0, 195, ""},
      {"PicSpectr(0)", "Pic0F", 0, 0, 465, 210, ""},
      {"PicSpectr(3)", "Pic0F", 0, 630, 460, 210, ""},
      {"PicSpectr(15)", "Pic0F", 0, 3150, 465, 210, ""},
      {"CmdSpectr(9)", "PicSpectr(9)", 0, 0, 210, 210, "9"},
      {"CmdSpectr(10)", "PicSpectr(10)", 0, 0, 210, 210, "A"},
      {"CmdSpectr(15)", "PicSpectr(15)", 0, 0, 210, 210, "F"},
      {"PicColor", "PicMain", 0, 0, 4290, 1800, ""},
      {"CboList", "PicColor", 60, 60, 4155, 300, ""},
      {"LblSps(1)", "PicBottom", 0, 30, 0, 270, ""},
      {"LblSps(9)", "PicBottom", 0, 30, 0, 270, ""},
      {"LblMsg2", "PicBottom", 0, 30, 0, 255, "LblMsg2"},
  };
  for (const Row& r : rows) {
    // Adds the row's name to every failure message inside the loop, which would otherwise show
    // only the two values.
    SCOPED_TRACE(r.name);
    const Control& ctl = Get(r.name);
    // Stops the test when there is no parent, because the next line dereferences it.
    ASSERT_NE(ctl.parent(), nullptr);
    EXPECT_EQ(ctl.parent()->name(), r.parent);
    // Exact comparison of doubles works here because the expected values are whole numbers, which
    // a double holds without rounding.
    EXPECT_EQ(ctl.left(), r.left);
    EXPECT_EQ(ctl.top(), r.top);
    EXPECT_EQ(ctl.width(), r.width);
    EXPECT_EQ(ctl.height(), r.height);
    EXPECT_EQ(ctl.caption(), r.caption);
  }
  // Only the beginning of the title is fixed. The size check after it demands that some text
  // follows the comma, without saying which.
  EXPECT_TRUE(window->caption().starts_with("Tessora, ver. 07.04/2007,"));
  EXPECT_GT(window->caption().size(), std::string("Tessora, ver. 07.04/2007,").size());
}

// Pins colours, font, border, alignment and initial visibility. Where a control array has hidden
// members, the table takes a shown and a hidden one, such as LblFns(1) and LblFns(2).
TEST_F(Tess0707Window, Appearance) {
  struct Row {
    const char* name;
    Colour fore, back;
    // Must equal the family name exactly, including the "Cyr" ending some of the fonts carry.
    const char* font;
    double points;
    Border border;
    Align align;
    // The state right after building. A control hidden here still exists in the tree and can be
    // found by name.
    bool visible;
  };
  const Colour black = RGB(0, 0, 0), white = RGB(255, 255, 255), grey = RGB(192, 192, 192),
               dark = RGB(128, 128, 128), yellow = RGB(255, 255, 0);
  const Border none = Border::None, single = Border::Single;
  const Align left = Align::Left, centre = Align::Center;
  const char* sans = "MS Sans Serif";
  const Row rows[] = {
      {"PicTop", black, grey, sans, 8.25, none, left, true},
      {"PicHeader", black, grey, sans, 8.25, single, left, true},
      {"PicMain", black, grey, sans, 8.25, none, left, true},
      {"PicBottom", black, grey, sans, 8.25, single, left, true},
      {"Cmd3DFile", black, grey, "Arial", 8.25, none, left, true},
      {"Cmd3DVizir", black, grey, sans, 8.25, none, left, false},
      {"Cmd3DSave", black, grey, sans, 8.25, none, left, false},
      {"Cmd3DFull", black, grey, sans, 8.25, none, left, true},
      {"LblFns(1)", black, RGB(255, 255, 224), "Arial Cyr", 7.5, single, centre, true},
      {"LblFns(2)", black, RGB(255, 255, 224), "Arial Cyr", 7.5, single, centre, false},
      {"LblMsg", black, yellow, sans, 8.25, single, left, false},
      {"LblMsg1", black, yellow, sans, 8.25, single, left, false},
      {"PicSurf", black, RGB(0, 128, 0), sans, 8.25, none, left, true},
      {"PicFunct", black, grey, sans, 8.25, single, left, true},
      {"LblFnLst", white, dark, sans, 8.25, none, centre, true},
      {"CboFunction", black, white, sans, 8.25, none, left, true},
      {"CmdRange(1)", black, grey, "Arial", 8.25, none, left, true},
      {"LblSpectr", yellow, dark, sans, 8.25, none, centre, true},
      {"CboSpectr", black, white, sans, 8.25, none, left, true},
      {"LabelM", white, dark, "Arial Cyr", 7.5, none, centre, true},
      {"LblM", black, grey, sans, 9.75, single, centre, true},
      {"LabelMz", white, dark, "Arial Cyr", 7.5, none, centre, true},
      {"LblMz", black, grey, sans, 9.75, single, centre, true},
      {"PicUpDn", black, dark, sans, 8.25, none, left, true},
      {"LabelSdvig", white, dark, "Arial Cyr", 7.5, none, left, true},
      {"LblUp", black, grey, sans, 8.25, none, centre, true},
      {"LblZmax", black, white, "Arial Cyr", 7.5, none, left, true},
      {"LblZmin", black, white, "Arial Cyr", 7.5, none, left, true},
      {"PicGraph", RGB(0, 0, 255), RGB(224, 224, 224), sans, 8.25, none, left, true},
      {"LblFnGraph", black, RGB(224, 224, 224), sans, 8.25, none, left, false},
      {"PicColor", black, grey, sans, 8.25, single, left, true},
      {"CboList", black, white, "Courier New Cyr", 7.5, none, left, true},
      {"LblSps(1)", black, RGB(192, 255, 192), "Arial Cyr", 7.5, single, centre, true},
      {"LblSps(9)", black, RGB(192, 255, 192), "Arial Cyr", 7.5, single, centre, false},
      {"LblMsg2", black, yellow, sans, 8.25, single, left, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Control& ctl = Get(r.name);
    EXPECT_EQ(ctl.foreground(), r.fore);
    EXPECT_EQ(ctl.background(), r.back);
    EXPECT_EQ(ctl.font().family, r.font);
    EXPECT_EQ(ctl.font().points, r.points);
    // No row has a field for weight: none of the listed controls may be bold.
    EXPECT_FALSE(ctl.font().bold);
    EXPECT_EQ(ctl.border(), r.border);
    EXPECT_EQ(ctl.align(), r.align);
    EXPECT_EQ(ctl.visible(), r.visible);
  }
  // Self-sizing labels take their text's width; the two scale titles wrap at their blanks.
  for (const Label* l : {c.LblMsg, c.LblMsg1, c.LblMsg2, c.LblZmax, c.LblZmin}) {
    EXPECT_TRUE(l->autoSize()) << l->name();
  }
  // The name labels also start with width 0, but theirs is not taken from the text.
  EXPECT_FALSE(c.LblFns[1]->autoSize());
  EXPECT_TRUE(c.LabelM->wordWrap());
  EXPECT_TRUE(c.LabelMz->wordWrap());
  // Hints lie over the name labels they explain.
  EXPECT_EQ(c.PicHeader->children().back(), c.LblMsg1);
  // The check demands the very last child, so a control added to PicHeader or PicBottom after its
  // hint breaks it.
  EXPECT_EQ(c.PicBottom->children().back(), c.LblMsg2);
  // The two listing boxes have a text field while CboList has none; the placement and colour
  // tables cannot tell them apart in this respect.
  EXPECT_TRUE(c.CboFunction->hasTextField());
  EXPECT_TRUE(c.CboSpectr->hasTextField());
  EXPECT_FALSE(c.CboList->hasTextField());
}

// Checks the picture names of the toolbar and which toggles belong to the same group.
TEST_F(Tess0707Window, ToolbarPicturesAndGroups) {
  struct Row {
    const platform::Toggle* toggle;
    const char* up;
    const char* down;
  };
  // The number on a count button is not its index: here index 3 shows 4 and index 4 shows 8, while
  // the other two editions expect 3 and 4 at those places.
  const Row rows[] = {
      {c.GP3DNonStop, "stop-card", "non-stop"},
      {c.GP3DFns[1], "count-up:У-1", "count-down:У-1"},
      {c.GP3DFns[4], "count-up:У-8", "count-down:У-8"},
      {c.GP3DFnsRnd, "order-patterns-up", "die"},
      {c.GP3DSps[3], "count-up:П-4", "count-down:П-4"},
      {c.GP3DSpsRnd, "order-palettes-up", "die"},
      {c.GP3DAnalys, "demo", "database"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.toggle->pictureUp(), r.up) << r.toggle->name();
    EXPECT_EQ(r.toggle->pictureDown(), r.down) << r.toggle->name();
  }
  EXPECT_EQ(c.Cmd3DClear->picture(), "screen");
  EXPECT_EQ(c.Cmd3DVizir->picture(), "crossed-lines");
  EXPECT_EQ(c.Cmd3DSave->picture(), "diskette");

  // Pattern and palette counts share one group. Vector equality also fixes the order, patterns
  // first and then palettes, each by rising index.
  const std::vector<platform::Toggle*> counts = {c.GP3DFns[1], c.GP3DFns[2], c.GP3DFns[3],
                                                 c.GP3DFns[4], c.GP3DSps[1], c.GP3DSps[2],
                                                 c.GP3DSps[3], c.GP3DSps[4]};
  EXPECT_EQ(c.countGroup.members(), counts);
  // Each of the other four toggles is the sole member of its own group, so it is never grouped
  // with the counts.
  EXPECT_EQ(c.nonStopGroup.members(), std::vector<platform::Toggle*>{c.GP3DNonStop});
  EXPECT_EQ(c.fnsRndGroup.members(), std::vector<platform::Toggle*>{c.GP3DFnsRnd});
  EXPECT_EQ(c.spsRndGroup.members(), std::vector<platform::Toggle*>{c.GP3DSpsRnd});
  EXPECT_EQ(c.analysGroup.members(), std::vector<platform::Toggle*>{c.GP3DAnalys});
}

// Pins end points, pen, colour, parent and visibility of the line controls. LnProgress starts
// visible with a length of 15, the others checked here start hidden.
TEST_F(Tess0707Window, Lines) {
  EXPECT_EQ(c.LnProgress->penWidth(), 5);
  EXPECT_EQ(c.LnProgress->x1(), 0);
  EXPECT_EQ(c.LnProgress->y1(), 15);
  EXPECT_EQ(c.LnProgress->x2(), 15);
  EXPECT_EQ(c.LnProgress->y2(), 15);
  EXPECT_TRUE(c.LnProgress->visible());

  // Only the first element names its type. The loop deduces the list from it, and the other braces
  // are converted to the same pair of line pointer and colour.
  for (auto [line, colour] : {std::pair{c.LineH, RGB(0, 0, 255)},
                              {c.LineV, RGB(0, 0, 255)},
                              {c.LnVizirH, RGB(96, 96, 96)},
                              {c.LnVizirV, RGB(96, 96, 96)}}) {
    EXPECT_EQ(line->parent(), c.PicSurf) << line->name();
    EXPECT_EQ(line->foreground(), colour) << line->name();
    EXPECT_FALSE(line->visible()) << line->name();
  }

  // The level-line template lies across the whole graph at the top, in grey.
  const platform::Line& level = *c.LnHorizonal[0];
  EXPECT_EQ(level.parent(), c.PicGraph);
  EXPECT_EQ(level.x1(), 0);
  // Compared with the live width of the graph, 3600 in this edition, so the line must follow if
  // the graph is resized in the layout.
  EXPECT_EQ(level.x2(), c.PicGraph->width());
  EXPECT_EQ(level.y1(), 0);
  EXPECT_EQ(level.y2(), 0);
  EXPECT_EQ(level.foreground(), RGB(128, 128, 128));
  EXPECT_FALSE(level.visible());
  EXPECT_EQ(c.LnVert->parent(), c.PicGraph);
  EXPECT_FALSE(c.LnVert->visible());
  // The array needs at least 17 entries for this loop. The entries above 0 are still empty once
  // the window is built.
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(c.LnHorizonal[k], nullptr);
}

// Checks that the cells stack without gaps and that their strip adjoins the graph. Cell widths are
// left out, as the placement table expects 460 for cell 3 and 465 for cells 0 and 15.
TEST_F(Tess0707Window, PaletteCellsTouchInOneColumn) {
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(c.PicSpectr[k]->parent(), c.Pic0F);
    // Each top is the sum of the heights above it: cell 3 starts at 3 * 210 = 630, and cell 15 at
    // 3150 ends at 3360, within the strip's height of 3390.
    EXPECT_EQ(c.PicSpectr[k]->top(), 210.0 * k);
    EXPECT_EQ(c.PicSpectr[k]->height(), 210);
    // The caption is one hexadecimal digit picked by index, so cell 10 must read "A".
    EXPECT_EQ(c.CmdSpectr[k]->caption(), std::string(1, "0123456789ABCDEF"[k]));
  }
  // With the placement table's numbers this is 60 + 3600 = 3660, so the strip begins exactly where
  // the graph ends.
  EXPECT_EQ(c.Pic0F->left(), c.PicGraph->left() + c.PicGraph->width());
  EXPECT_EQ(c.Pic0F->top(), c.PicGraph->top());
  EXPECT_EQ(c.Pic0F->height(), c.PicGraph->height());
}

// A menu written out as text: a separator as "-", a shortcut after a tab.
std::vector<std::string> Items(const platform::Menu& m) {
  std::vector<std::string> out;
  for (const auto& item : m.items) {
    // A separator's own caption is ignored, so it reads "-" whatever text it holds.
    std::string s = item->separator() ? "-" : item->caption();
    // Appended only when set, so an expected row without a tab also asserts that the item has no
    // shortcut.
    if (!item->shortcut().empty()) s += "\t" + item->shortcut();
    out.push_back(s);
  }
  return out;
}

// Compares every menu, entry by entry and in order, as the text Items produces. An added, moved or
// renamed entry, or a changed shortcut, therefore needs a change in the table.
TEST_F(Tess0707Window, MenuBar) {
  struct Row {
    const char* name;
    const char* caption;
    std::vector<std::string> items;
  };
  const Row rows[] = {
      {"mnuFile",
       "Файл",
       {"Открыть INI-файл", "Записать INI-файл", "-", "Главная Справка", "-",
        "Выход из программы\tF12"}},
      {"mnuRej", "Режим", {"Слайд NonStop", "Слайд StopCadr", "-", "Справка"}},
      {"mnuSlideF",
       "Узоры",
       {"Последовательный выбор Узоров", "Случайный выбор Узоров", "-",
        "Один Узор на весь экран\tF5", "Два Узора на экран", "Четыре Узора на экран",
        "Восемь Узоров на экран", "-", "Справка"}},
      {"mnuSlideS",
       "Палитры",
       {"Последовательный вывод Палитр", "Случайный вывод Палитр", "-", "Одна Палитра на Узор\tF8",
        "Две Палитры на Узор", "Четыре Палитры на Узор", "Восемь Палитр на Узор", "-", "Справка"}},
      {"mnuOpt",
       "Опции",
       {"Работа с БД Узоров и Палитр", "Запись Изменений в БД", "-", "Включить подсказки", "-",
        "Справка"}},
      {"mnuServ",
       "Сервис",
       {"Очистка экрана", "Активная панель", "Убрать названия узоров и палитр\tF9", "-",
        "Справка"}},
      {"mnuWork",
       "Мастерская",
       {"Сохранить картинку…\tCtrl+S", "Открыть рецепт картинки…\tCtrl+O",
        "Копировать картинку\tCtrl+C", "-", "Экспорт палитры…\tCtrl+Shift+I",
        "Импорт палитры…\tCtrl+I", "Палитра из картинки…\tCtrl+P",
        "Файлы для печати…\tCtrl+Shift+P", "Колориты…\tCtrl+Shift+K", "-",
        "Сочинить узор…\tCtrl+N", "Значения узора…\tCtrl+E", "Варианты…\tCtrl+M",
        "Показ на весь экран\tF11", "Настройка показа…", "-",
        "Рисовать каждую точку экрана", "-", "Справка"}},
      {"mnuH", "О...", {"О программе", "Об авторах", "-", "Помощь"}},
  };
  // Stops the test on a differing count, because the loop indexes both lists by the same position.
  ASSERT_EQ(window->menus.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(window->menus[i]->name, rows[i].name);
    EXPECT_EQ(window->menus[i]->caption, rows[i].caption);
    EXPECT_EQ(Items(*window->menus[i]), rows[i].items);
  }

  // The numbered items keep their numbers, separators included.
  EXPECT_EQ(c.mnuSlideFns[4], window->menus[2]->items[3].get());
  // Numbers start at 1 while positions start at 0, so number k sits at position k - 1. Under
  // "Узоры" the third entry is the separator after the two order items, which makes the first
  // count item number 4.
  EXPECT_TRUE(c.mnuSlideFns[3]->separator());
  EXPECT_TRUE(c.mnuSlideSps[8]->separator());
  EXPECT_TRUE(c.mnuOption[5]->separator());
  EXPECT_EQ(c.mnuService[3]->shortcut(), "F9");
  EXPECT_EQ(c.mnuFileExit->shortcut(), "F12");

  // Only the two "in order" items carry a check mark at start.
  std::vector<std::string> checked;
  // Walks menus and items in display order, so the expected list has the pattern item before the
  // palette item.
  for (const auto& m : window->menus) {
    for (const auto& item : m->items) {
      if (item->checked()) checked.push_back(item->name());
    }
  }
  EXPECT_EQ(checked, (std::vector<std::string>{"mnuSlideFns(1)", "mnuSlideSps(1)"}));
}

// The edition differences, and that every control the edition has is filled under its own
// name, with nothing else in the tree.
struct EditionCase {
  // Points at one of the shared edition constants; the case does not own it.
  const Edition* edition;
  // The highest index of LblFns and LblSps that is filled: 9 or 4.
  int nameLabels;
  // The part after "count-up:" in the raised picture of GP3DFns[4].
  const char* fnsFace4;
  // The part after "count-down:" in the pressed picture of GP3DSps[3].
  const char* spsFace3;
  // Caption of mnuSlideFns(6). Counts start at item 4, so item 6 belongs to the third count button
  // and item 7 to the fourth.
  const char* slideFns6;
  const char* slideSps7;
  // Names from Slots whose pointers must be null in this edition. Any name not listed must be
  // filled.
  std::set<std::string> absent;
};

// Test listings name the edition, not the record's bytes.
void PrintTo(const EditionCase& c, std::ostream* os) { *os << c.edition->name; }

// Adds the ten names LblFns(5) to LblFns(9) and LblSps(5) to LblSps(9) to a copy of the given set,
// for editions with four name labels. An empty set gives just those ten.
std::set<std::string> WithShortRows(std::set<std::string> s) {
  for (int k = 5; k <= 9; ++k) {
    s.insert(Indexed("LblFns", k));
    s.insert(Indexed("LblSps", k));
  }
  return s;
}

// Holds no window, unlike Tess0707Window: the edition arrives as the test parameter, so the test
// body builds the window itself.
class EditionWindow : public ::testing::TestWithParam<EditionCase> {};

// Compares the record, the control tree and the menus of one edition with each other and with its
// EditionCase.
TEST_P(EditionWindow, ControlsCountsAndTexts) {
  const EditionCase& e = GetParam();
  WindowControls c;
  const auto window = BuildMainWindow(c, *e.edition);

  std::set<std::string> pointed;
  for (const Slot& s : Slots(c)) {
    SCOPED_TRACE(s.name);
    const bool filled = s.control || s.item;
    // Works in both directions: a missing control fails, and so does one that is filled although
    // the edition should lack it, such as LblYY in Tess0707.
    EXPECT_EQ(filled, !e.absent.contains(s.name));
    if (s.control) {
      EXPECT_EQ(s.control->name(), s.name);
      // Only controls are collected, because menu items are not part of the tree that CollectNames
      // walks.
      pointed.insert(s.name);
    }
    if (s.item) {
      EXPECT_EQ(s.item->name(), s.name);
    }
  }
  std::vector<std::string> names;
  CollectNames(*window, names);
  const std::set<std::string> inTree(names.begin(), names.end());
  // A set drops repeats, so equal sizes mean that every name in the tree occurs once.
  EXPECT_EQ(inTree.size(), names.size()) << "names repeat";
  // Fails for a control in the tree that no slot points to, and equally for a pointer whose
  // control is not in the tree.
  EXPECT_EQ(inTree, pointed);
  std::set<std::string> itemNames;
  size_t items = 0;
  for (const auto& m : window->menus) {
    for (const auto& item : m->items) {
      // Separators and the workshop's items are counted too, so they also need names of their own.
      itemNames.insert(item->name());
      ++items;
    }
  }
  EXPECT_EQ(itemNames.size(), items) << "menu item names repeat";

  // Reads the last label the edition should have, which catches a row that ends too early.
  EXPECT_EQ(c.LblFns[e.nameLabels]->name(), Indexed("LblFns", e.nameLabels));
  EXPECT_EQ(c.LblSps[e.nameLabels]->name(), Indexed("LblSps", e.nameLabels));
  EXPECT_EQ(c.GP3DFns[4]->pictureUp(), std::string("count-up:") + e.fnsFace4);
  EXPECT_EQ(c.GP3DSps[3]->pictureDown(), std::string("count-down:") + e.spsFace3);
  EXPECT_EQ(c.mnuSlideFns[6]->caption(), e.slideFns6);
  EXPECT_EQ(c.mnuSlideSps[7]->caption(), e.slideSps7);
  // Item 4 is the single pattern in every edition; the editions differ only from the later counts
  // on.
  EXPECT_EQ(c.mnuSlideFns[4]->caption(), "Один Узор на весь экран");
  // The workshop's commands are every edition's.
  const auto work = std::find_if(window->menus.begin(), window->menus.end(),
                                 [](const auto& m) { return m->name == "mnuWork"; });
  // The search result is dereferenced next, so the test has to stop when the menu is missing.
  ASSERT_NE(work, window->menus.end());
  const std::vector<std::string> workItems = Items(**work);
  for (const char* item : {"Файлы для печати…\tCtrl+Shift+P", "Колориты…\tCtrl+Shift+K"}) {
    // Looks for caption and shortcut together but leaves the position open; the exact order is
    // pinned for Tess0707 by the MenuBar test.
    EXPECT_NE(std::find(workItems.begin(), workItems.end(), item), workItems.end()) << item;
  }
}

// One case per edition. The edition's name becomes the end of the test name, so GoogleTest
// requires it to be unique and made of letters, digits and underscores. Both four-label editions
// expect "Три" at item 6 where Tess0707 has "Четыре", because their counts run 1, 2, 3, 4 and not
// 1, 2, 4, 8.
INSTANTIATE_TEST_SUITE_P(
    AllEditions, EditionWindow,
    ::testing::Values(EditionCase{&kEditionTess0707,
                                  9,
                                  "У-8",
                                  "П-4",
                                  "Четыре Узора на экран",
                                  "Восемь Палитр на Узор",
                                  {"LblYY"}},
                      EditionCase{&kEditionTess0705, 4, "У-4", "П-3", "Три Узора на экран",
                                  "Четыре Палитры на Узор", WithShortRows({})},
                      EditionCase{&kEditionTessora, 4, "У-4", "П-3", "Три Узора на экран",
                                  "Четыре Палитры на Узор",
                                  WithShortRows({"LblYY", "LineV", "LnVizirV", "LnVert"})}),
    [](const auto& p) { return std::string(p.param.edition->name); });

// Covers what sets this edition apart: LblYY is filled here and in neither of the others, and
// LblFnGraph starts visible where the others hide it. PicFunct keeps the width it has in Tess0707.
TEST(EditionDifferences, Tess0705ReadOutAndGraphLabel) {
  WindowControls c;
  // The window is kept in a local for the whole test because the pointers in c lead into it.
  const auto window = BuildMainWindow(c, kEditionTess0705);
  EXPECT_EQ(c.LblYY->parent(), c.PicBottom);
  EXPECT_EQ(c.LblYY->left(), 7680);
  EXPECT_EQ(c.LblYY->width(), 4200);
  EXPECT_EQ(c.LblYY->height(), 270);
  EXPECT_EQ(c.LblYY->border(), Border::Single);
  EXPECT_TRUE(c.LblFnGraph->visible());
  EXPECT_EQ(c.PicFunct->width(), 4290);
}

// Pins the different arrangement of this edition's panel: the graph comes first and the scale
// controls below it, the reverse of Tess0707, and the panel is 30 narrower.
TEST(EditionDifferences, TessoraRightPanel) {
  WindowControls c;
  const auto window = BuildMainWindow(c, kEditionTessora);
  EXPECT_EQ(c.PicFunct->width(), 4260);
  EXPECT_EQ(c.PicFunct->height(), 5310);
  EXPECT_EQ(c.PicColor->width(), 4260);
  // The list title sits in the header here and not in PicFunct, which lets CboFunction start at 0,
  // 0 instead of 60, 240.
  EXPECT_EQ(c.LblFnLst->parent(), c.PicHeader);
  EXPECT_EQ(c.LblFnLst->caption(), "Листинг Узоров");
  EXPECT_EQ(c.CboFunction->left(), 0);
  EXPECT_EQ(c.CboFunction->top(), 0);
  struct Row {
    const Control* control;
    double top;
  };
  // Whole groups move while their inner spacing stays: the range buttons run from 3840 to 4320,
  // the same 480 as 615 to 1095 in Tess0707, and CboSpectr is again 240 below LblSpectr.
  for (const Row& r : {Row{c.PicGraph, 360},
                       {c.Pic0F, 360},
                       {c.PicMMS, 3840},
                       {c.CmdRange[0], 3840},
                       {c.CmdRange[2], 4320},
                       {c.LblSpectr, 4680},
                       {c.CboSpectr, 4920}}) {
    EXPECT_EQ(r.control->top(), r.top) << r.control->name();
    EXPECT_EQ(r.control->parent(), c.PicFunct) << r.control->name();
  }
  EXPECT_FALSE(c.LblFnGraph->visible());
  // Read straight from the edition's layout data, so these two checks do not depend on the window
  // built above.
  EXPECT_EQ(kEditionTessora.layout->listingGap, 120);
  EXPECT_EQ(kEditionTess0707.layout->listingGap, 60);
}

}  // namespace
}  // namespace tess
