#include "ui/stage/graph.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "render/colour.h"

namespace tess {

std::string FormatFixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

void SetGraphik(Stage& s, float y) {
  platform::Picture& graph = *s.c.PicGraph;
  // Drawn for a run's cell (or in the middle of a run) when the run has not been stopped.
  const bool inRun = !s.run.stopRequested();
  const uint32_t mine = ++s.graphsStarted;
  s.c.MDIForm1->SetPointer(platform::Pointer::Hourglass);
  graph.Clear();
  s.sys.DoEvents();
  // The smallest value starts above every sample, so that a curve entirely above 16
  // still reports its true smallest value.
  s.Zmin = std::numeric_limits<double>::infinity();
  s.Zmax = 0;
  const int16_t n = s.InxFn();
  // The divisor is whole: M goes to the nearest whole number first. M below 0.5 makes it
  // zero and the graph stays empty.
  const double m = n >= 0 && n < kTableSlots ? RoundHalfEven(s.db.patterns.M[n]) : 0;
  if (!(std::fabs(m) >= 1 && std::fabs(m) <= 2147483647.0)) {
    s.c.MDIForm1->SetPointer(platform::Pointer::Default);
    return;
  }
  s.XScaleG = static_cast<float>((2 * s.XmaxG) / static_cast<int64_t>(m));
  if (s.XScaleG == 0) {
    s.c.MDIForm1->SetPointer(platform::Pointer::Default);
    return;
  }
  const int16_t p = s.InxSpectr();
  const bool half = s.sw.graphHalfOrdinate;
  const float yArg = half ? y / 2 : y;
  bool started = false;
  for (int xg = -s.XmaxG; xg <= s.XmaxG; ++xg) {
    // A slow formula takes seconds over the graph's samples: the window keeps answering
    // meanwhile. What an event then does ends this graph where it stands, as a failed step
    // would: a stop of its run, which must not wait for the rest of the curve, or a graph
    // drawn anew, which this one must not draw over, or the program closing.
    s.sys.StayResponsive();
    if ((inRun && s.run.stopRequested()) || s.graphsStarted != mine || s.run.closing())
        [[unlikely]] {
      s.c.MDIForm1->SetPointer(platform::Pointer::Default);
      return;
    }
    s.XXG = static_cast<float>(xg / static_cast<double>(s.XScaleG));
    double z;
    if (!s.pf.Z(s.XXG, yArg, n, z) || !(p >= 0 && p < kTableSlots)) {
      s.c.MDIForm1->SetPointer(platform::Pointer::Default);
      return;
    }
    s.ZZ = z;
    if (z < 16) {
      const double height = s.StepZ * (half ? z : z + 0.5);
      if (started) {
        graph.LineTo(xg + s.XmaxG, height, PointColour(s.db.palettes, p, z, s.InxRange));
      } else {
        graph.MoveTo(xg + s.XmaxG, height);
        started = true;
      }
    }
    if (z < s.Zmin) s.Zmin = z;
    if (z > s.Zmax) s.Zmax = z;
  }
  s.c.LblZmin->SetCaption(FormatFixed(s.Zmin, 1));
  s.c.LblZmax->SetCaption(FormatFixed(s.Zmax, 1));
  s.c.MDIForm1->SetPointer(platform::Pointer::Default);
  s.sys.Beep();
}

void PictureClick(Stage& s, double X, double Y, bool databaseWork) {
  if (!databaseWork) {
    if (s.sw.colourMessageOnClick) {
      platform::MessageBoxRequest box;
      box.text = "Номер цветности точки = " + std::to_string(s.c.PicSurf->ReadPixel(X, Y));
      s.sys.MessageBox(box);
    }
    return;
  }
  if (!s.c.LineH->visible()) return;
  const double w = 2.0 * s.g.XmaxS, h = 2.0 * s.g.YmaxS;
  s.c.LnVizirH->SetEnds(0, s.g.YmaxS, w, s.g.YmaxS);
  if (s.c.LnVizirV) s.c.LnVizirV->SetEnds(s.g.XmaxS, 0, s.g.XmaxS, h);
  s.c.LineH->SetVisible(false);
  s.c.LineH->SetEnds(0, Y, w, Y);
  s.c.LineH->SetVisible(true);
  if (s.c.LineV) {
    s.c.LineV->SetVisible(false);
    s.c.LineV->SetEnds(X, 0, X, h);
    s.c.LineV->SetVisible(true);
  }
  const int16_t n = s.InxFn();
  if (n < 0 || n >= kTableSlots || s.g.YmaxS == 0) return;
  s.y = static_cast<float>((s.g.YmaxS - Y) / s.g.YmaxS * s.db.patterns.M[n] * s.g.Aspect);
  s.c.LblFnGraph->SetCaption("y = " + FormatFixed(s.sw.clickLabelTimes180 ? s.y * 180.0 : s.y, 3));
  if (s.sw.clickShowsYmaxSMinusY && s.c.LblYY) {
    s.c.LblYY->SetCaption("YmaxS - Y = " + FormatFixed(s.g.YmaxS - Y, 3));
  }
  SetGraphik(s, s.y);
}

void PictureMouseMove(Stage& s) {
  if (!s.InxRedraw) return;
  s.InxRedraw = kFalse;
  SetGraphik(s, 0);
}

}  // namespace tess
