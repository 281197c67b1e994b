// "Варианты…" through the window: the grid around the current pattern painted cell by cell,
// a cell chosen as the parent (the older paintings dropped), back and forward, two cells
// bred, a seed typed, and the results taken: into the current pattern, as a new pattern and
// as a picture file.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/recipe.h"
#include "notation/notation.h"
#include "render/frame.h"
#include "tests/support/fake_variants_view.h"
#include "tests/support/problem_text.h"
#include "tests/ui/window_fixture.h"
#include "ui/main_window.h"
#include "ui/variants.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

struct Grid {
  Window win;
  testing::FakeVariantsView view;
  explicit Grid(const Database& db = SmallDatabase()) : win(db) {
    win.sys.variants = &view;
  }
  VariantsController& v() { return win->variants(); }
  VariantGrid& grid() { return *v().grid(); }
  void Open() { win->commands.Run(Command::Variants); }
};

platform::Image Painted(const Snapshot& s, int width, int height) {
  std::atomic<bool> cancelled{false};
  platform::Image out;
  EXPECT_TRUE(PaintCoarseToFine(s, width, height, cancelled, nullptr, out));
  return out;
}

TEST(Variants, TheGridOpensAroundTheCurrentPatternWithEveryCellPainted) {
  Grid g;
  g.Open();
  ASSERT_TRUE(g.view.shown);
  ASSERT_EQ(g.view.size, 3);
  ASSERT_EQ(g.view.centre, 4);
  const Variant& parent = g.grid().parent();
  EXPECT_EQ(parent.pattern, 1);
  EXPECT_EQ(parent.M, 3);
  EXPECT_EQ(parent.palette, 1);
  EXPECT_EQ(g.view.seed, g.grid().seed());
  // A rough picture of each cell, then the whole one.
  EXPECT_EQ(g.view.sketches, 9);
  EXPECT_EQ(g.view.wholes, 9);
  for (int k = 0; k < 9; ++k) {
    ASSERT_TRUE(g.view.done[k]) << k;
    EXPECT_EQ(g.view.pictures[k].pixels, Painted(g.v().SnapshotOf(g.grid().cell(k)), 32, 20).pixels);
  }
  // The centre is the pattern as the window paints it.
  EXPECT_EQ(g.view.pictures[4].pixels, Painted(g.win->TakeSnapshot(), 32, 20).pixels);
  EXPECT_NE(g.view.texts[4].find("M = 3, Mz = 4, Up = 2"), std::string::npos) << g.view.texts[4];
  // "Числа формулы" can change nothing in a built-in formula.
  for (const auto& o : g.view.options) {
    if (o.flag == kVaryNumbers) {
      EXPECT_FALSE(o.enabled);
    }
  }
  EXPECT_FALSE(g.win->db.edits.edited());  // looking is no edit
}

TEST(Variants, AChosenCellBecomesTheParentAndBackAndForwardReturnToTheGrids) {
  Grid g;
  g.Open();
  const Variant first = g.grid().parent();
  const Variant chosen = g.grid().cell(2);
  const uint32_t seed = g.view.seed;
  g.view.onCellClicked(2, false);
  EXPECT_TRUE(g.grid().parent().SameAs(chosen));
  EXPECT_NE(g.view.seed, seed);
  EXPECT_TRUE(g.view.canBack);
  EXPECT_FALSE(g.view.canForward);
  EXPECT_EQ(g.view.history, "2 из 2");
  EXPECT_EQ(g.view.pictures[4].pixels, Painted(g.v().SnapshotOf(chosen), 32, 20).pixels);
  g.view.onBack();
  EXPECT_TRUE(g.grid().parent().SameAs(first));
  EXPECT_EQ(g.view.seed, seed);
  EXPECT_TRUE(g.grid().cell(2).SameAs(chosen));  // the very grid it was
  g.view.onForward();
  EXPECT_TRUE(g.grid().parent().SameAs(chosen));

  // A seed typed makes the grid that seed makes around this parent.
  g.view.onSeedEntered(777);
  EXPECT_EQ(g.view.seed, 777u);
  VariantGrid again(g.grid().context());
  again.Start(chosen, 777);
  for (int k = 0; k < 9; ++k) EXPECT_TRUE(g.grid().cell(k).SameAs(again.cell(k))) << k;

  // A lock keeps a cell through the next grid; a size of its own.
  g.view.onLockChanged(0, true);
  const Variant kept = g.grid().cell(0);
  g.view.onCellClicked(8, false);
  EXPECT_TRUE(g.view.locked[0]);
  EXPECT_TRUE(g.grid().cell(0).SameAs(kept));
  g.view.onSizeChanged(5);
  EXPECT_EQ(g.view.size, 5);
  EXPECT_EQ(g.view.centre, 12);
  // Painted again: each grid's new cells; a parent that stays keeps its picture.
  EXPECT_EQ(g.view.wholes, 9 + 9 + 9 + 9 + 8 + 8 + 25);
}

