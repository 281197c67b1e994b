// The main window's behaviour through the scripted services: slide runs started, stopped,
// resumed and replaced from inside the painting, the labels and the log, the modes, the
// selection and scale commands, the graph and the strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "render/colour.h"
#include "ui/stage/graph.h"
#include "ui/stage/strip.h"
#include "store/ini.h"
#include "tests/support/fake_services.h"
#include "tests/ui/window_fixture.h"
#include "ui/main_window.h"

namespace tess {
namespace {

using platform::Answer;
using platform::MouseButton;
using testing::FakeServices;

TEST(Window, StartUpShowsTheCurrentPatternAndPalette) {
  Window win;
  EXPECT_EQ(win.c().CboFunction->selected(), 1);
  EXPECT_EQ(win.c().CboSpectr->selected(), 1);
  EXPECT_EQ(win.c().LblM->caption(), "3.0");
  EXPECT_EQ(win.c().LblMz->caption(), "4.0");
  EXPECT_EQ(win.c().LblUp->caption(), "2");
  EXPECT_EQ(win.c().LblFns[1]->caption(), "Узор номер 1");
  EXPECT_EQ(win.c().LblSps[1]->caption(), "Палитра 1");
  EXPECT_EQ(win.c().PicSpectr[5]->background(), RGB(50, 50, 7));
  EXPECT_FALSE(win->InxLoading);
  EXPECT_EQ(win.s().run.InxStop, kTrue);
  EXPECT_TRUE(win.c().mnuRejSC->checked());
  EXPECT_EQ(win.s().g.XmaxS, 900);
  EXPECT_EQ(win.s().g.YmaxS, 300);
}

TEST(Window, AFileThatCannotBeReadIsReportedAndNoEndsTheStart) {
  FakeServices sys;
  MainWindow w(kEditionTess0707, sys, "/nonexistent/TESS0707.ini");
  sys.answers = {Answer::Ok, Answer::No};
  EXPECT_FALSE(w.Start());
  ASSERT_EQ(sys.boxes.size(), 2u);
  EXPECT_NE(sys.boxes[0].text.find("TESS0707.ini"), std::string::npos);
}

// A folder in the settings file's place is never replaced, so the offer of the built-in
// database does not promise to replace it on a second Yes, and the save then refuses it
// without asking whether to replace it.
TEST(Window, AFolderInTheFilesPlaceIsNotPromisedToBeReplaced) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("tess-folder-" + std::to_string(getpid()) + ".ini");
  std::filesystem::create_directory(folder);
  FakeServices sys;
  testing::WindowUnderTest w(kEditionTess0707, sys, folder.string());
  sys.answers = {Answer::Ok, Answer::Yes};
  EXPECT_TRUE(w.Start());
  ASSERT_EQ(sys.boxes.size(), 2u);
  EXPECT_EQ(sys.boxes[1].text.find("согласитесь"), std::string::npos) << sys.boxes[1].text;
  EXPECT_NE(sys.boxes[1].text.find("не является обычным файлом"), std::string::npos);
  sys.boxes.clear();
  sys.answers = {Answer::Yes, Answer::Ok};
  w.commands.Run(Command::SaveChanges);
  ASSERT_EQ(sys.boxes.size(), 2u);  // the save's own question, then the refusal
  EXPECT_NE(sys.boxes[1].text.find("находится папка"), std::string::npos) << sys.boxes[1].text;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::filesystem::remove(folder);
}

TEST(Window, DevicePixelsPaintEveryPixelOfAScaledScreenAndTheLabelsStayInTwips) {
  Window win;
  platform::Picture& surf = *win.c().PicSurf;
  surf.SetScreenRatio(2);  // as the toolkit tells it on a screen scaled twice
  const int width = surf.pixelWidth(), height = surf.pixelHeight();
  const int16_t XmaxS = win.s().g.XmaxS;
  const double label = win.c().LblFns[1]->width();
  EXPECT_EQ(surf.density(), 1);  // until asked for, one point to a pixel of the layout

  win->commands.Run(Command::DevicePixels);
  EXPECT_TRUE(win.c().mnuWorkDevicePixels->checked());
  EXPECT_EQ(surf.pixelWidth(), 2 * width);
  EXPECT_EQ(surf.pixelHeight(), 2 * height);
  EXPECT_EQ(win.s().g.XmaxS, 2 * XmaxS);
  EXPECT_EQ(win.c().LblFns[1]->width(), label);
  // A one-cell frame sets every pixel of the image: none keeps the background.
  win.c().GP3DFns[1]->Click();
  const uint32_t background = platform::Picture::ToDisplay(surf.background());
  EXPECT_EQ(std::count(surf.pixels().begin(), surf.pixels().end(), background), 0);
  EXPECT_EQ(win.c().LnProgress->x2(), 2.0 * XmaxS + 15.0 / 2);  // the right edge, in twips

  win->commands.Run(Command::DevicePixels);
  EXPECT_FALSE(win.c().mnuWorkDevicePixels->checked());
  EXPECT_EQ(surf.pixelWidth(), width);
  EXPECT_EQ(win.s().g.XmaxS, XmaxS);
}

TEST(Window, StopCardOneCellPaintsOneFrameAndRepeatsTheSamePattern) {
  Window win;
  const int beeps = win.sys.beeps;
  win.c().GP3DFns[1]->Click();
  EXPECT_GE(win.sys.doEventsCalls, win.Points());
  EXPECT_EQ(win.sys.beeps, beeps + 2);  // the graph's beep and the end of the frame
  EXPECT_TRUE(win.c().GP3DFns[1]->down());
  EXPECT_EQ(win.s().run.InxStop, kTrue);
  EXPECT_EQ(win.s().run.ii, -win.s().g.XmaxS);  // rewound
  EXPECT_EQ(win->db.settings.InxFn, 1);     // a one-cell Stop-Card frame does not advance
  const auto first = win.c().PicSurf->pixels();
  const long calls = win.sys.doEventsCalls;
  win.c().GP3DFns[1]->Click();  // releases the button, paints nothing
  EXPECT_FALSE(win.c().GP3DFns[1]->down());
  EXPECT_EQ(win.sys.doEventsCalls, calls);
  win.c().PicSurf->Clear();
  win.c().GP3DFns[1]->Click();  // the same pattern again
  EXPECT_EQ(win.c().PicSurf->pixels(), first);
  EXPECT_EQ(win.c().CboList->items().size(), 2u);
}

TEST(Window, StoppingInAColumnAndResumingRepaintsThatColumn) {
  Window win;
  auto& w = *win;
  // Stop in the middle of the third column: 2 columns of 41 points and 10 more.
  win.sys.After(2 * 41 + 10, [&] { win.c().GP3DFns[1]->Click(); });
  win.c().GP3DFns[1]->Click();
  EXPECT_FALSE(win.c().GP3DFns[1]->down());
  EXPECT_EQ(win.s().run.ii, -900 + 2 * 15);
  EXPECT_EQ(win.c().LnProgress->x2(), 30);  // two columns done
  // The next press goes on from that column, and the progress line is not reset.
  const long before = win.sys.doEventsCalls;
  win.c().GP3DFns[1]->Click();
  // One more for the graph of the cell preparation.
  EXPECT_EQ(win.sys.doEventsCalls - before, win.Points() - 2 * 41 + 1);
  EXPECT_EQ(w.stage.run.ii, -900);
  EXPECT_EQ(win.c().CboList->items().size(), 2u);  // the cell was prepared again
}

// The picture grows in the events processed after a point in the middle of a column: its
// pixels are stored anew, rows of another length, and the sweep goes on with the geometry
// it has. The rest of the column lands where it belongs, and the row that was below the
// picture is painted from then on.
TEST(Window, APictureThatGrowsInTheMiddleOfAColumnGetsTheRestOfItInItsPlace) {
  Window win;
  win.c().CboFunction->Select(0);  // a constant: every point has the same colour
  platform::Picture& surf = *win.c().PicSurf;
  ASSERT_EQ(surf.pixelWidth(), 120);
  ASSERT_EQ(surf.pixelHeight(), 40);
  win.sys.After(2 * 41 + 10, [&] { surf.Move(surf.left(), surf.top(), 240 * 15, 41 * 15); });
  win.c().GP3DFns[1]->Click();
  ASSERT_EQ(surf.pixelWidth(), 240);
  const uint32_t background = platform::Picture::ToDisplay(surf.background());
  const uint32_t painted = surf.PixelAt(0, 0);
  ASSERT_NE(painted, background);
  long wrong = 0;
  for (int y = 0; y <= 40; ++y) {
    for (int x = 0; x < 240; ++x) {
      // Columns 0 to 120 (the last one was beyond the old picture); the first two columns
      // were done before their last row was inside.
      const bool inside = x <= 120 && !(x < 2 && y == 40);
      wrong += surf.PixelAt(x, y) != (inside ? painted : background);
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Window, ACountButtonPressedDuringARunReplacesIt) {
  Window win;
  win.s().InxFnLast = 1;
  win.sys.After(50, [&] {
    win.c().GP3DSps[2]->Click();  // the pattern slide stops, a palette slide of two starts
  });
  win.c().GP3DFns[3]->Click();
  EXPECT_FALSE(win.c().GP3DFns[3]->down());
  EXPECT_TRUE(win.c().GP3DSps[2]->down());
  // Four cells of the pattern run were prepared up to the first; then two palette cells.
  EXPECT_EQ(win.c().CboList->items().size(), 3u);
  EXPECT_EQ(win.c().CboList->items()[1].rfind("Uzor = ", 0), 0u);
  // One pattern name and two palette names.
  EXPECT_TRUE(win.c().LblFns[1]->visible());
  EXPECT_FALSE(win.c().LblFns[2]->visible());
  EXPECT_TRUE(win.c().LblSps[2]->visible());
  EXPECT_FALSE(win.c().LblSps[3]->visible());
  EXPECT_EQ(win.s().NumFns, 1);
  EXPECT_EQ(win.s().NumSps, 2);
  EXPECT_TRUE(win.c().mnuSlideSps[5]->checked());
  // The old run found its stop request after the new one returned and painted no more.
  EXPECT_EQ(win.s().run.InxStop, kTrue);
}

TEST(Window, StopInTheThirdOfFourCellsRedoesTheCellsToItsLeft) {
  Window win;
  Stage& s = win.s();
  s.InxFnLast = 1;
  int16_t stoppedAt = 0;
  win.sys.When([&] { return s.i == 3 && s.run.ii > 100; }, [&] {
    stoppedAt = s.run.ii;
    win.c().GP3DFns[3]->Click();
  });
  win.c().GP3DFns[3]->Click();  // four cells: patterns 1, 2, 3 (stopped), 1
  EXPECT_EQ(win.c().CboList->items().size(), 3u);
  EXPECT_EQ(win->db.settings.InxFn, 3);
  EXPECT_EQ(s.run.ii, stoppedAt);
  int16_t resumedAt = 0;
  win.sys.When([&] { return s.i == 3; }, [&] { resumedAt = s.run.ii; });
  win.c().GP3DFns[3]->Click();
  // Cells 1 and 2 get log lines again and advance the pattern twice before the sweep
  // resumes where it stopped.
  EXPECT_EQ(resumedAt, stoppedAt);
  ASSERT_EQ(win.c().CboList->items().size(), 3u + 4u);
  EXPECT_EQ(win.c().CboList->items()[3].rfind("Узор номер 3", 0), 0u);
  EXPECT_EQ(win.c().CboList->items()[5].rfind("Узор номер 2", 0), 0u);
}

TEST(Window, LogLinesOfBothSlides) {
  Database db = SmallDatabase();
  db.patterns.StrNameFn[1] = "Ab";
  db.patterns.StrNameFn[2] = "Двадцатипятибуквенное имя";  // 25 characters
  db.palettes.StrNameSps[1] = "Сирень";
  Window win(db);
  win->db.settings.InxNonStop = kFalse;
  win.c().GP3DFns[2]->Click();  // two cells: patterns 1 and 2
  const auto& log = win.c().CboList->items();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Ab" + std::string(17, ' ') + "... " + "Сирень" + std::string(19, ' '));
  EXPECT_EQ(log[1].substr(0, log[1].find("...")), "Двадцатипятибуквенно");
  EXPECT_EQ(win.c().CboList->selected(), 1);
  win.c().CboFunction->Select(0);  // the list still shows pattern 2
  win.c().CboFunction->Select(2);
  win.c().GP3DSps[1]->Click();
  EXPECT_EQ(log.back(), "Uzor = Двадцатипятибук...   Pal = Палитра 2");
}

TEST(Window, LabelsForEightThenOneCell) {
  Window win;
  win->SetLblFns(8);
  win->SetLblSps(8);
  for (int j = 1; j <= 8; ++j) {
    EXPECT_TRUE(win.c().LblFns[j]->visible()) << j;
    EXPECT_DOUBLE_EQ(win.c().LblFns[j]->left(), 2 * (900.0 / 8) * (j - 1) + 15);
    EXPECT_DOUBLE_EQ(win.c().LblFns[j]->width(), 2 * (900.0 / 8) - 15);
  }
  win->SetLblFns(1);
  win->SetLblSps(1);
  for (int j = 2; j <= 9; ++j) {
    EXPECT_FALSE(win.c().LblFns[j]->visible()) << j;
    EXPECT_FALSE(win.c().LblSps[j]->visible()) << j;
  }
  EXPECT_TRUE(win.c().LblFns[1]->visible());
  EXPECT_TRUE(win.c().LblSps[1]->visible());
}

TEST(Window, OrderTogglesAtTheEndOfTheTable) {
  Window win;
  win->db.settings.InxFn = 3;  // the last pattern
  win.c().CboFunction->Select(3);
  win.sys.randoms = {0.999};  // the longest jump: 3 + 1 + 3 * 0.999 -> 7, wrapped twice -> 1
  win.c().GP3DFnsRnd->Click();
  EXPECT_EQ(win->db.settings.InxFn, 1);
  win->db.settings.InxFn = 3;
  win.c().CboFunction->Select(3);
  win.c().GP3DFnsRnd->Click();  // up again: in order, 3 is followed by 1
  EXPECT_EQ(win->db.settings.InxFn, 1);
  EXPECT_EQ(win.c().LblFns[win.s().NumFns]->caption(), "Узор номер 1");
  EXPECT_EQ(win.c().CboFunction->selected(), 1);
  // The palette order in the same way, also with the menu.
  win->db.settings.InxSpectr = 2;
  win.c().mnuSlideSps[2]->onClick();
  EXPECT_TRUE(win.c().GP3DSpsRnd->down());
  EXPECT_TRUE(win.c().mnuSlideSps[2]->checked());
  EXPECT_FALSE(win.c().mnuSlideSps[1]->checked());
  EXPECT_LE(win->db.settings.InxSpectr, 2);
}

TEST(Window, StripPositionsInEachRangeMode) {
  Window win;
  EXPECT_EQ(win.c().PicSpectr[3]->top(), 630);
  EXPECT_EQ(win.c().LnHorizonal[16]->y1(), 3360);
  win.c().CmdRange[2]->onClick();
  EXPECT_EQ(win.c().CmdRange[2]->caption(), "-2-");
  EXPECT_TRUE(win.c().CmdRange[2]->font().bold);
  EXPECT_EQ(win.c().CmdRange[0]->caption(), "0");
  for (int k = 0; k <= 9; ++k) EXPECT_LT(win.c().PicSpectr[k]->top(), 1000) << k;
  EXPECT_NEAR(win.c().PicSpectr[15]->top(), 2709, 1);
  EXPECT_NEAR(win.c().PicSpectr[0]->top(), -4.8, 0.1);
  win.c().CmdRange[1]->onClick();
  EXPECT_NEAR(win.c().PicSpectr[1]->top(), 210 * 4.1, 0.01);
  EXPECT_EQ(win.c().CmdRange[2]->caption(), "2");
  EXPECT_FALSE(win.c().CmdRange[2]->font().bold);
  // The template, LnVert, LblFnGraph and the 16 level lines made anew.
  EXPECT_EQ(win.c().PicGraph->children().size(), 19u);
}

TEST(Window, ScaleButtonLimits) {
  Window win;
  auto& w = *win;
  struct Case {
    float before;
    bool up;
    int modifiers;
    float after;
    bool changed;
  };
  using platform::kShift;
  for (const Case& k : {Case{1, false, 0, 1, false}, Case{1.5f, false, 0, 0.5f, true},
                        Case{0.15f, false, kShift, 0.05f, true}, Case{0.05f, false, kShift, 0.1f, true},
                        Case{0.1f, false, kShift, 0.1f, false}, Case{2, true, 0, 3, true},
                        Case{2, true, platform::kCtrl, 2.1f, true}}) {
    w.db.patterns.M[1] = k.before;
    w.db.edits.Clear();
    w.stage.InxRedraw = kFalse;
    (k.up ? win.c().CmdMMax : win.c().CmdMMin)->onMouseDown(MouseButton::Left, k.modifiers, 0, 0);
    EXPECT_FLOAT_EQ(w.db.patterns.M[1], k.after) << k.before;
    EXPECT_EQ(w.stage.db.edits.InxChanged() != 0, k.changed) << k.before;
    EXPECT_EQ(w.stage.InxRedraw, kTrue);
  }
  EXPECT_EQ(win.c().LblM->caption(), "2.1");
  win.c().CmdMzMax->onMouseDown(MouseButton::Right, 0, 0, 0);
  EXPECT_FLOAT_EQ(w.db.patterns.Mz[1], 5);
  // The shift at the ends of its range stays put and leaves the tables unmarked; a real
  // change marks them.
  w.db.edits.Clear();
  w.db.patterns.Up[1] = 32767;
  win.c().CmdUp->onClick();
  EXPECT_EQ(w.db.patterns.Up[1], 32767);
  w.db.patterns.Up[1] = -32768;
  win.c().CmdDn->onClick();
  EXPECT_EQ(w.db.patterns.Up[1], -32768);
  EXPECT_EQ(w.stage.db.edits.InxChanged(), kFalse);
  win.c().CmdUp->onClick();
  EXPECT_EQ(win.c().LblUp->caption(), "-32767");
  EXPECT_EQ(w.stage.db.edits.InxChanged(), kTrue);
}

TEST(Window, PendingGraphRedrawHappensAtTheNextMouseMove) {
  Window win;
  const int beeps = win.sys.beeps;
  win.c().CmdMMax->onMouseDown(MouseButton::Left, 0, 0, 0);
  EXPECT_EQ(win.sys.beeps, beeps);  // nothing redrawn yet
  win.c().PicSurf->onMouseMove(MouseButton::Left, 0, 10, 10);
  EXPECT_EQ(win.sys.beeps, beeps + 1);
  EXPECT_EQ(win.s().InxRedraw, kFalse);
  win.c().PicSurf->onMouseMove(MouseButton::Left, 0, 10, 10);
  EXPECT_EQ(win.sys.beeps, beeps + 1);
}

TEST(Window, GraphOfAConstantPatternAndOfValuesAboveSixteen) {
  Window win;
  Stage& s = win.s();
  win.c().CboFunction->Select(0);  // constant 3
  SetGraphik(s, 0);
  EXPECT_EQ(win.c().LblZmin->caption(), "3.0");
  EXPECT_EQ(win.c().LblZmax->caption(), "3.0");
  // A horizontal line at 630 twips (pixel row 42) in the colour of slot 3.
  EXPECT_EQ(win.c().PicGraph->ReadPixel(1800, 630), win->db.palettes.Pal[0][3]);
  win->db.patterns.Up[0] = 17;  // every value 17.3 or so: nothing drawn, labels still set
  win->db.patterns.Mz[0] = 0.1f;
  SetGraphik(s, 0);
  EXPECT_EQ(win.c().LblZmin->caption(), "18.6");
  for (uint32_t p : win.c().PicGraph->pixels()) ASSERT_EQ(p, platform::Picture::ToDisplay(RGB(224, 224, 224)));
  // M below 0.5 gives a zero divisor: the graph stays empty and the labels keep their text.
  win->db.patterns.M[0] = 0.4f;
  win->db.patterns.Up[0] = 5;
  SetGraphik(s, 0);
  EXPECT_EQ(win.c().LblZmin->caption(), "18.6");
  // M = 1.4 samples -0.5 to 0.5, M = 1.5 goes to 2.
  win->db.patterns.M[0] = 1.4f;
  SetGraphik(s, 0);
  EXPECT_EQ(s.XScaleG, 3600);
  win->db.patterns.M[0] = 1.5f;
  SetGraphik(s, 0);
  EXPECT_EQ(s.XScaleG, 1800);
}

// The graph lets events run between its samples. A click that stops the run, or starts
// another, or clears the picture, is handled at once, and the run it lands in behaves as
// after a stop in the sweep: it returns before it logs or paints anything more.
TEST(Window, EventsDuringTheGraphOfACell) {
  const auto background = platform::Picture::ToDisplay(RGB(0, 128, 0));
  const auto untouched = [](const platform::Picture& p, uint32_t colour) {
    return std::all_of(p.pixels().begin(), p.pixels().end(), [&](uint32_t v) { return v == colour; });
  };
  {
    SCOPED_TRACE("the button released");
    Window win;
    const int beeps = win.sys.beeps;
    const long calls = win.sys.doEventsCalls, samples = win.sys.responsiveCalls;
    win.sys.AfterResponsive(1000, [&] { win.c().GP3DFns[2]->Click(); });
    win.c().GP3DFns[2]->Click();
    EXPECT_FALSE(win.c().GP3DFns[2]->down());
    EXPECT_EQ(win.s().run.InxStop, kTrue);
    EXPECT_EQ(win.sys.responsiveCalls - samples, 1000);  // the rest of the curve is not drawn
    EXPECT_EQ(win.sys.doEventsCalls - calls, 1);  // the graph's own pass, no point painted
    EXPECT_TRUE(untouched(*win.c().PicSurf, background));
    EXPECT_TRUE(win.c().CboList->items().empty());
    EXPECT_EQ(win.sys.beeps, beeps);
    EXPECT_EQ(win.c().PicSurf->pointer(), platform::Pointer::Default);
    EXPECT_EQ(win.c().MDIForm1->pointer(), platform::Pointer::Default);
    EXPECT_EQ(win.s().run.ii, -win.s().g.XmaxS);
    // Pressed again, the run paints its frame as ever.
    win.c().GP3DFns[2]->Click();
    EXPECT_EQ(win.c().CboList->items().size(), 2u);
    EXPECT_FALSE(untouched(*win.c().PicSurf, background));
  }
  {
    SCOPED_TRACE("the clear command");
    Window win;
    win->db.settings.InxNonStop = kTrue;
    win.sys.After(300, [&] {
      // In the second cell's graph.
      win.sys.AfterResponsive(3591, [&] { win.c().mnuService[1]->onClick(); });
    });
    win.c().GP3DFns[2]->Click();
    EXPECT_EQ(win.s().run.InxStop, kTrue);
    EXPECT_EQ(win.c().CboList->items().size(), 1u);
    EXPECT_TRUE(untouched(*win.c().PicSurf, background));  // no point after the clear
    EXPECT_EQ(win.s().run.ii, -win.s().g.XmaxS);
  }
  {
    SCOPED_TRACE("another count button");
    Window win;
    win.s().InxFnLast = 1;
    win.sys.AfterResponsive(500, [&] { win.c().GP3DSps[2]->Click(); });
    // The graph of the palette run's last cell, as its sweep begins.
    std::vector<uint32_t> last;
    win.sys.When([&] { return win.s().i == 2 && win.s().run.ii > 15; },
                 [&] { last = win.c().PicGraph->pixels(); });
    win.c().GP3DFns[1]->Click();
    EXPECT_FALSE(win.c().GP3DFns[1]->down());
    EXPECT_TRUE(win.c().GP3DSps[2]->down());
    // Only the palette run's two cells were logged and painted; its graphs were whole.
    ASSERT_EQ(win.c().CboList->items().size(), 2u);
    EXPECT_EQ(win.c().CboList->items()[0].rfind("Uzor = ", 0), 0u);
    EXPECT_EQ(win.s().run.InxStop, kTrue);
    EXPECT_EQ(win.c().PicGraph->pixels(), last);
  }
}

// A graph drawn outside a run, during which a run starts and ends: the run's graph stays,
// and the interrupted one does not draw the rest of its curve over it.
TEST(Window, AGraphInterruptedByARunLeavesTheRunsGraph) {
  Window win;
  win.c().CmdMMax->onMouseDown(MouseButton::Left, 0, 0, 0);  // a redraw is pending
  win->db.patterns.M[1] = 2;
  win.sys.AfterResponsive(100, [&] {
    win.c().CboFunction->Select(2);
    win.c().GP3DFns[1]->Click();
  });
  const int beeps = win.sys.beeps;
  win.c().PicSurf->onMouseMove(MouseButton::Left, 0, 10, 10);
  EXPECT_EQ(win.sys.beeps, beeps + 2);  // the run's graph and its end; none of the first
  const std::vector<uint32_t> shown = win.c().PicGraph->pixels();
  SetGraphik(win.s(), 0);
  EXPECT_EQ(win.c().PicGraph->pixels(), shown);
  // Closing the window in the middle of a graph does not wait for the rest of it (here one
  // redrawn after a change of scale).
  const long samples = win.sys.responsiveCalls;
  win.sys.AfterResponsive(10, [&] { EXPECT_TRUE(win->frame().onCloseRequest()); });
  win.c().CmdMzMax->onMouseDown(MouseButton::Left, 0, 0, 0);
  win.c().PicSurf->onMouseMove(MouseButton::Left, 0, 10, 10);
  EXPECT_TRUE(win.sys.quit);
  EXPECT_EQ(win.sys.responsiveCalls - samples, 10);
}

TEST(Window, ClicksOnThePicture) {
  Window win;
  auto& w = *win;
  // Demo viewing: the colour value of the pixel.
  win.c().PicSurf->onMouseDown(MouseButton::Left, 0, 30, 30);
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_EQ(win.sys.boxes[0].text, "Номер цветности точки = " + std::to_string(RGB(0, 128, 0)));
  // Database work with the visors hidden: nothing.
  win.c().GP3DAnalys->Click();
  EXPECT_TRUE(win.c().Cmd3DVizir->visible());
  const int beeps = win.sys.beeps;
  win.c().PicSurf->onMouseDown(MouseButton::Left, 0, 30, 30);
  EXPECT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_EQ(win.sys.beeps, beeps);
  // With the visors: the crosshair moves and the graph is drawn for the row.
  win.c().Cmd3DVizir->onClick();
  EXPECT_TRUE(w.c.mnuService[2]->checked());
  EXPECT_TRUE(win.c().LineH->visible() && win.c().LnVert->visible());
  win.c().PicSurf->onMouseDown(MouseButton::Left, 0, 100, w.stage.g.YmaxS);
  EXPECT_EQ(w.stage.y, 0);
  EXPECT_EQ(win.c().LineV->x1(), 100);
  EXPECT_EQ(win.c().LineH->y1(), w.stage.g.YmaxS);
  EXPECT_EQ(win.sys.beeps, beeps + 1);
  win.c().PicSurf->onMouseDown(MouseButton::Left, 0, 100, 0);
  EXPECT_FLOAT_EQ(w.stage.y, 3 * w.stage.g.Aspect);
  EXPECT_EQ(win.c().LblFnGraph->caption(), "y = " + FormatFixed(w.stage.y * 180.0, 3));
}

TEST(Window, ChoosingPatternsAndPalettes) {
  Window win;
  auto& w = *win;
  const int beeps = win.sys.beeps;
  win.c().CboFunction->Select(2);
  EXPECT_EQ(w.db.settings.InxSpectr, 2);
  EXPECT_EQ(win.c().CboSpectr->selected(), 2);
  EXPECT_EQ(win.c().PicSpectr[1]->background(), w.db.palettes.Pal[2][1]);
  EXPECT_EQ(win.sys.beeps, beeps);  // the graph is not redrawn
  EXPECT_EQ(w.stage.db.edits.InxChanged(), kFalse);
  win.c().CboSpectr->Select(2);  // already the pattern's palette
  EXPECT_EQ(w.stage.db.edits.InxChanged(), kFalse);
  win.c().CboSpectr->Select(0);
  EXPECT_EQ(w.stage.db.edits.InxChanged(), kTrue);
  EXPECT_EQ(w.db.patterns.Spectr[2], 0);
}

TEST(Window, EditingAPaletteColour) {
  Window win;
  auto& w = *win;
  const Colour old = w.db.palettes.Pal[1][4];
  win.sys.colours = {std::nullopt, old, RGB(1, 2, 3)};
  const int beeps = win.sys.beeps;
  win.c().CmdSpectr[4]->onClick();  // cancelled
  EXPECT_EQ(w.db.palettes.Pal[1][4], old);
  EXPECT_EQ(win.sys.beeps, beeps);
  win.c().PicSpectr[4]->onMouseDown(MouseButton::Left, 0, 0, 0);  // the same colour
  EXPECT_EQ(w.stage.db.edits.InxChanged(), kFalse);
  EXPECT_EQ(win.sys.beeps, beeps + 1);  // the graph is redrawn all the same
  win.c().CmdSpectr[4]->onClick();
  EXPECT_EQ(w.db.palettes.Pal[1][4], RGB(1, 2, 3));
  EXPECT_EQ(win.c().PicSpectr[4]->background(), RGB(1, 2, 3));
  EXPECT_EQ(w.stage.db.edits.InxChanged(), kTrue);
  EXPECT_EQ(w.stage.InxFnLast, 1);
  // The chooser opens with the colour chosen last, black the first time.
  EXPECT_EQ(win.sys.chooserInitial, (std::vector<Colour>{0, 0, old}));
  EXPECT_EQ(w.db.palettes.Pal[1][16], 0u);
}

TEST(Window, ClearDuringARun) {
  Window win;
  win->db.settings.InxNonStop = kTrue;
  win.sys.After(300, [&] { win.c().mnuService[1]->onClick(); });
  const int beeps = win.sys.beeps;
  win.c().GP3DFns[2]->Click();
  for (int k = 1; k <= 4; ++k) {
    EXPECT_FALSE(win.c().GP3DFns[k]->down());
    EXPECT_FALSE(win.c().GP3DSps[k]->down());
  }
  EXPECT_EQ(win.s().run.InxStop, kTrue);
  EXPECT_EQ(win.c().LnProgress->x2(), 15);
  EXPECT_EQ(win.s().run.ii, -win.s().g.XmaxS);
  for (uint32_t p : win.c().PicSurf->pixels()) ASSERT_EQ(p, platform::Picture::ToDisplay(RGB(0, 128, 0)));
  EXPECT_EQ(win.sys.beeps, beeps + 2);  // the graph of the first cell, and the clear command
}

TEST(Window, NonStopRunsUntilStoppedAndStopCardEndsTheFrame) {
  Window win;
  win->db.settings.InxNonStop = kTrue;
  // Switch to Stop-Card in the second frame: that frame finishes, the run ends with a beep.
  win.sys.After(static_cast<int>(win.Points() + 100), [&] { win.c().mnuRejSC->onClick(); });
  win.c().GP3DFns[1]->Click();
  EXPECT_EQ(win->db.settings.InxNonStop, kFalse);
  EXPECT_FALSE(win.c().GP3DNonStop->down());
  EXPECT_EQ(win.c().CboList->items().size(), 2u);
  EXPECT_EQ(win.s().run.ii, -win.s().g.XmaxS);
}

TEST(Window, FNinePressedTwiceRestoresTheLayout) {
  Window win;
  win.c().GP3DAnalys->Click();
  const double surfWidth = win.c().PicSurf->width();
  EXPECT_EQ(win.c().PicFunct->left(), surfWidth + 90);
  win.c().mnuService[3]->onClick();
  EXPECT_FALSE(win.c().PicTop->visible());
  EXPECT_EQ(win.c().mnuService[3]->caption(), "Вызвать названия узоров и палитр");
  EXPECT_EQ(win.c().PicMain->top(), 0);
  win.c().Cmd3DFull->onClick();
  EXPECT_EQ(win.c().mnuService[3]->caption(), "Убрать названия узоров и палитр");
  EXPECT_EQ(win.c().PicMain->top(), 765);
  EXPECT_EQ(win.c().PicSurf->width(), surfWidth);
  EXPECT_EQ(win.c().PicFunct->left(), surfWidth + 90);
}

TEST(Window, ClosingDuringARunUnwindsEveryRun) {
  Window win;
  win->db.settings.InxNonStop = kTrue;
  win.sys.After(100, [&] {
    win.c().GP3DSps[1]->Click();  // a nested run
  });
  win.sys.After(250, [&] { EXPECT_TRUE(win->frame().onCloseRequest()); });
  win.c().GP3DFns[1]->Click();  // returns: both runs ended
  EXPECT_TRUE(win.sys.quit);
  EXPECT_EQ(win.s().run.InxStop, kTrue);
  const long calls = win.sys.doEventsCalls;
  win.c().GP3DFns[2]->Click();  // nothing starts any more
  EXPECT_EQ(win.sys.doEventsCalls, calls);
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

TEST(WindowEditions, OlderEditionsDifferInTheirCommands) {
  for (const Edition* e : {&kEditionTess0705, &kEditionTessora}) {
    Window win(SmallDatabase(), *e);
    auto& w = *win;
    SCOPED_TRACE(e->name);
    // A click outside database work reports nothing.
    win.c().PicSurf->onMouseDown(platform::MouseButton::Left, 0, 30, 30);
    EXPECT_TRUE(win.sys.boxes.empty());
    // The visor command keeps no flag and no check mark.
    win.c().mnuService[2]->onClick();
    EXPECT_FALSE(win.c().mnuService[2]->checked());
    EXPECT_TRUE(win.c().LineH->visible());
    EXPECT_EQ(win.c().LineV != nullptr, e == &kEditionTess0705);
    // The order command only steps: the label and the list stay.
    const std::string label = win.c().LblFns[1]->caption();
    win.sys.randoms = {0.0};  // the shortest random jump: to the next pattern
    win.c().GP3DFnsRnd->Click();
    EXPECT_EQ(w.db.settings.InxFn, 2);
    EXPECT_EQ(win.c().LblFns[1]->caption(), label);
    EXPECT_EQ(win.c().CboFunction->selected(), 1);
    // "Очистка экрана" does not beep.
    const int beeps = win.sys.beeps;
    win.c().LnProgress->SetEnds(0, 15, 300, 15);
    win.c().mnuService[1]->onClick();
    EXPECT_EQ(win.sys.beeps, beeps);
    EXPECT_EQ(win.c().LnProgress->x2(), e == &kEditionTessora ? 300 : 15);
  }
}

TEST(WindowEditions, TessoraLogsPatternSlidesInTheShortForm) {
  Window win(SmallDatabase(), kEditionTessora);
  win.c().GP3DFns[1]->Click();
  ASSERT_EQ(win.c().CboList->items().size(), 1u);
  EXPECT_EQ(win.c().CboList->items()[0], "Uzor = Узор номер 1...   Pal = Палитра 1");
  // Its main area is 0.8 of the screen while the strips are shown.
  EXPECT_DOUBLE_EQ(win.c().PicMain->height(), 0.8 * win.sys.screenHeight);
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

const platform::Control* FindControl(const platform::Control& c, std::string_view name) {
  if (c.name() == name) return &c;
  for (const platform::Control* child : c.children()) {
    if (const platform::Control* found = FindControl(*child, name)) return found;
  }
  return nullptr;
}

// Every command of every edition is started by its menu item and by its toolbar button, and
// the item shows the row's caption and key.
TEST(Commands, EveryCommandIsReachableFromItsItemAndButton) {
  for (const Edition* e : {&kEditionTess0707, &kEditionTess0705, &kEditionTessora}) {
    SCOPED_TRACE(e->name);
    Window win(SmallDatabase(), *e);
    std::vector<Command> ran;
    win->commands.intercept = [&](Command id) {
      ran.push_back(id);
      return true;
    };
    std::set<Command> fromItems, fromButtons;
    for (const CommandRow& r : CommandTable::Rows()) {
      if (r.id == kSeparator) continue;
      if (!r.item.empty()) {
        SCOPED_TRACE(std::string(r.item));
        const platform::MenuItem* item = nullptr;
        for (const auto& menu : win->frame().menus) {
          for (const auto& i : menu->items) {
            if (i->name() == r.item) item = i.get();
          }
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(&*r.slot(win.c()), &*item);
        if (r.countItem == 0) {
          EXPECT_EQ(item->caption(), r.caption);
        }
        EXPECT_EQ(item->shortcut(), r.key);
        ran.clear();
        item->onClick();
        EXPECT_EQ(ran, std::vector<Command>{r.id});
        fromItems.insert(r.id);
      }
      if (!r.button.empty()) {
        SCOPED_TRACE(std::string(r.button));
        const platform::Control* button = FindControl(win->frame(), r.button);
        ASSERT_NE(button, nullptr);
        ran.clear();
        button->onClick();
        EXPECT_EQ(ran, std::vector<Command>{r.id});
        fromButtons.insert(r.id);
      }
    }
    // Each command has a way in: all but the toolbar's clear button have a menu item.
    EXPECT_EQ(fromItems.size() + 1, static_cast<size_t>(Command::kCount));
    EXPECT_EQ(fromButtons.size(), 5u);
  }
}

}  // namespace
}  // namespace tess
