// Composing patterns through the window: "Сочинить узор…" with the editor answered from a
// script, the new pattern in the tables, the list, the slides and the formulas file, and
// the formulas file read again at the next start.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "notation/notation.h"
#include "render/frame.h"
#include "store/formulas_file.h"
#include "store/ini.h"
#include "tests/support/fake_services.h"
#include "tests/ui/window_fixture.h"
#include "ui/main_window.h"

namespace tess {
namespace {

using platform::Answer;
using platform::ComposeResult;

// A window whose formulas file goes with it.
struct ComposeWindow : Window {
  using Window::Window;
  // remove_all does nothing when no formulas file was written, and it also takes the folder that
  // one test puts in the file's place. The body runs before the base is destroyed, so path is
  // still there.
  ~ComposeWindow() { std::filesystem::remove_all(FormulasPath(path)); }
  std::string formulas() const { return FormulasPath(path); }
  // Starts the program again on the same files, as after closing it.
  void Restart() {
    // Read before the assignment below does away with the old window. The services and the path
    // carry over, so message boxes and requests recorded earlier still count after a restart.
    const Edition& e = w->edition();
    w = std::make_unique<testing::WindowUnderTest>(e, sys, path);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(w->Start());
    w->frame().SetClientWidth(1800);
    w->frame().SetClientHeight(5000);
    w->SetPanels();
  }
};

// The values are palette 2, M 2.5, Mz 3 and Up -1. The pattern first on view has palette 1 and M
// 3, so a test can tell whose values were kept.
ComposeResult Composed(std::string text, std::string name = "Мой узор") {
  ComposeResult r;
  r.text = std::move(text);
  r.name = std::move(name);
  r.params = {2, 2.5f, 3, -1};
  return r;
}

// Checks with EXPECT because ASSERT needs a function that returns nothing. A text that does not
// compile therefore fails the test and still hands back the result's program pointer.
std::shared_ptr<const notation::Program> Compiled(const std::string& text) {
  notation::CompileResult r = notation::Compile(text);
  EXPECT_TRUE(r.program) << r.error.Text();
  return r.program;
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before
// anything reads it. Binary mode keeps line ends as given.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The frame painter's picture of the current pattern at the window's size, with `program`
// as its formula (or the default formula).
std::vector<uint32_t> Reference(ComposeWindow& win, const notation::Program* program) {
  const platform::Picture& surf = *win.c().PicSurf;
  FrameRequest r;
  r.library = win->edition().library;
  r.patterns = &win->db.patterns;
  r.palettes = &win->db.palettes;
  r.InxFn = win->db.settings.InxFn;
  r.InxSpectr = win->db.settings.InxSpectr;
  r.width = surf.pixelWidth();
  r.height = surf.pixelHeight();
  r.threads = 2;
  if (program) r.userFormula = program->Ref();
  std::vector<uint8_t> rgb;
  RenderFrame(r, rgb);
  std::vector<uint32_t> shown(static_cast<size_t>(r.width) * r.height);
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      // rgb holds three bytes per pixel, row after row: at width 40, pixel (3, 2) starts at (2 *
      // 40 + 3) * 3 = 249.
      const uint8_t* px = &rgb[(static_cast<size_t>(y) * r.width + x) * 3];
      // Brought to the picture's own display format, so the result can be compared directly with
      // what PixelAt returns.
      shown[static_cast<size_t>(y) * r.width + x] =
          platform::Picture::ToDisplay(RGB(px[0], px[1], px[2]));
    }
  }
  return shown;
}

// The pixels of a one-cell Stop-Card frame of the current pattern, painted by the window.
std::vector<uint32_t> PaintedFrame(ComposeWindow& win) {
  const platform::Picture& surf = *win.c().PicSurf;
  // The pixels are read as soon as the clicks return, so the frame has to be painted in full
  // within the click; nothing here waits for it.
  win.c().GP3DFns[1]->Click();
  win.c().GP3DFns[1]->Click();  // up again, for the next frame
  std::vector<uint32_t> shown;
  for (int y = 0; y < surf.pixelHeight(); ++y) {
    // Row by row, the same order as Reference, so that the two vectors match index by index.
    for (int x = 0; x < surf.pixelWidth(); ++x) shown.push_back(surf.PixelAt(x, y));
  }
  return shown;
}

// Spread over three lines, so that comparing the kept text also checks its line ends, and
// different enough from the default formula for the two pictures to be told apart.
constexpr const char* kFormula = "Rotate(0, 0, 30);\nZ = 3 * sin(X) * cos(2 * Y);\nZ = (Z mod 8)";

TEST(Composing, ANewPatternTakesTheNextSlotIsSelectedAndPaintsItsFormula) {
  // 101 patterns are numbers 0 to 100, which makes InxFns 100 and 101 the next free number.
  ComposeWindow win(SmallDatabase(101));
  win.sys.composeAnswers = {Composed(kFormula)};
  win->commands.Run(Command::ComposePattern);

  ASSERT_EQ(win.sys.composeRequests.size(), 1u);
  const platform::ComposeRequest& asked = win.sys.composeRequests[0];
  EXPECT_FALSE(asked.editing);
  EXPECT_EQ(asked.name, "Узор 101");
  // It starts from the pattern on view: its formula and its values.
  EXPECT_EQ(asked.text, notation::BuiltInFormulaTexts("TESS0707")[1].second);
  EXPECT_EQ(asked.templateNumber, 1);
  EXPECT_EQ(asked.params.palette, 1);
  EXPECT_EQ(asked.params.M, 3);
  EXPECT_EQ(asked.palettes.size(), 3u);

  const PatternTable& t = win->db.patterns;
  EXPECT_EQ(t.InxFns, 101);
  EXPECT_EQ(t.StrNameFn[101], "Мой узор");
  EXPECT_EQ(t.Spectr[101], 2);
  EXPECT_EQ(t.M[101], 2.5f);
  EXPECT_EQ(t.Mz[101], 3);
  EXPECT_EQ(t.Up[101], -1);
  EXPECT_EQ(win.s().db.edits.InxChanged(), kTrue);
  // The text is kept exactly as typed, beside the compiled program, because a later edit opens
  // with it.
  EXPECT_EQ(win->userFormulas.text[101], kFormula);
  // Selected through the list, which brought its palette and scales along.
  EXPECT_EQ(win.c().CboFunction->items().size(), 102u);
  EXPECT_EQ(win.c().CboFunction->selected(), 101);
  EXPECT_EQ(win->db.settings.InxFn, 101);
  EXPECT_EQ(win->db.settings.InxSpectr, 2);
  EXPECT_EQ(win.c().LblM->caption(), "2.5");

  // Held in a variable so that the program stays alive while Reference paints with it.
  const auto program = win->UserProgram(101);
  ASSERT_TRUE(program);
  const std::vector<uint32_t> painted = PaintedFrame(win);
  EXPECT_EQ(painted, Reference(win, program.get()));
  EXPECT_NE(painted, Reference(win, nullptr));  // and not the default formula's picture
}

TEST(Composing, ThePreviewPaintsTheTextAsTheFramePainterDoes) {
  ComposeWindow win(SmallDatabase(101));
  win->commands.Run(Command::ComposePattern);  // cancelled
  // The recorded request can still be used after the command has ended, so its preview, check and
  // nameFault are called below with no editor open.
  ASSERT_EQ(win.sys.composeRequests.size(), 1u);
  const platform::ComposeRequest& asked = win.sys.composeRequests[0];
  EXPECT_EQ(win->db.patterns.InxFns, 100);  // nothing kept

  const platform::ComposeParams params{2, 2.5f, 3, -1};
  std::atomic<bool> cancelled{false};
  platform::Image image;
  ASSERT_TRUE(asked.preview(kFormula, params, 40, 25, cancelled, image, {}));
  ASSERT_EQ(image.pixels.size(), 40u * 25u);
  PatternTable patterns;
  // The preview gets its values from params and not from a table. The reference painter needs a
  // table, so the same values go into slot 150 of a separate one, and the window's own patterns
  // stay out of it.
  patterns.M[150] = 2.5f;
  patterns.Mz[150] = 3;
  patterns.Up[150] = -1;
  const auto program = Compiled(kFormula);
  FrameRequest r;
  r.library = &kLibraryTess0707;
  r.patterns = &patterns;
  r.palettes = &win->db.palettes;
  r.InxFn = 150;
  r.InxSpectr = 2;
  r.width = 40;
  r.height = 25;
  r.userFormula = program->Ref();
  std::vector<uint8_t> rgb;
  RenderFrame(r, rgb);
  for (size_t k = 0; k < image.pixels.size(); ++k) {
    // A preview pixel is opaque alpha, then red, green and blue from the high byte down: the bytes
    // 1, 2, 3 become 0xFF010203.
    ASSERT_EQ(image.pixels[k],
              0xFF000000u | rgb[3 * k] << 16 | rgb[3 * k + 1] << 8 | rgb[3 * k + 2])
        << k;
  }

  // Set before the call, so the preview has to give up and return false although the formula is
  // good.
  cancelled = true;
  EXPECT_FALSE(asked.preview(kFormula, params, 40, 25, cancelled, image, {}));
  cancelled = false;
  EXPECT_FALSE(asked.preview("Z = (", params, 40, 25, cancelled, image, {}));
  const platform::CompileCheck bad = asked.check("Z = 1;\nrepeat 2 times [Z = Z + 1");
  EXPECT_FALSE(bad.ok);
  // The bracket opened on the second line is never closed, and the error is placed on that line,
  // counted from 1.
  EXPECT_EQ(bad.line, 2);
  EXPECT_EQ(bad.message.rfind("строка 2, столбец ", 0), 0u) << bad.message;
  EXPECT_TRUE(asked.check(kFormula).ok);
  // The longest text with a line end after it, as Enter after the last step leaves it.
  const std::string longest = "Z = 1" + std::string(notation::kMaxTextLength - 8, ' ') + "+ 1";
  // "Z = 1" and "+ 1" take 8 characters and the spaces fill the rest, so the text is exactly
  // kMaxTextLength long. The line end puts it one over here and two over in the preview below, and
  // neither may count against the limit.
  EXPECT_TRUE(asked.check(longest + "\n").ok);
  EXPECT_TRUE(asked.preview(longest + "\r\n", params, 40, 25, cancelled, image, {}));
  EXPECT_NE(asked.nameFault(""), "");
  EXPECT_EQ(asked.nameFault("Мой узор"), "");
}

TEST(Composing, EditingAComposedPatternReopensItsTextAndChangesItInPlace) {
  ComposeWindow win(SmallDatabase(101));
  win.sys.composeAnswers = {Composed(kFormula)};
  win->commands.Run(Command::ComposePattern);
  ASSERT_EQ(win->db.settings.InxFn, 101);
  // Holding the old program keeps its address in use, so the pointer comparison after the edit
  // cannot meet a new program at the same place.
  const auto before = win->UserProgram(101);

  ComposeResult changed = Composed("Z = 5 * sin(X * Y)", "Другой узор");
  changed.params = {0, 1.5f, 2, 4};
  win.sys.composeAnswers = {changed};
  // The same command edits this time, because the pattern on view is itself a composed one.
  win->commands.Run(Command::ComposePattern);
  ASSERT_EQ(win.sys.composeRequests.size(), 2u);
  const platform::ComposeRequest& asked = win.sys.composeRequests[1];
  EXPECT_TRUE(asked.editing);
  EXPECT_EQ(asked.text, kFormula);
  EXPECT_EQ(asked.name, "Мой узор");
  EXPECT_EQ(asked.params.palette, 2);
  EXPECT_EQ(asked.params.M, 2.5f);

  // Still 101: the edit went into the pattern's own slot and added none.
  EXPECT_EQ(win->db.patterns.InxFns, 101);
  EXPECT_EQ(win->db.patterns.StrNameFn[101], "Другой узор");
  EXPECT_EQ(win->db.patterns.M[101], 1.5f);
  EXPECT_EQ(win->userFormulas.text[101], "Z = 5 * sin(X * Y)");
  EXPECT_NE(win->UserProgram(101), before);
  EXPECT_EQ(win.c().CboFunction->items()[101], "Другой узор");
  EXPECT_EQ(PaintedFrame(win), Reference(win, win->UserProgram(101).get()));

  // Kept as a new pattern instead, the edited one stays as it is.
  ComposeResult copy = Composed("Z = X", "Копия");
  // With asNew set, the answer to an edit is added as number 102, and 101 keeps the formula from
  // the edit before.
  copy.asNew = true;
  win.sys.composeAnswers = {copy};
  win->commands.Run(Command::ComposePattern);
  EXPECT_EQ(win->db.patterns.InxFns, 102);
  EXPECT_EQ(win->userFormulas.text[101], "Z = 5 * sin(X * Y)");
  EXPECT_EQ(win->userFormulas.text[102], "Z = X");
  EXPECT_EQ(win->db.settings.InxFn, 102);
}

TEST(Composing, WhatTheCommandRefuses) {
  struct Case {
    const char* what;
    // How many entries the table starts with: 151 takes numbers 0 to 150 and leaves no place for
    // another.
    int patterns;
    ComposeResult answer;
    // How often the editor opens. A bad name or formula shows only in its answer, so it has opened
    // once by then; a full table is refused before it opens.
    size_t dialogs;
    const char* told;  // the start of the message, or "" for none
  };
  const Case cases[] = {
      {"a name the rename rule refuses", 101, Composed("Z = X", "Имя с \"кавычкой\""), 1,
       "Имя \"Имя с \"кавычкой\"\" не принято."},
      {"a formula with an error", 101, Composed("Z = (X"), 1, "Формула не принята: строка 1"},
      {"a full table", 151, Composed("Z = X"), 0, "Все места для сочинённых узоров"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ComposeWindow win(SmallDatabase(k.patterns));
    win->db.settings.InxFn = 3;
    // A full copy, so that the names can be compared as a whole after the refusal.
    const Database before = win->db;
    win.sys.composeAnswers = {k.answer};
    // Counted before the command, so that the refusal must add exactly one message.
    const size_t boxes = win.sys.boxes.size();
    win->commands.Run(Command::ComposePattern);
    EXPECT_EQ(win.sys.composeRequests.size(), k.dialogs);
    ASSERT_EQ(win.sys.boxes.size(), boxes + 1);
    EXPECT_EQ(win.sys.boxes.back().text.rfind(k.told, 0), 0u) << win.sys.boxes.back().text;
    EXPECT_EQ(win->db.patterns.InxFns, before.patterns.InxFns);
    EXPECT_EQ(win->db.patterns.StrNameFn, before.patterns.StrNameFn);
    EXPECT_EQ(win.s().db.edits.InxChanged(), kFalse);
    EXPECT_TRUE(win->userFormulas.Empty());
  }
}

TEST(Composing, ASmallTableIsFilledUpTo100FromTheProgramsOwnDatabaseWhenTheUserAgrees) {
  for (const Answer answer : {Answer::No, Answer::Yes}) {
    // Four patterns are numbers 0 to 3, and composed ones begin at 101. The gap from 4 to 100 has
    // to be filled first, which is what the question is about.
    ComposeWindow win(SmallDatabase(4));
    win.sys.answers = {answer};
    win.sys.composeAnswers = {Composed("Z = X")};
    win->commands.Run(Command::ComposePattern);
    ASSERT_EQ(win.sys.boxes.size(), 1u);
    EXPECT_EQ(win.sys.boxes[0].buttons, platform::Buttons::YesNo);
    EXPECT_NE(win.sys.boxes[0].text.find("0–3"), std::string::npos) << win.sys.boxes[0].text;
    if (answer == Answer::No) {
      // Without the filling there is no place to compose into, so the editor does not open and its
      // scripted answer goes unused.
      EXPECT_TRUE(win.sys.composeRequests.empty());
      EXPECT_EQ(win->db.patterns.InxFns, 3);
      continue;
    }
    const PatternTable& t = win->db.patterns;
    EXPECT_EQ(t.InxFns, 101);
    EXPECT_EQ(t.StrNameFn[3], "Узор номер 3");  // the user's own stay
    EXPECT_EQ(t.StrNameFn[4], "Маска с глазами");
    EXPECT_EQ(t.M[4], 2);
    // The entries taken over come from another database and could name palettes that this one
    // lacks, so each palette number must lie within this table.
    for (int n = 4; n <= 100; ++n) ASSERT_LE(t.Spectr[n], win->db.palettes.InxSpectrs) << n;
    EXPECT_EQ(t.StrNameFn[101], "Мой узор");
  }
}

TEST(Composing, TheCloseQuestionIsAskedEvenWhenASlideClearedTheEditFlag) {
  ComposeWindow win(SmallDatabase(101));
  win.sys.composeAnswers = {Composed(kFormula)};
  win->commands.Run(Command::ComposePattern);
  win.c().CboFunction->Select(2);
  win.c().GP3DFns[1]->Click();  // a slide of another pattern clears the flag
  // With the flag down, the unsaved formula has to be what brings up the question below.
  ASSERT_EQ(win.s().db.edits.InxChanged(), kFalse);
  win.sys.answers = {Answer::Cancel};
  // Cancel must keep the window open, so the request is refused.
  EXPECT_FALSE(win->CloseRequest());
  EXPECT_EQ(win.sys.boxes.size(), 1u);
}

TEST(Composing, ASaveWritesTheFormulasAndTheNextStartPaintsThem) {
  ComposeWindow win(SmallDatabase(101));
  // Without composed patterns a save writes no formulas file.
  win.sys.answers = {Answer::Yes};
  win->commands.Run(Command::SaveChanges);
  EXPECT_FALSE(std::filesystem::exists(win.formulas()));

  // A line of the formula that begins with a bracket is kept apart from the entries' headers.
  win.sys.composeAnswers = {Composed("repeat 2 times\n[Z = Z + X * Y]\n")};
  win->commands.Run(Command::ComposePattern);
  win.sys.answers = {Answer::Yes};
  win->commands.Run(Command::SaveChanges);
  ASSERT_TRUE(std::filesystem::exists(win.formulas()));
  // The second line would read as an entry's header, like [101], if it were stored as typed; the
  // backslash in front marks it as text.
  EXPECT_NE(ReadText(win.formulas()).find("[101]\nrepeat 2 times\n\\[Z = Z + X * Y]\n"),
            std::string::npos);

  win.Restart();
  EXPECT_EQ(win.sys.boxes.size(), 2u);  // the two save questions; nothing said at start
  EXPECT_EQ(win->db.patterns.InxFns, 101);
  // The text comes back without the backslash and without the line end that closed it when it was
  // composed.
  EXPECT_EQ(win->userFormulas.text[101], "repeat 2 times\n[Z = Z + X * Y]");
  // Selected by hand, so that the frame does not depend on which pattern the start puts on view.
  win.c().CboFunction->Select(101);
  const auto program = win->UserProgram(101);
  ASSERT_TRUE(program);
  const std::vector<uint32_t> painted = PaintedFrame(win);
  EXPECT_EQ(painted, Reference(win, program.get()));
  EXPECT_NE(painted, Reference(win, nullptr));
}

// A save killed after the settings file went into place and before the formulas file did:
// the next start reads the formulas that belong with the new settings file.
TEST(Composing, TheStartAfterASaveKilledBetweenTheTwoFilesReadsTheNewPair) {
  ComposeWindow win(SmallDatabase(101));
  win.sys.composeAnswers = {Composed("Z = X")};
  win->commands.Run(Command::ComposePattern);
  win.sys.answers = {Answer::Yes};
  // A complete save first, so that a formulas file with "Z = X" is already in place when the
  // broken-off second save is laid over it.
  win->commands.Run(Command::SaveChanges);
  const std::string newSettings = FormatINIFile(win->db, {2027, 1, 2, 3, 4});
  UserFormulas composed;
  // Differs from the formula in the older file, so the text read at the start shows which of the
  // two files was used.
  composed.text[101] = "Z = Y";
  // The file name alone. Were there no slash, npos + 1 would wrap to 0 and the whole path would be
  // taken.
  const std::string name = win.path.substr(win.path.rfind('/') + 1);
  // The formulas are formatted together with the settings text they belong to, which lets the
  // start match this .tmp file to the settings file written next.
  WriteText(win.formulas() + ".tmp", FormatFormulasFile(composed, name, newSettings));
  WriteText(win.path, newSettings);

  const size_t boxes = win.sys.boxes.size();
  win.Restart();
  EXPECT_EQ(win.sys.boxes.size(), boxes);  // nothing to say
  EXPECT_EQ(win->userFormulas.text[101], "Z = Y");
  // The start does not leave the .tmp file behind.
  EXPECT_FALSE(std::filesystem::exists(win.formulas() + ".tmp"));
}

TEST(Composing, ABadFormulasFileIsReportedAndCostsOnlyItsBadEntries) {
  ComposeWindow win(SmallDatabase(104));
  WriteText(win.formulas(),
            "[101]\nZ = X * Y\n\n"
            "[102]\nZ = 1;\nrepeat 3 times [Z = Z + 1\n\n"
            "[150]\nZ = Y\n\n"
            "[7]\nZ = 3\n");
  win.Restart();
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  const std::string& told = win.sys.boxes[0].text;
  EXPECT_NE(told.find(win.formulas()), std::string::npos) << told;
  EXPECT_NE(told.find("узор 102, строка 6, столбец 26: ожидалась ]"), std::string::npos) << told;
  EXPECT_NE(told.find("строка 11: у узора 7"), std::string::npos) << told;
  EXPECT_EQ(win.sys.boxes[0].icon, platform::Icon::Exclamation);

  EXPECT_TRUE(win.s().pf.UserFormula(101));
  EXPECT_FALSE(win.s().pf.UserFormula(102));  // the default formula
  // The table ends at 103, yet a formula for 150 is kept.
  EXPECT_TRUE(win.s().pf.UserFormula(150));
  EXPECT_EQ(win->db.patterns.InxFns, 103);  // the settings file is read as ever

  // The bad formula's pattern opens with its text, to be corrected.
  win.c().CboFunction->Select(102);
  win.sys.composeAnswers = {Composed("Z = 1;\nrepeat 3 times [Z = Z + 1]")};
  win->commands.Run(Command::ComposePattern);
  ASSERT_EQ(win.sys.composeRequests.size(), 1u);
  // The faulty text is offered unchanged, although no program could be made from it.
  EXPECT_EQ(win.sys.composeRequests[0].text, "Z = 1;\nrepeat 3 times [Z = Z + 1");
  EXPECT_TRUE(win.s().pf.UserFormula(102));
}

TEST(Composing, AFormulasFileThatCouldNotBeReadIsReplacedOnlyWhenTheUserAgrees) {
  ComposeWindow win(SmallDatabase(101));
  // Far larger than a real one can be: not read.
  WriteText(win.formulas(), "[101]\n" + std::string(5 * 1024 * 1024, ' ') + "\nZ = X\n");
  win.Restart();
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_NE(win.sys.boxes[0].text.find("не читается"), std::string::npos);
  win.sys.composeAnswers = {Composed(kFormula)};
  win->commands.Run(Command::ComposePattern);
  // Read before the save, to show below that a refusal leaves the settings file as it was.
  const std::string settings = ReadText(win.path);

  win.sys.answers = {Answer::Yes, Answer::No};  // save? yes; replace the formulas file? no
  win->commands.Run(Command::SaveChanges);
  // One from the start, then the question whether to save, then the one about replacing the file.
  ASSERT_EQ(win.sys.boxes.size(), 3u);
  EXPECT_NE(win.sys.boxes[2].text.find(win.formulas()), std::string::npos);
  // No is the default, so a hasty Enter does not cost the user the unread file.
  EXPECT_EQ(win.sys.boxes[2].defaultButton, Answer::No);
  EXPECT_EQ(ReadText(win.path), settings);  // neither file written
  EXPECT_GT(std::filesystem::file_size(win.formulas()), 5u * 1024 * 1024);

  win.sys.answers = {Answer::Yes, Answer::Yes};
  win->commands.Run(Command::SaveChanges);
  // No line of kFormula begins with a bracket, so it stands in the file just as it was typed.
  EXPECT_NE(ReadText(win.formulas()).find(kFormula), std::string::npos);
  EXPECT_NE(ReadText(win.path), settings);
}

TEST(Composing, AFormulasFileThatCannotBeReplacedStopsTheSaveBeforeAnythingIsWritten) {
  ComposeWindow win(SmallDatabase(101));
  win.sys.composeAnswers = {Composed(kFormula)};
  win->commands.Run(Command::ComposePattern);
  // A folder cannot be replaced by a file, so this save must fail on the formulas file while the
  // settings file could still be written.
  std::filesystem::create_directory(win.formulas());  // a folder in its place
  const std::string settings = ReadText(win.path);
  const int beeps = win.sys.beeps;
  win.sys.answers = {Answer::Yes};
  win->commands.Run(Command::SaveChanges);
  // The question whether to save, then the report of the failure.
  ASSERT_EQ(win.sys.boxes.size(), 2u);
  const std::string& told = win.sys.boxes[1].text;
  EXPECT_EQ(told.rfind("Изменения не записаны.\nФайл формул " + win.formulas() + " не записан", 0),
            0u)
      << told;
  // The settings stay as they were, since new settings beside missing formulas would leave the two
  // files out of step.
  EXPECT_EQ(ReadText(win.path), settings);
  EXPECT_EQ(win.sys.beeps, beeps);
}

}  // namespace
}  // namespace tess
