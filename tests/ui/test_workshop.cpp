// The workshop menu through the window: a recipe opened (the values, the palette found or
// added, the edit flag, and every refusal changing nothing), palettes out to files and back,
// a palette from a picture, the picture area copied, pictures saved with their recipe, and the
// files for print shops and looms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "image/png_encoder.h"
#include "image/recipe.h"
#include "palette/colourways.h"
#include "palette/exchange.h"
#include "render/frame.h"
#include "repeat/lattice.h"
#include "repeat/tile.h"
#include "tests/image/decoded_png.h"
#include "tests/support/fake_services.h"
#include "tests/support/problem_text.h"
#include "tests/ui/window_fixture.h"
#include "ui/colourways.h"
#include "ui/main_window.h"
#include "ui/workshop.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using platform::PictureChoice;
using platform::PictureKind;

// A folder of its own for the files of one test.
struct Folder {
  fs::path dir;
  // The folder's name joins the process id and a counter that lives as long as the process, so
  // neither two folders in one test nor test programs running side by side meet. In process 1234
  // the second folder is tess-workshop-1234-1.
  Folder() {
    static int counter = 0;
    dir = fs::temp_directory_path() /
          ("tess-workshop-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir);
  }
  // The folder goes with everything in it, so a path made from it is good only while the Folder
  // stands. A test must have read its files back before the end of the scope.
  ~Folder() { fs::remove_all(dir); }
  // Gives a plain string, as the dialog answers and the readers take it. An empty name leaves the
  // folder's path with a separator at its end, which is how the print file tests hand over a
  // folder.
  std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// Builds the answer the fake file dialog gives in place of the user. Filter index 0 is the default
// here; just the palette export test passes others, to see how the chosen filter decides the
// format.
platform::FileDialogResult Chose(const std::string& path, int filterIndex = 0) {
  platform::FileDialogResult r;
  r.fileName = path;
  r.filterIndex = filterIndex;
  return r;
}

// A small picture in two colours, with the given text chunks.
void WritePng(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& texts = {}) {
  // Three bytes a pixel, row by row: the upper two rows of the 4 x 4 picture are RGB(20, 30, 40),
  // the lower two RGB(230, 220, 200). The palette taken from a picture is checked against these
  // very numbers.
  std::vector<uint8_t> rgb;
  for (int k = 0; k < 16; ++k) {
    const bool dark = k < 8;
    rgb.insert(rgb.end(),
               {static_cast<uint8_t>(dark ? 20 : 230), static_cast<uint8_t>(dark ? 30 : 220),
                static_cast<uint8_t>(dark ? 40 : 200)});
  }
  // A failed ASSERT returns from this helper alone; the calling test is marked as failed but runs
  // on. An empty text stands for a write without a problem.
  ASSERT_EQ(testing::TextOf(WriteRgbPng(path, 4, 4, rgb, 0, texts, 1)), "");
}

// A recipe for the window's small database: pattern 2 with other values.
Recipe SmallRecipe(const Database& db, int palette) {
  // With a palette index of 0 or more the colours are copied from that palette of the table, so
  // the recipe matches it. A negative index gives a ramp of its own, where slot 3 is RGB(170, 15,
  // 99), for the tests that need a palette the table lacks.
  Recipe r;
  r.edition = "TESS0707";
  r.formula = 2;
  // The name belongs to pattern 2. A test that moves the formula to another pattern and wants the
  // recipe accepted has to set this name as well.
  r.pattern = db.patterns.StrNameFn[2];
  // 5.5 and 7.5 are exact in binary, so after the way through the recipe's text the tests can
  // compare them with plain equality.
  r.M = 5.5f;
  r.Mz = 7.5f;
  r.Up = -3;
  r.range = 1;
  r.palette = "Палитра рецепта";
  for (int k = 0; k < kStoredColours; ++k) {
    r.colours[k] = palette >= 0 ? db.palettes.Pal[palette][k] : RGB(200 - 10 * k, 5 * k, 99);
  }
  r.width = 64;
  r.height = 40;
  return r;
}

// The pixels stay the 4 x 4 picture while the recipe speaks of 64 x 40: what opening a recipe
// brings in comes from the text chunk, not from the picture around it.
void WriteRecipe(const std::string& path, const Recipe& r) {
  WritePng(path, {{kRecipeKeyword, FormatRecipe(r)}});
}

// What a refused command must have left alone.
struct Tables {
  // These are copies, not references, so they keep the state of the moment the object was made.
  // Make it after the window is set up and before the command runs, or the comparison proves
  // nothing.
  PatternTable patterns;
  PaletteTable palettes;
  Settings settings;
  // The edit flag and the chosen range are held in the window's state outside these tables, so
  // they are noted separately.
  int16_t InxChanged, InxRange;
  explicit Tables(Window& win)
      : patterns(win->db.patterns),
        palettes(win->db.palettes),
        settings(win->db.settings),
        InxChanged(win.s().db.edits.InxChanged()),
        InxRange(win.s().InxRange) {}
};
// Compares field by field with EXPECT, so one run shows every field that moved. InxFns and
// InxSpectrs are last indices: an entry appended to a table shows there even if the old rows are
// as before.
void ExpectUnchanged(Window& win, const Tables& before) {
  const Database& db = win->db;
  EXPECT_EQ(db.patterns.StrNameFn, before.patterns.StrNameFn);
  EXPECT_EQ(db.patterns.Spectr, before.patterns.Spectr);
  EXPECT_EQ(db.patterns.M, before.patterns.M);
  EXPECT_EQ(db.patterns.Mz, before.patterns.Mz);
  EXPECT_EQ(db.patterns.Up, before.patterns.Up);
  EXPECT_EQ(db.patterns.InxFns, before.patterns.InxFns);
  EXPECT_EQ(db.palettes.StrNameSps, before.palettes.StrNameSps);
  EXPECT_EQ(db.palettes.Pal, before.palettes.Pal);
  EXPECT_EQ(db.palettes.InxSpectrs, before.palettes.InxSpectrs);
  EXPECT_EQ(db.settings.InxFn, before.settings.InxFn);
  EXPECT_EQ(db.settings.InxSpectr, before.settings.InxSpectr);
  EXPECT_EQ(win.s().db.edits.InxChanged(), before.InxChanged);
  EXPECT_EQ(win.s().InxRange, before.InxRange);
}

// InxSpectrs is the last used index, not a count, so kTableSlots - 1 means that no slot is free.
// The slots from 3 on take the colours of the first three in turn, as slot 4 takes palette 1's, so
// the ramp of SmallRecipe still matches none of them and needs a new slot.
Database FullPalettes() {
  Database db = SmallDatabase();
  db.palettes.InxSpectrs = kTableSlots - 1;
  for (int p = 3; p < kTableSlots; ++p) {
    db.palettes.StrNameSps[p] = "Палитра " + std::to_string(p);
    db.palettes.Pal[p] = db.palettes.Pal[p % 3];
  }
  return db;
}

// Leaves a freshly painted frame in the picture area for the caller to read. The second click is
// needed because the button stays down after the first.
void PaintFrame(Window& win) {
  win.c().GP3DFns[1]->Click();
  win.c().GP3DFns[1]->Click();  // up again
}

// Recipes ----------------------------------------------------------------------------

TEST(Recipe, AnIdenticalPaletteIsSelectedAndTheValuesSet) {
  Window win;
  Folder files;
  const Recipe r = SmallRecipe(win->db, 0);
  WriteRecipe(files / "recipe.png", r);
  // The answer has to be in place before the command runs, since the dialog is asked for inside
  // Run.
  win.sys.fileAnswers = {Chose(files / "recipe.png")};
  win->commands.Run(Command::OpenRecipe);
  // The text after << is evaluated only when the check fails, that is when there is a box, so
  // boxes[0] is never read from an empty list. The same form is used throughout these tests.
  ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
  const Database& db = win->db;
  EXPECT_EQ(db.settings.InxFn, 2);
  EXPECT_EQ(win.c().CboFunction->selected(), 2);
  EXPECT_EQ(db.patterns.M[2], 5.5f);
  EXPECT_EQ(db.patterns.Mz[2], 7.5f);
  EXPECT_EQ(db.patterns.Up[2], -3);
  EXPECT_EQ(win.c().LblM->caption(), "5.5");
  EXPECT_EQ(win.c().LblMz->caption(), "7.5");
  EXPECT_EQ(win.c().LblUp->caption(), "-3");
  // Palette 0 has the recipe's colours: no new palette.
  EXPECT_EQ(db.palettes.InxSpectrs, 2);
  EXPECT_EQ(db.settings.InxSpectr, 0);
  EXPECT_EQ(db.patterns.Spectr[2], 0);
  EXPECT_EQ(win.c().CboSpectr->selected(), 0);
  EXPECT_EQ(win.s().InxRange, 1);
  // The button of the chosen range shows its number between dashes.
  EXPECT_EQ(win.c().CmdRange[1]->caption(), "-1-");
  EXPECT_EQ(win.s().db.edits.InxChanged(), kTrue);
}

TEST(Recipe, AnotherPaletteIsAddedAtTheEndAndShown) {
  Window win;
  Folder files;
  const Recipe r = SmallRecipe(win->db, -1);
  WriteRecipe(files / "recipe.png", r);
  win.sys.fileAnswers = {Chose(files / "recipe.png")};
  win->commands.Run(Command::OpenRecipe);
  ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
  const Database& db = win->db;
  // The last index goes from 2 to 3, so the table now holds four palettes, the number of items the
  // list must show below. ASSERT, because the lines after it read slot 3.
  ASSERT_EQ(db.palettes.InxSpectrs, 3);
  EXPECT_EQ(db.palettes.StrNameSps[3], "Палитра рецепта");
  for (int k = 0; k < kStoredColours; ++k) {
    EXPECT_EQ(db.palettes.Pal[3][k], r.colours[k]);
    EXPECT_EQ(win.c().PicSpectr[k]->background(), r.colours[k]);  // the strip shows it
  }
  // The recipe brings kStoredColours colours, and the table's palette has a slot more: it has to
  // be set to black and not left to chance.
  EXPECT_EQ(db.palettes.Pal[3][16], RGB(0, 0, 0));
  EXPECT_EQ(win.c().CboSpectr->items().size(), 4u);
  EXPECT_EQ(win.c().CboSpectr->selected(), 3);
  EXPECT_EQ(db.patterns.Spectr[2], 3);
  EXPECT_EQ(db.settings.InxSpectr, 3);
  // The same recipe again finds the palette it added.
  win.sys.fileAnswers = {Chose(files / "recipe.png")};
  win->commands.Run(Command::OpenRecipe);
  // The search goes by the colours. Were it missing, the second opening would append the same
  // palette again and the last index would be 4.
  EXPECT_EQ(db.palettes.InxSpectrs, 3);
}

TEST(Recipe, EveryRefusalSaysWhyAndChangesNothing) {
  struct Case {
    const char* what;
    // Writes the case's file. It gets the window's own database, so that a recipe can take its
    // pattern name, and in some cases its colours, from the tables it will be checked against.
    std::function<void(const std::string& path, const Database& db)> write;
    const char* says;
    // The small database serves unless a row gives its own as the fourth value.
    Database db = SmallDatabase();
  };
  // Starts from a sound recipe and changes one thing, so the refusal can come from that change
  // alone. The inner lambda holds the change by value, because it is called long after this one
  // has returned.
  const auto recipe = [](std::function<void(Recipe&)> change) {
    return [change](const std::string& path, const Database& db) {
      Recipe r = SmallRecipe(db, -1);
      change(r);
      WriteRecipe(path, r);
    };
  };
  // The table of a row has to let the refusal under test come first. Formula 101 is paired with a
  // database of 102 patterns, so its number is found and what is lacking is its formula; number 40
  // meets the small table, which doesn't reach so far. The full table meets an unaltered recipe
  // whose ramp is in no palette.
  std::vector<Case> cases = {
      {"another edition", recipe([](Recipe& r) { r.edition = "TESS0705"; }), "TESS0705"},
      {"a pattern the table lacks", recipe([](Recipe& r) { r.formula = 40; }), "номер 40"},
      {"a composed pattern without its formula", recipe([](Recipe& r) { r.formula = 101; }),
       "своей формулы", SmallDatabase(102)},
      {"no room for its palette", recipe([](Recipe&) {}),
       "места для новой палитры не осталось: в таблице уже 151 палитра.", FullPalettes()},
      // Scales the window's buttons never give: such a recipe would paint one colour.
      {"a scale of 0", recipe([](Recipe& r) { r.M = 0; }),
       "масштаб по X и Y (поле «M») должен быть числом больше 0, а не «0»"},
      {"a colour scale below 0", recipe([](Recipe& r) { r.Mz = -5; }),
       "масштаб по Z (поле «Mz») должен быть числом больше 0, а не «-5»"},
      {"a picture without a recipe",
       [](const std::string& path, const Database&) { WritePng(path); }, "нет рецепта"},
      {"a picture cut short",
       [](const std::string& path, const Database& db) {
         // Written whole and then cut to half its size, the file still begins as a PNG does. It
         // must therefore be told as cut short, unlike the next case, which is no PNG at all.
         WriteRecipe(path, SmallRecipe(db, 0));
         fs::resize_file(path, fs::file_size(path) / 2);
       },
       "обрезан"},
      {"no picture at all",
       [](const std::string& path, const Database&) { std::ofstream(path) << "format=1\n"; },
       "не картинка PNG"},
      {"a recipe with a value out of its range",
       [](const std::string& path, const Database& db) {
         // The text is altered after formatting, so the value out of range surely reaches the
         // file. Both strings are 7 characters long and the rest stays valid. If the text no
         // longer held \"range=1\", replace would throw and the test fail, rather than pass
         // without testing this.
         std::string text = FormatRecipe(SmallRecipe(db, 0));
         text.replace(text.find("range=1"), 7, "range=7");
         WritePng(path, {{kRecipeKeyword, text}});
       },
       "рецепт"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case has a new window and folder, so nothing an earlier refusal may have left can hide
    // a change or cause one.
    Window win(k.db);
    Folder files;
    const std::string path = files / "picture.png";
    k.write(path, win->db);
    // Taken once the window has opened and the file is written, so any difference found later was
    // made by the command.
    const Tables before(win);
    win.sys.fileAnswers = {Chose(path)};
    win->commands.Run(Command::OpenRecipe);
    ASSERT_EQ(win.sys.boxes.size(), 1u);
    const std::string& text = win.sys.boxes[0].text;
    // The box must give the reason, the file and the assurance that nothing changed; the tables
    // are then compared to see that the assurance holds.
    EXPECT_NE(text.find(k.says), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find("Ничего не изменено"), std::string::npos) << text;
    EXPECT_EQ(win.sys.boxes[0].title, "Открыть рецепт картинки");
    ExpectUnchanged(win, before);
  }
}

TEST(Recipe, AfterAPaletteSlideTheRecipesPaletteIsTheOnePaintedNext) {
  Window win;
  win->commands.Run(Command::PaletteCount2);  // Stop-Card: one frame of two palettes
  // After the frame the settings and the lists can stand at different palettes, so the pattern is
  // read from the settings and the palette from the list. The checks that follow make sure of this
  // starting state, without which the test would pass for no reason.
  const int16_t n = win->db.settings.InxFn;
  const int shown = win.c().CboSpectr->selected();
  ASSERT_EQ(win.c().CboFunction->selected(), n);
  ASSERT_NE(win->db.settings.InxSpectr, shown);  // the slides have stepped on
  // The recipe has the colours of the palette the list already shows. The list would look right
  // even if the setting had stayed where the slides left it, so InxSpectr is checked by itself.
  Recipe r = SmallRecipe(win->db, shown);
  r.formula = n;
  r.pattern = win->db.patterns.StrNameFn[n];
  // Handed over directly, without a file or a dialog; the second argument stands where the file's
  // path would.
  ASSERT_TRUE(win->workshop().TakeRecipe(r, "recipe.png"));
  EXPECT_EQ(win->db.settings.InxSpectr, shown);
  EXPECT_EQ(win->db.patterns.Spectr[n], shown);
  for (int k = 0; k < kStoredColours; ++k) {
    EXPECT_EQ(win.c().PicSpectr[k]->background(), r.colours[k]);
  }
  EXPECT_EQ(win.c().LblSps[win.s().NumSps]->caption(), win->db.palettes.StrNameSps[shown]);
}

// Palettes ---------------------------------------------------------------------------

TEST(Recipe, PaintsAgainFromTheRecipesT2AndNamesThePatternInTheHeader) {
  // Formula 43 reads T2 without setting it: the picture depends on where T2 stood.
  Window win(SmallDatabase(44));
  Folder files;
  Recipe r = SmallRecipe(win->db, 0);
  // The database above holds 44 patterns so that index 43, the last, exists. Formula and name are
  // moved together to agree with the table.
  r.formula = 43;
  r.pattern = win->db.patterns.StrNameFn[43];
  r.range = 0;
  r.T2 = 1.5f;
  WriteRecipe(files / "recipe.png", r);
  win.sys.fileAnswers = {Chose(files / "recipe.png")};
  win->commands.Run(Command::OpenRecipe);
  ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
  // The captions are read before anything is painted, so they must come from opening the recipe
  // and not from the next frame.
  EXPECT_EQ(win.c().LblFns[1]->caption(), win->db.patterns.StrNameFn[43]);
  EXPECT_EQ(win.c().LblSps[1]->caption(), win->db.palettes.StrNameSps[0]);

  PaintFrame(win);
  const platform::Picture& surf = *win.c().PicSurf;
  // A second rendering made straight from the tables, at the size of the picture area and with T2
  // at 1.5. If the window painted from another T2, its pixels would differ from these.
  FrameRequest f;
  f.library = win->edition().library;
  f.patterns = &win->db.patterns;
  f.palettes = &win->db.palettes;
  f.InxFn = 43;
  f.InxSpectr = 0;
  f.width = surf.pixelWidth();
  f.height = surf.pixelHeight();
  f.T2 = 1.5f;
  std::vector<uint8_t> rgb;
  RenderFrame(f, rgb);
  // The renderer gives three bytes a pixel and the window's picture one 32-bit value, so the bytes
  // are turned by the same ToDisplay before the two are compared whole.
  std::vector<uint32_t> expected;
  for (size_t k = 0; k + 2 < rgb.size(); k += 3) {
    expected.push_back(platform::Picture::ToDisplay(RGB(rgb[k], rgb[k + 1], rgb[k + 2])));
  }
  EXPECT_EQ(surf.pixels(), expected);
}

TEST(Palettes, ExportedAndImportedAgainInBothFormats) {
  struct Case {
    const char* typed;  // the name as given in the dialog
    int filterIndex;
    const char* written;
    int added;  // palettes the file brings back
  };
  // An ending typed in the name decides the format; without one the filter does. So \"p\" becomes
  // p.gpl under filter 0 and p.ase under filter 1, while \"p.ase\" stays as it is under filter 0.
  // Filter 3 writes the whole table, three palettes, into one .ase file.
  for (const Case& k :
       {Case{"p.gpl", 0, "p.gpl", 1}, Case{"p", 0, "p.gpl", 1}, Case{"p", 1, "p.ase", 1},
        Case{"p.ase", 0, "p.ase", 1}, Case{"all", 3, "all.ase", 3}}) {
    SCOPED_TRACE(std::string(k.typed) + " with filter " + std::to_string(k.filterIndex));
    Window win;
    Folder files;
    win.sys.saveAnswers = {Chose(files / k.typed, k.filterIndex)};
    win->commands.Run(Command::ExportPalette);
    ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
    ASSERT_EQ(win.sys.saveDialogs.size(), 1u);
    // The name offered in the dialog is the current palette's, here palette 1, whatever name the
    // user then types.
    EXPECT_EQ(win.sys.saveDialogs[0].fileName, "Палитра 1.gpl");
    const std::string path = files / k.written;
    ASSERT_TRUE(fs::exists(path));

    // A copy from before the import, since the command is about to add to the table itself.
    const PaletteTable before = win->db.palettes;
    win.sys.fileAnswers = {Chose(path)};
    win->commands.Run(Command::ImportPalette);
    ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
    const PaletteTable& t = win->db.palettes;
    // The palettes brought in have the colours of ones already there and are added all the same:
    // an import, unlike a recipe, doesn't look for an identical palette.
    ASSERT_EQ(t.InxSpectrs, 2 + k.added);
    for (int j = 0; j < k.added; ++j) {
      const int from = k.added == 1 ? 1 : j;  // the current palette, or all in their order
      EXPECT_EQ(t.StrNameSps[3 + j], before.StrNameSps[from]);
      // The palettes are compared whole, so no colour may be changed by the way through either
      // format.
      EXPECT_EQ(t.Pal[3 + j], before.Pal[from]);
    }
    // The first one brought in is the current pattern's palette, in the list and the strip.
    EXPECT_EQ(win->db.settings.InxSpectr, 3);
    EXPECT_EQ(win->db.patterns.Spectr[win->db.settings.InxFn], 3);
    EXPECT_EQ(win.c().CboSpectr->items().size(), static_cast<size_t>(3 + k.added));
    EXPECT_EQ(win.c().CboSpectr->selected(), 3);
    // One slot of the strip is enough to tell whose colours it shows: palette 1's after a single
    // export, palette 0's when the file held the whole table.
    EXPECT_EQ(win.c().PicSpectr[5]->background(), before.Pal[k.added == 1 ? 1 : 0][5]);
    EXPECT_EQ(win.s().db.edits.InxChanged(), kTrue);
  }
}

TEST(Palettes, AFileOfOtherThanSixteenColoursIsBlendedToSixteen) {
  Window win;
  Folder files;
  // The stream is a temporary, closed at the end of this statement, so its contents are on disk
  // before the import reads the file. A named stream would have to be closed first.
  std::ofstream(files / "two.gpl") << "GIMP Palette\nName: Два цвета\n0 0 0\n255 255 255\n";
  win.sys.fileAnswers = {Chose(files / "two.gpl")};
  win->commands.Run(Command::ImportPalette);
  ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
  const PaletteTable& t = win->db.palettes;
  ASSERT_EQ(t.InxSpectrs, 3);
  EXPECT_EQ(t.StrNameSps[3], "Два цвета");
  EXPECT_EQ(t.Pal[3][0], RGB(0, 0, 0));
  EXPECT_EQ(t.Pal[3][15], RGB(255, 255, 255));
  // The two colours of the file keep the ends and the 14 between are blended. Each must be
  // strictly lighter than the one before, so a palette that merely repeats the two colours fails.
  for (int k = 1; k < 16; ++k) EXPECT_GT(Red(t.Pal[3][k]), Red(t.Pal[3][k - 1]));  // dark to light
}

TEST(Palettes, TheGraphIsDrawnAgainInTheImportedColours) {
  Window win;
  Folder files;
  std::ofstream out(files / "new.gpl");
  out << "GIMP Palette\nName: Новая\n";
  // Colours from RGB(250, 0, 201) to RGB(235, 45, 201), chosen by formula so that the new palette
  // can be told from the old ones in the pixels.
  for (int k = 0; k < 16; ++k) out << 250 - k << " " << 3 * k << " 201\n";
  // Needed here because the stream has a name and lives on: without it part of the text could
  // still be in the buffer when the import reads.
  out.close();
  win.sys.fileAnswers = {Chose(files / "new.gpl")};
  win->commands.Run(Command::ImportPalette);
  ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
  const PaletteTable& t = win->db.palettes;
  ASSERT_EQ(win->db.settings.InxSpectr, 3);
  // The new palette goes in with all its slots, the old ones with their stored colours alone.
  // Pixels are compared in display form, so both sets are converted first.
  std::set<uint32_t> palette3, others;
  for (int k = 0; k < kPaletteSlots; ++k) palette3.insert(platform::Picture::ToDisplay(t.Pal[3][k]));
  for (int p = 0; p < 3; ++p) {
    for (int k = 0; k < kStoredColours; ++k) others.insert(platform::Picture::ToDisplay(t.Pal[p][k]));
  }
  int inNew = 0;
  for (uint32_t px : win.c().PicGraph->pixels()) {
    // A pixel counts against the graph only if its colour is in an old palette and not in the new
    // one. Colours they share, and colours in no palette, are let through.
    EXPECT_FALSE(others.count(px) && !palette3.count(px)) << "an old palette's colour";
    inNew += palette3.count(px) ? 1 : 0;
  }
  // Without this an empty graph would pass, as it has no old colours either.
  EXPECT_GT(inNew, 0);
}

TEST(Palettes, AFullTableTakesNoneAndSaysSo) {
  // Both commands end in a new palette, so both have to look for room before they open their
  // dialog and must give the same words.
  for (const Command command : {Command::ImportPalette, Command::PaletteFromPicture}) {
    Window win(FullPalettes());
    const Tables before(win);
    win->commands.Run(command);
    ASSERT_EQ(win.sys.boxes.size(), 1u);
    EXPECT_EQ(win.sys.boxes[0].text,
              "В таблице палитр нет места для новой: в ней уже 151 палитра. Палитра не добавлена.");
    EXPECT_TRUE(win.sys.fileDialogs.empty());  // not asked for a file it could not take
    ExpectUnchanged(win, before);
  }
}

// What the table cannot keep of a file's palettes is said, in one box: the palettes left out
// for want of room, colours blended into 16, characters of a name dropped.
// What the workshop and the composer may ask of the window where the tables cannot take it.
TEST(Palettes, TheWindowRefusesWhatItsTablesCannotHold) {
  Window win(FullPalettes());
  const Tables before(win);
  const size_t listed = win.c().CboSpectr->items().size();
  // The number of the new palette is the usual result; -1 says that there was no room and nothing
  // was added.
  EXPECT_EQ(win->AddPalette("Ещё одна", {}), -1);
  MainWindow::PatternRow row{"Узор за краем", 0, 2, 1, 0};
  // A pattern may not be put where it would leave a gap: with a last index of 2, writing at 4
  // would leave slot 3 without a pattern. The next line tries the other side, below 0.
  EXPECT_FALSE(win->PutPattern(static_cast<int16_t>(win->db.patterns.InxFns + 2), row));
  EXPECT_FALSE(win->PutPattern(-1, row));
  // kTableSlots is one past the last slot. This call and the next give no result to check, so the
  // comparison with the tables before is what shows that they did nothing.
  win->ReplacePatternValues(kTableSlots, 1, 1, 1);
  win->ChooseRange(3);
  ExpectUnchanged(win, before);
  EXPECT_EQ(win.c().CboSpectr->items().size(), listed);
}

TEST(Palettes, WhatAnImportLosesIsSaid) {
  Database db = FullPalettes();
  // The table is full up to its last slot, and lowering the last index by one frees just that one.
  db.palettes.InxSpectrs = kTableSlots - 2;  // room for one
  Window win(db);
  Folder files;
  std::vector<NamedPalette> palettes = {
      {"Ковёр 日本", {}}, {"Второй", {RGB(1, 2, 3)}}, {"Третий", {RGB(4, 5, 6)}}};
  // The first palette gets 40 colours, so it must be blended, and its name has characters outside
  // Windows-1251. At k = 39 the channels are 234 and 21, still within a byte.
  for (int k = 0; k < 40; ++k) palettes[0].colours.push_back(RGB(6 * k, 100, 255 - 6 * k));
  // The writer returns a problem if there is one, so false means that the file was written.
  ASSERT_FALSE(WritePaletteFile(files / "p.ase", PaletteFormat::Ase, "", palettes));
  win.sys.fileAnswers = {Chose(files / "p.ase")};
  win->commands.Run(Command::ImportPalette);
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  // One box tells the three losses in order: 3 palettes in the file with room for 1, so 2 left
  // out; 40 colours blended into 16; the name cut, the space before the dropped characters with
  // it. The other two palettes have one colour each, yet nothing is said of their blending, as
  // they were not added.
  EXPECT_EQ(win.sys.boxes[0].text,
            "В файле " + files / "p.ase" +
                " 3 палитры, а в таблице палитр нашлось место только для 1: добавлены первые из "
                "них, 2 палитры не добавлены.\n"
                "В палитре «Ковёр» 40 цветов, а в палитре программы их 16: соседние цвета "
                "смешаны в 16.\n"
                "Имя «Ковёр 日本» записано как «Ковёр»: в имени палитры бывают только буквы и "
                "знаки кодировки Windows-1251, без двойных кавычек, не больше 64, остальное "
                "отброшено.");
  EXPECT_EQ(win->db.palettes.InxSpectrs, kTableSlots - 1);
  EXPECT_EQ(win->db.palettes.StrNameSps[kTableSlots - 1], "Ковёр");
}

TEST(Palettes, ADamagedFileIsReportedAndNothingAdded) {
  Window win;
  Folder files;
  std::ofstream(files / "bad.ase") << "ASEF";  // its signature, and nothing after it
  const Tables before(win);
  win.sys.fileAnswers = {Chose(files / "bad.ase")};
  win->commands.Run(Command::ImportPalette);
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_NE(win.sys.boxes[0].text.find("Ничего не изменено"), std::string::npos);
  ExpectUnchanged(win, before);
}

TEST(Palettes, APaletteFromAPictureIsAddedDarkToLight) {
  Window win;
  Folder files;
  WritePng(files / "ткань.png");
  win.sys.fileAnswers = {Chose(files / "ткань.png")};
  win->commands.Run(Command::PaletteFromPicture);
  ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
  // The work was handed over as one background task, and the fake services have finished it by the
  // time Run returns, so the table can be checked at once.
  EXPECT_EQ(win.sys.tasks.size(), 1u);  // in the background
  const PaletteTable& t = win->db.palettes;
  ASSERT_EQ(t.InxSpectrs, 3);
  // The palette is named after the file, without its folder and ending.
  EXPECT_EQ(t.StrNameSps[3], "ткань");
  // The picture has just two colours, and they take the ends, the darker one first; the strip's
  // first square must then show the dark one.
  EXPECT_EQ(t.Pal[3][0], RGB(20, 30, 40));
  EXPECT_EQ(t.Pal[3][15], RGB(230, 220, 200));
  EXPECT_EQ(win->db.settings.InxSpectr, 3);
  EXPECT_EQ(win.c().PicSpectr[0]->background(), RGB(20, 30, 40));
}

// Pictures ---------------------------------------------------------------------------

// Paints one Stop-Card frame of the current pattern in the window.
std::vector<uint32_t> PixelsOf(const testing::DecodedPng& png) {
  // Brings a decoded file into the form of the window's picture, one display value a pixel, so
  // that the two can be compared as whole vectors.
  std::vector<uint32_t> out;
  for (size_t k = 0; k + 2 < png.rgb.size(); k += 3) {
    out.push_back(platform::Picture::ToDisplay(RGB(png.rgb[k], png.rgb[k + 1], png.rgb[k + 2])));
  }
  return out;
}

TEST(Pictures, TheCurrentPatternIsTheOneTheListsShowAfterAFrameOfSeveralCells) {
  Window win;
  Folder files;
  win.c().GP3DFns[2]->Click();  // Stop-Card: one frame of patterns 1 and 2
  // These two checks hold the starting state in place: the lists show pattern 2 while the settings
  // have gone on. If both stood at the same pattern, the test couldn't tell which one the export
  // follows.
  ASSERT_EQ(win.c().CboFunction->selected(), 2);
  ASSERT_NE(win->db.settings.InxFn, 2);  // the slides have stepped on to the next pattern
  win.sys.pictureAnswers = {PictureChoice{PictureKind::Pattern, 64, 40, 96}};
  // The name is given without an ending, and the file read back below is current.png.
  win.sys.saveAnswers = {Chose(files / "current")};
  win->commands.Run(Command::SavePicture);
  ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
  // The palette is looked up through the list's selection and not through the settings, for the
  // same reason as the pattern. The recipe in the file has to name the same pair.
  EXPECT_EQ(win.sys.pictureRequests.at(0).current,
            "Текущий узор: «Узор номер 2» (номер 2), палитра «" +
                win->db.palettes.StrNameSps[win.c().CboSpectr->selected()] + "».");
  EXPECT_EQ(win.sys.saveDialogs.at(0).fileName, "Узор номер 2.png");
  const RecipeResult read = ReadRecipeFromPng(files / "current.png");
  ASSERT_TRUE(read.ok()) << testing::TextOf(read.problem);
  EXPECT_EQ(read.recipe.formula, 2);
  EXPECT_EQ(read.recipe.palette, win->db.palettes.StrNameSps[win.c().CboSpectr->selected()]);
}

TEST(Pictures, CopyPutsThePictureAreaOnTheClipboard) {
  Window win;
  // A frame is painted first, so that there is a picture to compare with the clipboard and not
  // merely two blank areas.
  PaintFrame(win);
  win->commands.Run(Command::CopyPicture);
  const platform::Picture& surf = *win.c().PicSurf;
  EXPECT_EQ(win.sys.clipboard.width, surf.pixelWidth());
  EXPECT_EQ(win.sys.clipboard.height, surf.pixelHeight());
  EXPECT_EQ(win.sys.clipboard.pixels, surf.pixels());
}

TEST(Pictures, APatternAtASizeCarriesTheRecipeOfTheCurrentPattern) {
  for (const PictureKind kind : {PictureKind::Pattern, PictureKind::Repeat}) {
    const bool repeat = kind == PictureKind::Repeat;
    SCOPED_TRACE(repeat ? "repeat" : "pattern");
    Window win;
    Folder files;
    // Moves the range to 2, away from where the window starts, so the recipe's range of 2 must
    // come from the window's state.
    win.c().CmdRange[2]->onClick();
    const int beeps = win.sys.beeps;
    win.sys.pictureAnswers = {PictureChoice{kind, 64, 40, 300}};
    win.sys.saveAnswers = {Chose(files / "picture")};  // the ending comes by itself
    win->commands.Run(Command::SavePicture);
    ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
    ASSERT_EQ(win.sys.saveDialogs.size(), 1u);
    EXPECT_EQ(win.sys.saveDialogs[0].fileName,
              repeat ? "Узор номер 1 — раппорт.png" : "Узор номер 1.png");
    const std::string path = files / "picture.png";
    const RecipeResult read = ReadRecipeFromPng(path);
    ASSERT_TRUE(read.ok()) << testing::TextOf(read.problem);
    const Recipe& r = read.recipe;
    const Database& db = win->db;
    EXPECT_EQ(r.edition, "TESS0707");
    EXPECT_EQ(r.formula, db.settings.InxFn);
    EXPECT_EQ(r.pattern, db.patterns.StrNameFn[1]);
    EXPECT_EQ(r.M, db.patterns.M[1]);
    EXPECT_EQ(r.Mz, db.patterns.Mz[1]);
    EXPECT_EQ(r.Up, db.patterns.Up[1]);
    EXPECT_EQ(r.range, 2);
    EXPECT_EQ(r.palette, db.palettes.StrNameSps[1]);
    // Compares as many colours as the recipe holds. The table's palette may be longer, so its
    // length is not compared.
    EXPECT_TRUE(std::equal(r.colours.begin(), r.colours.end(), db.palettes.Pal[1].begin()));
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.height, 40);
    // A repeat asked for without naming its kind is the mirrored one.
    EXPECT_EQ(r.repeat, repeat ? Repeat::Mirror : Repeat::None);
    EXPECT_EQ(read.dpi, 300);
    const testing::DecodedPng png = testing::DecodePng(path);
    ASSERT_TRUE(png.ok);
    // The mirrored tile holds the picture and its mirror images, so it is twice as wide and as
    // high: 64 x 40 becomes 128 x 80. The recipe keeps the size of the single picture.
    EXPECT_EQ(png.width, repeat ? 128 : 64);
    EXPECT_EQ(png.height, repeat ? 80 : 40);
    EXPECT_EQ(win.sys.beeps, beeps + 1);  // as a save of the tables does
    // The next time the dialog offers what was chosen.
    win->commands.Run(Command::SavePicture);
    ASSERT_EQ(win.sys.pictureRequests.size(), 2u);
    EXPECT_EQ(win.sys.pictureRequests[1].initial.kind, kind);
    EXPECT_EQ(win.sys.pictureRequests[1].initial.width, 64);
  }
}

TEST(Pictures, AsShownIsThePictureAreaPixelForPixel) {
  Window win;
  Folder files;
  PaintFrame(win);
  const platform::Picture& surf = *win.c().PicSurf;
  // The size and resolution are 0 because the file takes its size from the picture area, not from
  // the choice.
  win.sys.pictureAnswers = {PictureChoice{PictureKind::AsShown, 0, 0, 0}};
  win.sys.saveAnswers = {Chose(files / "shown.png")};
  win->commands.Run(Command::SavePicture);
  ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
  const testing::DecodedPng png = testing::DecodePng(files / "shown.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, surf.pixelWidth());
  EXPECT_EQ(png.height, surf.pixelHeight());
  // Written with a palette and not as full RGB, so the order of its colours can be checked as well
  // as its pixels.
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(PixelsOf(png), surf.pixels());
  // Its palette is the current palette's slots in their order, as the painted pictures'.
  const auto& slots = win->db.palettes.Pal[win->db.settings.InxSpectr];
  // Checked before the loop reads the entries: at least the 16 colours, and at most one slot more.
  ASSERT_GE(png.palette.size(), 16u);
  EXPECT_LE(png.palette.size(), 17u);
  for (int k = 0; k < static_cast<int>(png.palette.size()); ++k) {
    EXPECT_EQ(png.palette[k], slots[k]) << k;
  }
  EXPECT_EQ(png.texts.at("Title"), win->db.patterns.StrNameFn[1]);
  // A one-cell frame of the current pattern, whole: its recipe paints it again.
  const RecipeResult read = ReadRecipeFromPng(files / "shown.png");
  ASSERT_TRUE(read.ok()) << testing::TextOf(read.problem);
  EXPECT_EQ(read.recipe.width, surf.pixelWidth());
  EXPECT_EQ(read.recipe.formula, 1);

  // Once the scale has changed, the picture is no longer what the values paint: no recipe.
  win->ScaleCommand(MainWindow::Scale::M, true, 0);
  // The scale was changed but nothing was painted since, so the picture area still shows the old
  // frame. The second export must save that frame as it is and leave the recipe out, because the
  // values would now give another picture. The title stays, since the pattern is the same.
  win.sys.pictureAnswers = {PictureChoice{PictureKind::AsShown, 0, 0, 0}};
  win.sys.saveAnswers = {Chose(files / "changed.png")};
  win->commands.Run(Command::SavePicture);
  const testing::DecodedPng changed = testing::DecodePng(files / "changed.png");
  ASSERT_TRUE(changed.ok);
  EXPECT_EQ(PixelsOf(changed), surf.pixels());
  EXPECT_EQ(changed.texts.count(kRecipeKeyword), 0u);
  EXPECT_EQ(changed.texts.count("Title"), 1u);
}

TEST(Pictures, ACancelledOrFailedExportLeavesNoFile) {
  Window win;
  Folder files;
  const int beeps = win.sys.beeps;
  // 0 cancels the work at its first chance; -1, set further down, lets it run to the end.
  win.sys.cancelAfter = 0;
  win.sys.pictureAnswers = {PictureChoice{PictureKind::Pattern, 300, 200, 300}};
  win.sys.saveAnswers = {Chose(files / "cancelled.png")};
  win->commands.Run(Command::SavePicture);
  EXPECT_TRUE(win.sys.boxes.empty());
  EXPECT_FALSE(fs::exists(files / "cancelled.png"));
  // The folder must be empty, which also rules out a part-written file under another name.
  EXPECT_TRUE(fs::is_empty(files.dir));

  win.sys.cancelAfter = -1;
  // The folder in this path doesn't exist, so the failure comes from writing the file, after the
  // picture was chosen and named.
  const std::string nowhere = files / "no such folder/picture.png";
  win.sys.pictureAnswers = {PictureChoice{PictureKind::Pattern, 30, 20, 300}};
  win.sys.saveAnswers = {Chose(nowhere)};
  win->commands.Run(Command::SavePicture);
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_NE(win.sys.boxes[0].text.find(nowhere), std::string::npos) << win.sys.boxes[0].text;
  // The count is from before both attempts: neither the cancelled nor the failed one may sound
  // like a save.
  EXPECT_EQ(win.sys.beeps, beeps);
}

TEST(Pictures, APictureTooLargeIsRefusedBeforeTheSaveDialog) {
  Window win;
  // One pixel past the limit of 20000 the message has to name. No save answer is prepared, as the
  // dialog must not be reached.
  win.sys.pictureAnswers = {PictureChoice{PictureKind::Pattern, 20001, 100, 300}};
  win->commands.Run(Command::SavePicture);
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_NE(win.sys.boxes[0].text.find("20000"), std::string::npos);
  EXPECT_TRUE(win.sys.saveDialogs.empty());
}

TEST(Pictures, TheRepeatPreviewTilesMirrorImages) {
  Window win;
  const platform::PictureDialogRequest request = win->workshop().PictureRequest();
  ASSERT_TRUE(request.preview);
  // The preview takes the flag by reference so that it can be stopped while it runs; here it stays
  // false and the preview must finish.
  std::atomic<bool> cancelled{false};
  platform::Image out;
  // Tiles of 2 x 10 by 2 x 5 pixels: three each way fill the preview.
  ASSERT_TRUE(request.preview(PictureChoice{PictureKind::Repeat, 400, 200, 300}, 60, 30, cancelled,
                              out, {}));
  // A 400 x 200 picture gives a mirrored tile of 800 x 400. At a fortieth of its size that is 20 x
  // 10, which fits three times each way into 60 x 30.
  ASSERT_EQ(out.width, 60);
  ASSERT_EQ(out.height, 30);
  // Pixels lie row by row, 60 to a row.
  const auto at = [&](int x, int y) { return out.pixels[static_cast<size_t>(y) * 60 + x]; };
  int differing = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 60; ++x) {
      // Each pixel is compared with its mirror image in the first tile, which tests the folding
      // and the tiling at once: x = 3 and x = 23 must both equal x = 16. The misses are counted,
      // so a fault gives one message and not thousands.
      differing += at(x, y) != at(19 - x % 20, y);  // mirrored within a tile
      differing += at(x, y) != at(x, 9 - y % 10);
    }
  }
  EXPECT_EQ(differing, 0);
  // A picture of one colour would pass the mirror test too, so two points of the same quarter must
  // differ.
  EXPECT_NE(at(0, 0), at(9, 4));  // a pattern, not one colour
}

TEST(Pictures, ATrueRepeatIsATileOfThePatternsOwnPeriods) {
  // Pattern 1 repeats every π across and down: |sin X| + |cos Y|.
  Window win;
  Folder files;
  win.sys.pictureAnswers = {
      PictureChoice{PictureKind::Repeat, 120, 120, 100, platform::RepeatKind::HalfDrop}};
  win.sys.saveAnswers = {Chose(files / "drop.png")};
  win->commands.Run(Command::SavePicture);
  ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
  const RecipeResult read = ReadRecipeFromPng(files / "drop.png");
  ASSERT_TRUE(read.ok()) << testing::TextOf(read.problem);
  const Recipe& r = read.recipe;
  EXPECT_EQ(r.repeat, Repeat::HalfDrop);
  EXPECT_EQ(r.tileWidth, r.width);
  EXPECT_EQ(r.tileHeight, r.height);
  // The neighbouring column is shifted by half the height, and only an even height makes that a
  // whole number of pixels.
  EXPECT_EQ(r.height % 2, 0);
  // Whole periods each way, a half-drop's height an even number of them, at a scale near
  // the pattern's own.
  const double W = PlaneStep(r.M, r.width) * r.width, H = PlaneStep(r.M, r.width) * r.height;
  const double pi = 3.14159265358979;
  // The distance to the nearest whole number of periods. For the height the unit is 2π, because
  // half of it, the shift of a half-drop, must itself be a whole period.
  EXPECT_NEAR(W / pi, std::round(W / pi), 1e-4) << W;
  EXPECT_NEAR(H / (2 * pi), std::round(H / (2 * pi)), 1e-4) << H;
  // To fit whole periods into the pixels asked for, the tile may change M, though by no more than
  // 30 percent. The recipe carries the changed value.
  EXPECT_NEAR(r.M, win->db.patterns.M[1], 0.3 * win->db.patterns.M[1]);

  // The preview: tiles three and more each way, seams marked, the tile said.
  const platform::PictureDialogRequest request = win->workshop().PictureRequest();
  std::atomic<bool> cancelled{false};
  platform::Image out;
  PictureChoice choice{PictureKind::Repeat, 120, 120, 100, platform::RepeatKind::HalfDrop, true};
  ASSERT_TRUE(request.preview(choice, 90, 90, cancelled, out, {}));
  EXPECT_NE(out.note.find("Раппорт «со сдвигом по вертикали на половину»"), std::string::npos)
      << out.note;
  // Opaque black is the mark of a seam. The same tile drawn with seams off must have another
  // colour there, so the black isn't the pattern's own.
  EXPECT_EQ(out.pixels[0], 0xFF000000u);  // a seam at the first tile's corner
  choice.seams = false;
  ASSERT_TRUE(request.preview(choice, 90, 90, cancelled, out, {}));
  EXPECT_NE(out.pixels[0], 0xFF000000u);
}

TEST(Pictures, WithoutPeriodsTheDialogSaysSoAndTheFoldsStillSave) {
  // 51 patterns, so that index 50 chosen below is the last of the table.
  Window win(SmallDatabase(51));
  Folder files;
  win->SelectPattern(50);  // sin(X * Y) and a bump at the middle: no period at all
  const platform::PictureDialogRequest request = win->workshop().PictureRequest();
  std::atomic<bool> cancelled{false};
  platform::Image out;
  // The preview still succeeds when there is no true repeat; the reason and the folds offered
  // instead are in the note, not in the result.
  ASSERT_TRUE(request.preview(
      PictureChoice{PictureKind::Repeat, 100, 100, 100, platform::RepeatKind::Straight}, 60, 60,
      cancelled, out, {}));
  EXPECT_NE(out.note.find("истинного раппорта нет"), std::string::npos) << out.note;
  EXPECT_NE(out.note.find("калейдоскопы p4m, p3m1 и p6m"), std::string::npos) << out.note;
  win.sys.pictureAnswers = {
      PictureChoice{PictureKind::Repeat, 100, 100, 100, platform::RepeatKind::Straight}};
  win.sys.saveAnswers = {Chose(files / "none.png")};
  win->commands.Run(Command::SavePicture);
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_NE(win.sys.boxes[0].text.find("истинного раппорта нет"), std::string::npos);
  EXPECT_FALSE(fs::exists(files / "none.png"));

  // The refusal's box is cleared so that the check after the second save sees just what that save
  // has to say.
  win.sys.boxes.clear();
  win.sys.pictureAnswers = {
      PictureChoice{PictureKind::Repeat, 100, 100, 100, platform::RepeatKind::P6m}};
  win.sys.saveAnswers = {Chose(files / "hex.png")};
  win->commands.Run(Command::SavePicture);
  ASSERT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
  const testing::DecodedPng png = testing::DecodePng(files / "hex.png");
  ASSERT_TRUE(png.ok);
  // The expected size comes from FoldForTile for the same 100 x 100, as a fold sets its tile's
  // size by its own geometry.
  const FoldSize f = FoldForTile(Fold::P6m, 100, 100);
  EXPECT_EQ(png.width, f.tileWidth);
  EXPECT_EQ(png.height, f.tileHeight);
  EXPECT_EQ(ReadRecipeFromPng(files / "hex.png").recipe.repeat, Repeat::P6m);
}

TEST(Pictures, PresetsAndFileNames) {
  // Doubled, 6000 x 4000 gives 12000 x 8000, within the limit; four times the width would be
  // 24000. The paper sizes are at 300 dots an inch: 210 mm / 25.4 x 300 is 2480 pixels, the short
  // side of A4.
  const std::vector<platform::PicturePreset> presets = PicturePresets(6000, 4000);
  std::vector<std::string> names;
  for (const auto& p : presets)
    names.push_back(p.name + " " + std::to_string(p.width) + "x" + std::to_string(p.height));
  // Four times the area would be beyond 20000 pixels.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Как область картинки 6000x4000", "Вдвое больше 12000x8000",
                                      "A4, книжная 2480x3508", "A4, альбомная 3508x2480",
                                      "A3, книжная 3508x4961", "A3, альбомная 4961x3508"}));
  // Each character that can't stand in a file name becomes one underscore, and spaces inside the
  // name stay. Spaces and dots at the ends are taken off; if nothing is left, as with \" .. \",
  // the second argument is used.
  EXPECT_EQ(FileNameOf("Узор: 1/2 \"лучший\"", "x"), "Узор_ 1_2 _лучший_");
  EXPECT_EQ(FileNameOf(" .. ", "Узор 5"), "Узор 5");
  EXPECT_EQ(FileNameOf("..скрытый.", "x"), "скрытый");
}

