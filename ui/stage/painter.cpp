#include "ui/stage/painter.h"

#include "render/colour.h"

namespace tess {

void SetSizes(Stage& s) {
  // The painting works in the picture's drawing coordinates, which are its twips unless it
  // paints the screen's device pixels; the labels above and below stand in twips.
  ComputeSizes(s.c.PicSurf->drawingWidth(), s.c.PicSurf->drawingHeight(), s.g);
  s.pf.Aspect = s.g.Aspect;
  s.run.Rewind(s.g);
  const double w = 2.0 * s.g.XmaxS, h = 2.0 * s.g.YmaxS;
  const double d = s.c.PicSurf->density();
  if (s.c.LblFns[1]) s.c.LblFns[1]->Move(15, 45, w / d, 270);
  if (s.c.LblSps[1]) s.c.LblSps[1]->Move(15, 30, w / d, 270);
  for (platform::Line* line : {s.c.LnVizirH, s.c.LineH}) {
    if (line) line->SetEnds(0, s.g.YmaxS, w, s.g.YmaxS);
  }
  for (platform::Line* line : {s.c.LnVizirV, s.c.LineV}) {
    if (line) line->SetEnds(s.g.XmaxS, 0, s.g.XmaxS, h);
  }
}

void CheckProgressLine(Stage& s) {
  if (s.c.LnProgress->x2() >= 2.0 * s.g.XmaxS / s.c.PicSurf->density()) {
    s.c.LnProgress->SetEnds(0, 15, 0, 15);
  }
}

bool ColumnSweep(Stage& s, double E) {
  platform::Picture& surf = *s.c.PicSurf;
  PaintRun& run = s.run;
  while (run.ii <= E) {
    ComputeArgument(run.ii, s.XScale, s.XX);
    // The picture may change size in the events processed after any point: it keeps the
    // writer pointed at the column, and the writer checks every pixel against the size
    // (the last row may lie below the picture).
    platform::Picture::ColumnWriter column(surf, run.ii + s.g.XmaxS);
    for (int jj = -s.g.YmaxS; jj <= s.g.YmaxS; jj += kTwipsPerPixel) {
      ComputeArgument(jj, s.YScale, s.YY);
      // Any event may change the pattern, the palette or the mode, and events run inside
      // some formulas may set ZZ too (a failed point keeps theirs): every point reads them
      // afresh.
      double z;
      if (s.pf.Z(s.XX, s.YY, s.InxFn(), z)) s.ZZ = z;
      const int16_t p = s.InxSpectr();
      // A palette beyond the table cannot be read: the point keeps the last colour.
      if (p >= 0 && p < kTableSlots) [[likely]] {
        s.colour = PointColour(s.db.palettes, p, s.ZZ, s.InxRange);
      }
      column.Set(jj + s.g.YmaxS, s.colour);
      if (run.stopRequested()) [[unlikely]] {
        run.Idle(&surf);
        return false;
      }
      s.sys.DoEvents();
      // A stop requested by an event just processed (a released button, the clear
      // command) ends the sweep before it paints over what that event left.
      if (run.stopRequested()) [[unlikely]] {
        run.Idle(&surf);
        return false;
      }
    }
    const bool more = run.NextColumn();
    s.c.LnProgress->SetEnds(0, 15, (run.ii + s.g.XmaxS) / surf.density(), 15);
    if (!more) break;
  }
  return true;
}

}  // namespace tess
