// The state that painting, slide frames, the cross-section graph and the palette strip
// share, and the controls they draw on. The window owns the controls and keeps their
// record; everything here lives as long as the window.
#pragma once

#include <array>
#include <cstdint>

#include "formulas/pattern.h"
#include "model/tables.h"
#include "platform/controls.h"
#include "platform/services.h"
#include "render/geometry.h"
#include "ui/stage/controls.h"
#include "ui/stage/paint_run.h"
#include "ui/stage/switches.h"

namespace tess {

struct Stage {
  Stage(Database& database, WindowControls& controls, const FormulaLibrary& library,
        platform::Services& services, const RenderSwitches& switches)
      : db(database), pf(library, database.patterns), sys(services), sw(switches), c(controls) {}

  Database& db;
  PatternFunction pf;
  platform::Services& sys;
  const RenderSwitches& sw;

  int16_t& InxFn() { return db.settings.InxFn; }
  int16_t& InxSpectr() { return db.settings.InxSpectr; }
  int16_t InxFns() const { return db.patterns.InxFns; }
  int16_t InxSpectrs() const { return db.palettes.InxSpectrs; }

  // The window's controls, drawn on and read.
  WindowControls& c;

  // Painting.
  SurfaceGeometry g;
  PaintRun run;  // the stop request and the current column
  float XScale = 0, YScale = 0;
  float XX = 0, YY = 0;
  double ZZ = 0;
  Colour colour = 0;  // of the last point painted

  // Slides.
  int16_t NumFns = 1, NumSps = 1;
  int16_t i = 0;  // the cell being painted
  int16_t InxFnsRnd = 0, InxSpsRnd = 0;
  int16_t InxFnLast = 0;
  // Which row of slide buttons was pressed last: a one-cell slide of either row lays out
  // the same counts, and the show follows the one the user chose.
  enum class SlideKind { Patterns, Palettes };
  SlideKind lastSlide = SlideKind::Patterns;

  // Graph and strip.
  int16_t InxRange = 0;
  int16_t InxRedraw = kFalse;
  int16_t InxS = 0;
  // InxS follows the current palette: the palette itself, or as far past the last one as
  // the current index lies beyond it.
  void SetInxS() {
    InxS = InxSpectr() > InxSpectrs() ? static_cast<int16_t>(InxSpectr() - InxSpectrs())
                                      : InxSpectr();
  }
  float StepZ = 0;
  int16_t XmaxG = 0, YmaxG = 0;
  float XScaleG = 0, XXG = 0;
  float y = 0;  // the ordinate of the last clicked cross-section
  uint32_t graphsStarted = 0;  // a graph that finds this changed was drawn over
  double Zmin = 0, Zmax = 0;
};

}  // namespace tess
