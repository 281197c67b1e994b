/*
 * Lays out the graph's level lines and the palette strip from shared values: StepZ gives the
 * spacing and InxRange the mode that LevelColor applies to both. RangeCommand stores the mode
 * before it calls SetRange, which reads it. SetColor touches nothing but the cells' colours, so it
 * can run apart from the layout.
 */
#include "ui/stage/strip.h"

#include <memory>
#include <string>

#include "render/colour.h"

namespace tess {

void SetColor(Stage& s, int16_t p) {
  for (int k = 0; k < kStoredColours; ++k) {
    if (p >= 0 && p < kTableSlots) {
      s.c.PicSpectr[k]->SetBackground(s.db.palettes.Pal[p][k]);
      continue;
    }
    platform::MessageBoxRequest box;
    box.title = "SetColor";
    box.text = "InxSpectr = " + std::to_string(s.InxSpectr()) + "\nInxS = " +
               std::to_string(s.InxS) +
               "\nInxS = InxSpectr\nIf InxS > InxSpectrs Then\n"
               "   InxS = InxSpectr - InxSpectrs\nEnd if";
    s.sys.MessageBox(box);
  }
}

void SetRange(Stage& s) {
  const double half = s.c.PicGraph->width() / 2;
  // A half width that does not fit int16_t is not stored, and XmaxG keeps its earlier value.
  if (half >= -32768 && half <= 32767) s.XmaxG = static_cast<int16_t>(half);
  s.YmaxG = 3375 / 2;
  // Both divisions are of integers: 3375 / 2 gives 1687, and 1687 / 8 gives 210, so StepZ is 210.
  s.StepZ = static_cast<float>(s.YmaxG / 8);
  const platform::Line& tmpl = *s.c.LnHorizonal[0];
  for (int16_t k = 1; k <= 16; ++k) {
    if (s.c.LnHorizonal[k]) s.c.PicGraph->Remove(*s.c.LnHorizonal[k]);
    auto line = std::make_unique<platform::Line>("LnHorizonal(" + std::to_string(k) + ")");
    line->SetForeground(tmpl.foreground());
    line->SetPenWidth(tmpl.penWidth());
    line->SetVisible(false);
    const double h = s.StepZ * LevelColor(k, s.InxRange);
    line->SetEnds(tmpl.x1(), h, tmpl.x2(), h);
    line->SetVisible(true);
    s.c.LnHorizonal[k] = &s.c.PicGraph->Add(std::move(line));
  }
  // Editions without a centre line have no LnVert.
  if (s.c.LnVert) s.c.LnVert->SetEnds(s.XmaxG, 0, s.XmaxG, 2.0 * s.YmaxG);
  for (int16_t k = 0; k < kStoredColours; ++k) {
    s.c.PicSpectr[k]->SetTop(s.StepZ * LevelColor(k, s.InxRange));
  }
}

void RangeCommand(Stage& s, int k) {
  s.InxRange = static_cast<int16_t>(k);
  for (int j = 0; j < 3; ++j) {
    s.c.CmdRange[j]->SetCaption(std::to_string(j));
    s.c.CmdRange[j]->SetBold(false);
  }
  s.c.CmdRange[k]->SetCaption("-" + std::to_string(k) + "-");
  s.c.CmdRange[k]->SetBold(true);
  SetRange(s);
}

}  // namespace tess