TEST(Variants, ChoosingACellDropsThePaintingsOfTheGridBefore) {
  Grid g;
  g.win.sys.holdPaintings = true;
  g.Open();
  ASSERT_EQ(g.win.sys.paintings.size(), 18u);  // a rough and a whole picture a cell
  const Variant chosen = g.grid().cell(7);
  g.view.onCellClicked(7, false);
  g.win.sys.RunPaintings();
  // Only the new grid's pictures came: the old ones saw their cancel before they painted.
  EXPECT_EQ(g.view.wholes, 9);
  EXPECT_EQ(g.view.pictures[4].pixels, Painted(g.v().SnapshotOf(chosen), 32, 20).pixels);
}

TEST(Variants, TwoCellsChosenWithCtrlAreBred) {
  Grid g;
  g.Open();
  g.view.onOptionsChanged(kVaryAll);
  g.view.onStrengthChanged(100);
  const Variant a = g.grid().cell(0), b = g.grid().cell(8);
  g.view.onCellClicked(0, true);
  EXPECT_TRUE(g.view.marked[0]);
  g.view.onCellClicked(8, true);
  EXPECT_FALSE(g.view.marked[0]);
  const Variant& child = g.grid().parent();
  EXPECT_TRUE(child.pattern == a.pattern || child.pattern == b.pattern);
  EXPECT_TRUE(child.M == a.M || child.M == b.M);
  EXPECT_TRUE(child.Mz == a.Mz || child.Mz == b.Mz);
  EXPECT_TRUE(child.Up == a.Up || child.Up == b.Up);
  EXPECT_TRUE(child.range == a.range || child.range == b.range);
  EXPECT_TRUE(child.T2 == a.T2 || child.T2 == b.T2);
  EXPECT_TRUE(g.grid().canGoBack());
  // A mark goes with its grid: the next Ctrl-click marks again instead of breeding.
  g.view.onCellClicked(1, true);
  g.view.onBack();
  EXPECT_FALSE(g.view.marked[1]);
  g.view.onCellClicked(2, true);
  EXPECT_TRUE(g.view.marked[2]);
  EXPECT_TRUE(g.grid().canGoForward());
}

