#include "ui/stage/slides.h"

#include <cmath>
#include <string>

#include "ui/stage/graph.h"
#include "ui/stage/painter.h"

namespace tess {

namespace {

// An index to the nearest whole number; a value beyond 16 bits (never reached by a table
// of 151 entries) stays at the top of the range.
int16_t Nearest(double v) {
  const double r = RoundHalfEven(v);
  return r >= -32768.0 && r <= 32767.0 ? static_cast<int16_t>(r) : int16_t{32767};
}

bool InTable(int16_t index) { return index >= 0 && index < kTableSlots; }

// The pattern's own palette, or a random jump from it.
void PaletteOfPattern(Stage& s) {
  if (!InTable(s.InxFn())) return;
  s.InxSpectr() = Nearest(s.db.patterns.Spectr[s.InxFn()] +
                          s.InxSpsRnd * s.InxSpectrs() * s.sys.Random());
  WrapPalette(s);
}

enum class Log { Long, Short };

// False when the run was stopped while the graph was drawn: the routine then returns at
// once, as after a stop in the sweep.
bool PrepareCell(Stage& s, Log log) {
  SetGraphik(s, 0);
  if (s.run.stopRequested()) {
    s.run.Idle(s.c.PicSurf);
    return false;
  }
  if (InTable(s.InxFn())) ComputeScales(s.g, s.db.patterns.M[s.InxFn()], s.XScale, s.YScale);
  s.c.CboFunction->Select(s.InxFn());
  s.c.CboSpectr->Select(s.InxSpectr());
  const std::string fn = InTable(s.InxFn()) ? s.db.patterns.StrNameFn[s.InxFn()] : "";
  const std::string sp = InTable(s.InxSpectr()) ? s.db.palettes.StrNameSps[s.InxSpectr()] : "";
  if (log == Log::Long) {
    s.c.CboList->AddItem(LeftChars(fn + std::string(17, ' '), 20) + "... " +
                       LeftChars(sp + std::string(20, ' '), 25));
  } else {
    s.c.CboList->AddItem("Uzor = " + LeftChars(fn, 15) + "...   Pal = " + LeftChars(sp, 15));
  }
  s.c.CboList->Select(s.c.CboList->selected() + 1);
  if (s.c.LblFns[s.i]) s.c.LblFns[s.i]->SetCaption(fn);
  if (s.c.LblSps[s.i]) s.c.LblSps[s.i]->SetCaption(sp);
  CheckProgressLine(s);
  return true;
}

double RightEdge(const Stage& s, int n) { return CellRightEdge(s.g, s.i, n); }

void EndRun(Stage& s, bool recordLast) {
  s.run.Idle(s.c.PicSurf, s.c.MDIForm1);
  if (recordLast) s.InxFnLast = s.InxFn();
  s.sys.Beep();
}

}  // namespace

std::string LeftChars(const std::string& text, size_t n) {
  size_t pos = 0;
  for (size_t count = 0; pos < text.size() && count < n; ++count) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    pos += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  return text.substr(0, pos);
}

void StepPattern(Stage& s) {
  s.InxFn() = Nearest(s.InxFn() + 1 + s.InxFnsRnd * s.InxFns() * s.sys.Random());
}

// A random jump from the last pattern can land two places past it; wrapping once more
// brings it to the start, as the step after the last pattern does in order. Only a table
// of one pattern leaves the index beyond the end, which ends the run.
void WrapPattern(Stage& s) {
  if (s.InxFn() > s.InxFns()) s.InxFn() = static_cast<int16_t>(s.InxFn() - s.InxFns());
  if (s.InxFn() > s.InxFns() && s.InxFns() > 0) {
    s.InxFn() = static_cast<int16_t>(s.InxFn() - s.InxFns());
  }
}

void StepPalette(Stage& s) {
  s.InxSpectr() = Nearest(s.InxSpectr() + 1 + s.InxSpsRnd * s.InxSpectrs() * s.sys.Random());
}

// As for patterns; a palette index must stay in the table, since the rows beyond it hold
// no colours, so a table of one palette keeps that palette.
void WrapPalette(Stage& s) {
  for (int k = 0; k < 2 && s.InxSpectr() > s.InxSpectrs() && s.InxSpectrs() > 0; ++k) {
    s.InxSpectr() = static_cast<int16_t>(s.InxSpectr() - s.InxSpectrs());
  }
  if (s.InxSpectr() > s.InxSpectrs()) s.InxSpectr() = std::max<int16_t>(s.InxSpectrs(), 0);
}

void SetSlideFns(Stage& s, int16_t n) {
  s.run.Busy(s.c.PicSurf);
  s.sys.Randomize();
  if (s.InxFn() != s.InxFnLast) s.db.edits.Clear();
  PaletteOfPattern(s);
  const Log log = s.sw.shortLogLines ? Log::Short : Log::Long;
  while (s.InxFn() <= s.InxFns()) {
    for (s.i = 1; s.i <= n; ++s.i) {
      if (!PrepareCell(s, log) || !ColumnSweep(s, RightEdge(s, n))) return;
      if (!(s.NumFns == 1 && !s.db.settings.InxNonStop)) StepPattern(s);
      WrapPattern(s);
      PaletteOfPattern(s);
    }
    if (!s.db.settings.InxNonStop) {
      EndRun(s, true);
      return;
    }
    s.run.Rewind(s.g);
  }
  EndRun(s, true);
}

void SetSlideSps(Stage& s, int16_t n) {
  s.run.Busy(s.c.PicSurf);
  s.sys.Randomize();
  if (s.sw.paletteStepBack && s.db.edits.edited()) {
    // Before the first palette comes the last one.
    s.InxSpectr() = static_cast<int16_t>(s.InxSpectr() > 0 ? s.InxSpectr() - 1 : s.InxSpectrs());
  }
  while (s.InxFn() <= s.InxFns()) {
    for (s.i = 1; s.i <= n; ++s.i) {
      if (!PrepareCell(s, Log::Short) || !ColumnSweep(s, RightEdge(s, n))) return;
      StepPalette(s);
      WrapPalette(s);
    }
    if (s.NumFns != 1) StepPattern(s);
    WrapPattern(s);
    if (!s.db.settings.InxNonStop) {
      EndRun(s, false);
      return;
    }
    s.run.Rewind(s.g);
  }
  EndRun(s, true);
}

}  // namespace tess
