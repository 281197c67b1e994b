// The off-screen frame painter against the window itself: a one-cell Stop-Card frame painted
// by the window's column sweep through the recording test double, and the same frame from
// the painter at several thread counts, pixel for pixel. The sweep's row and column beyond
// the picture, the T2 the formulas before left behind, and points that cannot be computed
// all take part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/notation.h"
#include "render/frame.h"
#include "tests/ui/window_fixture.h"
#include "ui/stage/graph.h"

namespace tess {
namespace {

// The frame painter's request for the pattern the window shows, with the window's T2 and
// the value the graph drawn before the cell leaves for the sweep.
FrameRequest RequestOf(Window& win, int threads) {
  const platform::Picture& surf = *win.c().PicSurf;
  FrameRequest r;
  r.library = win->edition().library;
  r.patterns = &win->db.patterns;
  r.palettes = &win->db.palettes;
  r.InxFn = win->db.settings.InxFn;
  r.InxSpectr = win->db.settings.InxSpectr;
  r.InxRange = win.s().InxRange;
  r.width = surf.pixelWidth();
  r.height = surf.pixelHeight();
  r.threads = threads;
  r.T2 = win.s().pf.state.w.T2;
  // The graph is drawn again before the cell, from the same values, so it leaves the same.
  SetGraphik(win.s(), 0);
  r.ZZ = win.s().ZZ;
  if (const auto program = win->UserProgram(r.InxFn)) r.userFormula = program->Ref();
  return r;
}

std::vector<uint32_t> Shown(const std::vector<uint8_t>& rgb) {
  std::vector<uint32_t> shown;
  for (size_t p = 0; p + 2 < rgb.size(); p += 3) {
    shown.push_back(platform::Picture::ToDisplay(RGB(rgb[p], rgb[p + 1], rgb[p + 2])));
  }
  return shown;
}

// Paints pattern n in the window and checks the painter's picture at 1, 2 and 5 threads.
void ExpectTheWindowsFrame(Window& win, int16_t n) {
  SCOPED_TRACE("pattern " + std::to_string(n));
  win.c().CboFunction->Select(n);
  ASSERT_EQ(win->db.settings.InxFn, n);
  std::vector<FrameRequest> requests;
  for (int threads : {1, 2, 5}) requests.push_back(RequestOf(win, threads));
  win.c().GP3DFns[1]->Click();
  win.c().GP3DFns[1]->Click();  // up again, for the next frame
  const platform::Picture& surf = *win.c().PicSurf;
  std::vector<uint32_t> painted;
  for (int y = 0; y < surf.pixelHeight(); ++y) {
    for (int x = 0; x < surf.pixelWidth(); ++x) painted.push_back(surf.PixelAt(x, y));
  }
  for (const FrameRequest& r : requests) {
    std::vector<uint8_t> rgb;
    RenderFrame(r, rgb);
    const std::vector<uint32_t> shown = Shown(rgb);
    ASSERT_EQ(shown.size(), painted.size());
    size_t differ = 0;
    for (size_t p = 0; p < shown.size(); ++p) differ += shown[p] != painted[p];
    EXPECT_EQ(differ, 0u) << "of " << shown.size() << " pixels on " << r.threads << " threads";
  }
}

platform::ComposeResult Composed(const std::string& text, int16_t Up) {
  platform::ComposeResult r;
  r.text = text;
  r.name = "Узор " + std::to_string(Up);
  r.params = {1, 2.5f, 3, Up};
  return r;
}

TEST(WindowFrame, TheFramePainterPaintsTheWindowsSweepAtAnyThreadCount) {
  // An even and an odd picture: the even one has a row and a column beyond it.
  for (const int clientWidth : {1800, 1815}) {
    SCOPED_TRACE("client width " + std::to_string(clientWidth));
    Window win(SmallDatabase(101));
    win->frame().SetClientWidth(clientWidth);
    win->SetPanels();
    // Failing where Y < 0: the top of every column takes the value the column before
    // ended with, below the picture; the very first takes the graph's. And one that sets
    // T2 before reading it.
    win.sys.composeAnswers = {Composed("Z = (1000 * sqrt(Y) * (1 + X / 8) mod 16)", 5),
                              Composed("T2 = X * Y; T1 = sin(T2); Z = 8 + 7 * T1 * cos(Y)", 1)};
    win->commands.Run(Command::ComposePattern);
    win.c().CboFunction->Select(1);  // so that the second is composed as a new pattern
    win->commands.Run(Command::ComposePattern);
    ASSERT_EQ(win->db.patterns.InxFns, 102);
    // 3 and 7 set T2, which 43 then reads as they left it; 21 lets events run.
    for (const int16_t n : {3, 43, 7, 43, 21, 101, 102, 43}) ExpectTheWindowsFrame(win, n);
  }
}

}  // namespace
}  // namespace tess