TEST(Variants, ApplyGivesTheCurrentPatternTheValuesAndAddsABlendOnlyOnce) {
  Grid g;
  g.Open();
  Variant v = g.grid().parent();
  v.M = 5.5f;
  v.Mz = 0.5f;
  v.Up = -4;
  v.range = 2;
  v.T2 = 1.25f;
  std::array<Colour, kStoredColours> table0{};
  std::copy_n(g.win->db.palettes.Pal[0].begin(), kStoredColours, table0.begin());
  v.colours = BlendPalettes(v.colours, table0, 0.5);
  v.palette = -1;
  v.paletteName = "Палитра 1 + Палитра 0";
  g.grid().Start(v, 5);
  const int16_t palettes = g.win->db.palettes.InxSpectrs;
  g.view.onApply();
  const Database& db = g.win->db;
  EXPECT_TRUE(db.edits.edited());
  EXPECT_EQ(db.settings.InxFn, 1);
  EXPECT_EQ(db.patterns.M[1], 5.5f);
  EXPECT_EQ(db.patterns.Mz[1], 0.5f);
  EXPECT_EQ(db.patterns.Up[1], -4);
  ASSERT_EQ(db.palettes.InxSpectrs, palettes + 1);
  EXPECT_EQ(db.palettes.StrNameSps[palettes + 1], "Палитра 1 + Палитра 0");
  EXPECT_EQ(db.patterns.Spectr[1], palettes + 1);
  EXPECT_EQ(db.settings.InxSpectr, palettes + 1);
  EXPECT_EQ(g.win.c().LblM->caption(), "5.5");
  EXPECT_EQ(g.win->stage.InxRange, 2);
  EXPECT_EQ(g.win->TakeSnapshot().T2, 1.25f);
  // Again, and with colours that are a palette of the table already: nothing is added.
  g.view.onApply();
  EXPECT_EQ(db.palettes.InxSpectrs, palettes + 1);
  v.colours = table0;
  g.grid().Start(v, 5);
  g.view.onApply();
  EXPECT_EQ(db.palettes.InxSpectrs, palettes + 1);
  EXPECT_EQ(db.patterns.Spectr[1], 0);
  EXPECT_TRUE(g.win.sys.boxes.empty());
}

TEST(Variants, ApplyOfTheValuesAlreadyThereIsNoEdit) {
  Grid g;
  g.Open();
  g.view.onApply();
  EXPECT_FALSE(g.win->db.edits.edited());
}

TEST(Variants, AForeignFormulaIsAppliedToItsPatternWhichBecomesCurrent) {
  Grid g;
  g.Open();
  g.view.onOptionsChanged(kVaryFormula);
  g.view.onCellClicked(0, false);
  const Variant v = g.grid().parent();
  ASSERT_NE(v.pattern, 1);
  g.view.onApply();
  const Database& db = g.win->db;
  EXPECT_EQ(db.settings.InxFn, v.pattern);
  EXPECT_EQ(g.win.c().CboFunction->selected(), v.pattern);
  // The formula's pattern takes the scales, shift and palette the cell was painted with.
  EXPECT_EQ(db.patterns.M[v.pattern], 3);
  EXPECT_EQ(db.patterns.Up[v.pattern], 2);
  EXPECT_EQ(db.patterns.Spectr[v.pattern], 1);
  EXPECT_EQ(g.win->TakeSnapshot().InxSpectr, 1);
}

TEST(Variants, ANewPatternTakesTheNextComposedPlaceWithItsFormulaText) {
  Grid g;
  g.Open();
  g.view.onCellClicked(3, false);
  const Variant v = g.grid().parent();
  g.view.onNewPattern();  // answers yes to filling the places up to 100
  const Database& db = g.win->db;
  ASSERT_EQ(db.patterns.InxFns, 101);
  EXPECT_EQ(db.settings.InxFn, 101);
  EXPECT_EQ(db.patterns.StrNameFn[101], v.name + " — вариант");
  EXPECT_EQ(db.patterns.M[101], v.M);
  EXPECT_EQ(db.patterns.Mz[101], v.Mz);
  EXPECT_EQ(db.patterns.Up[101], v.Up);
  EXPECT_TRUE(db.edits.edited());
  // The built-in formula as its notation, which paints the same.
  ASSERT_TRUE(g.win->UserProgram(101));
  Snapshot s = g.win->TakeSnapshot();
  EXPECT_EQ(Painted(s, 40, 25).pixels, Painted(g.v().SnapshotOf(v), 40, 25).pixels);
  // The grid goes on from the new pattern: what is applied now changes it.
  EXPECT_EQ(g.grid().parent().pattern, 101);
  EXPECT_EQ(g.grid().parent().text, g.win->userFormulas.text[101]);
  g.view.onCellClicked(0, false);
  const float M = g.grid().parent().M;
  g.view.onApply();
  EXPECT_EQ(db.patterns.M[101], M);
  EXPECT_EQ(db.patterns.M[v.pattern], 3);

  // Opened again while it is up, the window only comes forward.
  g.win->commands.Run(Command::Variants);  // the window is up: it only comes forward
  EXPECT_EQ(g.view.shows, 2);
}