TEST(PrintFiles, TheDialogsChoiceIsPaintedIntoASetMatchedToTheLibrary) {
  Window win;
  Folder files;
  std::ofstream(files / "yarn.csv") << "name,hex\nУголь,#050505\n\"Снег\",#FAFAFA\nбрак,#GG0000\n";
  platform::PrintFilesChoice c;
  c.picture = platform::PrintFileKind::Tiff;
  c.separations = platform::SeparationKind::Png;
  c.width = 48;
  c.height = 30;
  c.dpi = 150;
  c.colours = 3;
  c.library = files / "yarn.csv";
  c.folder = files / "";
  c.stem = "Набор";
  win.sys.printAnswers = {c};
  const int beeps = win.sys.beeps;
  win->commands.Run(Command::PrintFiles);
  ASSERT_EQ(win.sys.printRequests.size(), 1u);
  const platform::PrintFilesRequest& r = win.sys.printRequests[0];
  // Before anything was chosen the dialog offers the current pattern's name; the stem in the
  // answer takes its place in the file names.
  EXPECT_EQ(r.initial.stem, "Узор номер 1");
  EXPECT_TRUE(std::equal(r.palette.begin(), r.palette.end(), win->db.palettes.Pal[1].begin()));
  // "Подобрать по библиотеке": a line a slot with its ΔE.
  const std::string matched = r.match(files / "yarn.csv");
  EXPECT_NE(matched.find("Цвет 15 "), std::string::npos) << matched;
  EXPECT_NE(matched.find("ΔE2000 "), std::string::npos) << matched;
  EXPECT_NE(matched.find("строка 4"), std::string::npos) << matched;
  // A library that can't be read gives a text naming the file where the matches would stand, so
  // the dialog has something to show.
  EXPECT_NE(r.match(files / "none.csv").find("none.csv"), std::string::npos);
  // The damaged line is told, and the set written.
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_NE(win.sys.boxes[0].text.find("строка 4"), std::string::npos) << win.sys.boxes[0].text;
  EXPECT_EQ(win.sys.beeps, beeps + 1);
  ASSERT_TRUE(fs::exists(files / "Набор.tif"));
  ASSERT_TRUE(fs::exists(files / "Набор — цвета.csv"));
  size_t separations = 0;
  for (const auto& e : fs::directory_iterator(files.dir)) {
    // Counted by the ending, since the .tif picture and the .csv report lie in the same folder.
    separations += e.path().extension() == ".png" ? 1 : 0;
  }
  EXPECT_GE(separations, 1u);
  // 3 is the number of colours asked for and so the upper bound; the exact number isn't fixed, for
  // the picture may do with fewer.
  EXPECT_LE(separations, 3u);

  // A library that cannot be read: said, and nothing written.
  Folder other;
  // A second folder, so that an empty one proves this run wrote nothing. The boxes aren't cleared,
  // hence the count of 2 and the index 1 below.
  c.folder = other / "";
  c.library = other / "missing.csv";
  win.sys.printAnswers = {c};
  win->commands.Run(Command::PrintFiles);
  ASSERT_EQ(win.sys.boxes.size(), 2u);
  EXPECT_NE(win.sys.boxes[1].text.find("missing.csv"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(other.dir));
  // The dialog offers the last choice again.
  win->commands.Run(Command::PrintFiles);
  // The last choice is kept even though its files could not be written.
  EXPECT_EQ(win.sys.printRequests.back().initial.colours, 3);
}

TEST(PrintFiles, ARepeatsTileIsWrittenOrWhyThePatternHasNoneIsSaid) {
  Window win(SmallDatabase(51));
  Folder files;
  win->SelectPattern(50);  // no period at all
  platform::PrintFilesChoice c;
  c.separations = platform::SeparationKind::Tiff;
  c.width = c.height = 60;
  c.dpi = 100;
  c.folder = files / "";
  c.stem = "Плитка";
  // Asks for the files of a repeat's tile, of the kind given next, instead of the picture itself.
  c.tiled = true;
  c.repeat = platform::RepeatKind::HalfDrop;
  win.sys.printAnswers = {c};
  win->commands.Run(Command::PrintFiles);
  ASSERT_EQ(win.sys.printRequests.size(), 1u);
  // The dialog's note and the message both say so and offer the folds.
  const std::string note = win.sys.printRequests[0].repeatNote(c);
  EXPECT_NE(note.find("истинного раппорта нет"), std::string::npos) << note;
  EXPECT_NE(note.find("калейдоскопы p4m, p3m1 и p6m"), std::string::npos) << note;
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_NE(win.sys.boxes[0].text.find("истинного раппорта нет"), std::string::npos);
  // With no tile to write, not even the report may be left behind.
  EXPECT_TRUE(fs::is_empty(files.dir));

  // A fold: the files are of its tile, and the separations cover it.
  c.repeat = platform::RepeatKind::P4m;
  win.sys.printAnswers = {c};
  win->commands.Run(Command::PrintFiles);
  // Still the one box of the first attempt: the fold went through without a message.
  EXPECT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_NE(win.sys.printRequests[1].repeatNote(c).find("Раппорт «калейдоскоп квадратный (p4m)»"),
            std::string::npos);
  const std::string report = testing::ReadFileBytes(files / "Плитка — цвета.csv");
  // Worked out from the same 60 x 60, to give the number of points the separations must add up to.
  const FoldSize f = FoldForTile(Fold::P4m, 60, 60);
  int64_t points = 0;
  std::istringstream lines(report);
  std::string line;
  // The first line holds the column names and would stop stoll, so it is read and dropped.
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    // Takes the last field but one by looking from the right: in \"a,b,1200,33\" that is 1200. A
    // comma inside a name further left does no harm this way.
    const size_t end = line.rfind(','), start = line.rfind(',', end - 1);
    points += std::stoll(line.substr(start + 1, end - start - 1));
  }
  // Summed over the colours, the points must make the whole tile. A point left out, or one counted
  // for two colours, changes the sum.
  EXPECT_EQ(points, int64_t{f.tileWidth} * f.tileHeight);
}