TEST(Variants, ANewPatternIsRefusedWhenAllComposedPlacesAreTaken) {
  Grid g(SmallDatabase(151));
  g.Open();
  g.view.onNewPattern();
  ASSERT_EQ(g.win.sys.boxes.size(), 1u);
  EXPECT_NE(g.win.sys.boxes[0].text.find("с 101 по 150, заняты"), std::string::npos);
  EXPECT_EQ(g.win->db.patterns.InxFns, 150);
  EXPECT_FALSE(g.win->db.edits.edited());
}

TEST(Variants, TheNumbersOfAComposedFormulaChange) {
  Database db = SmallDatabase(101);
  db.patterns.InxFns = 101;
  db.patterns.StrNameFn[101] = "Свой";
  db.patterns.M[101] = 2;
  db.patterns.Mz[101] = 3;
  db.settings.InxFn = 101;
  Grid g(db);
  g.win->SetPatternFormula(101, "Z = 4 * sin(X / 3) * cos(Y * 2.5)",
                           notation::Compile("Z = 4 * sin(X / 3) * cos(Y * 2.5)").program);
  g.win->SelectPattern(101);
  g.Open();
  g.view.onOptionsChanged(kVaryNumbers);
  for (const auto& o : g.view.options) {
    if (o.flag == kVaryNumbers) {
      EXPECT_TRUE(o.enabled);
    }
  }
  g.view.onCellClicked(0, false);
  const Variant v = g.grid().parent();
  EXPECT_NE(v.text, "Z = 4 * sin(X / 3) * cos(Y * 2.5)");
  g.view.onApply();
  EXPECT_EQ(g.win->userFormulas.text[101], v.text);
  EXPECT_EQ(g.win->UserProgram(101), v.program);
  EXPECT_TRUE(g.win->db.edits.edited());
}

TEST(Variants, SavePictureWritesTheParentWithItsRecipe) {
  Grid g;
  g.Open();
  g.view.onCellClicked(5, false);
  const Variant v = g.grid().parent();
  const fs::path file =
      fs::temp_directory_path() / ("tess-variants-" + std::to_string(getpid()) + ".png");
  g.win.sys.pictureAnswers = {platform::PictureChoice{platform::PictureKind::Pattern, 64, 40, 300}};
  platform::FileDialogResult chosen;
  chosen.fileName = file.string();
  g.win.sys.saveAnswers = {chosen};
  g.view.onSavePicture();
  ASSERT_TRUE(g.win.sys.boxes.empty()) << g.win.sys.boxes[0].text;
  ASSERT_EQ(g.win.sys.pictureRequests.size(), 1u);
  EXPECT_EQ(g.win.sys.pictureRequests[0].shownWidth, 32);  // the cell as shown
  const RecipeResult read = ReadRecipeFromPng(file.string());
  fs::remove(file);
  ASSERT_TRUE(read.ok()) << testing::TextOf(read.problem);
  Recipe expected = RecipeOf(v, "TESS0707", 64, 40);
  EXPECT_EQ(read.recipe.formula, expected.formula);
  EXPECT_EQ(read.recipe.M, expected.M);
  EXPECT_EQ(read.recipe.Mz, expected.Mz);
  EXPECT_EQ(read.recipe.Up, expected.Up);
  EXPECT_EQ(read.recipe.colours, expected.colours);
  EXPECT_EQ(read.recipe.palette, expected.palette);
  EXPECT_FALSE(g.win->db.edits.edited());
}

}  // namespace
}  // namespace tess