TEST(Colourways, TheSetIsKeptBesideTheSettingsFileAndExportedAPictureAColourway) {
  Window win;
  const std::string companion = ColourwaysPath(win.path);
  // The kept set lies beside the settings file and outside any Folder, so it is removed here and
  // again at the end. One left from an earlier run would be offered in place of the first
  // suggestion. It doesn't matter if there is none to remove.
  std::remove(companion.c_str());
  win->commands.Run(Command::Colourways);  // cancelled: nothing kept
  ASSERT_EQ(win.sys.colourwaysRequests.size(), 1u);
  // A copy, because it is used to the end of the test while later commands add requests to the
  // same list.
  const platform::ColourwaysRequest r = win.sys.colourwaysRequests[0];
  // Without a kept set: the current palette first, then balanced colourways made from it.
  ASSERT_EQ(r.initial.palettes.size(), 4u);
  EXPECT_TRUE(std::equal(r.initial.palettes[0].colours.begin(), r.initial.palettes[0].colours.end(),
                         win->db.palettes.Pal[1].begin()));
  // InxSpectrs is the last index, so the table offered has one entry more.
  EXPECT_EQ(r.table.size(), static_cast<size_t>(win->db.palettes.InxSpectrs + 1));
  EXPECT_FALSE(fs::exists(companion));
  platform::Image preview;
  std::atomic<bool> cancelled{false};
  // The preview takes colours that are in no table yet, here the first generated colourway, and a
  // callback that this test leaves empty.
  ASSERT_TRUE(r.preview(r.initial.palettes[1].colours, 30, 20, cancelled, preview,
                        [](const platform::Image&) {}));
  // 30 x 20 pixels.
  EXPECT_EQ(preview.pixels.size(), 600u);

  Folder files;
  platform::ColourwaysChoice c = r.initial;
  c.name = "Осень";
  // Drops the last of the four, so the three read back later show that the user's set was kept and
  // not the suggestion.
  c.palettes.resize(3);
  c.palettes[2].name = "Третий";
  c.exportSet = true;
  c.folder = files / "";
  // Takes off the separator that files / \"\" leaves, so here the folder comes without one and the
  // file names must still be joined correctly.
  c.folder.pop_back();
  c.width = 40;
  c.height = 24;
  win.sys.colourwaysAnswers = {c};
  const int beeps = win.sys.beeps;
  win->commands.Run(Command::Colourways);
  EXPECT_TRUE(win.sys.boxes.empty()) << win.sys.boxes[0].text;
  EXPECT_EQ(win.sys.beeps, beeps + 1);
  // Read from the file and not from the window, to show that the set reached the disk.
  const ColourwaysRead kept = ReadColourways(companion);
  EXPECT_EQ(kept.set.name, "Осень");
  ASSERT_EQ(kept.set.ways.size(), 3u);
  EXPECT_EQ(kept.set.ways[2].name, "Третий");
  // A picture's name is made of the set's name, the colourway's number in two digits and its own
  // name.
  EXPECT_TRUE(fs::exists(files / "Осень — 03 Третий.png"));
  EXPECT_TRUE(fs::exists(files / "Осень — колориты.pdf"));
  ASSERT_EQ(win.sys.sheets.size(), 1u);
  ASSERT_EQ(win.sys.sheets[0].ways.size(), 3u);
  EXPECT_EQ(win.sys.sheets[0].ways[0].swatches.size(), 16u);
  // These colours were not matched to a library, so the sheet has no library name to print beside
  // them.
  EXPECT_TRUE(win.sys.sheets[0].ways[0].swatches[0].library.empty());

  // Generated into a library: library colours only, their ΔE told; a photograph that is not
  // there is told and makes none.
  std::ofstream(files / "yarn.csv")
      << "Уголь,#151515\nКирпич,#A04030\nНебо,#5080D0\nСнег,#F5F5F5\n";
  Sixteen from{};
  std::copy(r.initial.palettes[0].colours.begin(), r.initial.palettes[0].colours.end(),
            from.begin());
  // Called directly, without the dialog. Its list of yarns starts with a colour and has no header,
  // so the first line must count as a yarn: its colour is in the set checked below.
  const platform::ColourwayPalettes yarn =
      GenerateColourways(from, {platform::ColourwayMove::Library, 3, 0, 0.5, files / "yarn.csv"});
  // ASSERT, because the loop below would pass on an empty result without checking a colour.
  ASSERT_EQ(yarn.palettes.size(), 3u);
  const std::set<Colour> library{RGB(0x15, 0x15, 0x15), RGB(0xA0, 0x40, 0x30),
                                 RGB(0x50, 0x80, 0xD0), RGB(0xF5, 0xF5, 0xF5)};
  for (const auto& p : yarn.palettes) {
    for (Colour k : p.colours) EXPECT_TRUE(library.count(k)) << HexOf(k);
  }
  EXPECT_NE(yarn.message.find("ΔE2000"), std::string::npos);
  const platform::ColourwayPalettes none = GenerateColourways(
      from, {platform::ColourwayMove::Picture, 3, 0, 0.5, files / "missing.png"});
  // Nothing to work from gives an empty result and a message, not a palette made of something
  // else.
  EXPECT_TRUE(none.palettes.empty());
  EXPECT_NE(none.message.find("missing.png"), std::string::npos) << none.message;

  // The next time the kept set is offered.
  win->commands.Run(Command::Colourways);
  // The request comes from a new run of the command. Its name and its three palettes are those
  // saved above, so the kept set goes before a fresh suggestion.
  EXPECT_EQ(win.sys.colourwaysRequests.back().initial.name, "Осень");
  EXPECT_EQ(win.sys.colourwaysRequests.back().initial.palettes.size(), 3u);
  std::remove(companion.c_str());
}

}  // namespace
}  // namespace tess
