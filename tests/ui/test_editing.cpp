// Database editing through the window: the save and close questions, what counts as an
// edit, renaming, the data-file command, start-up without a usable settings file, hints
// and help boxes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "data/defaults.h"
#include "store/ini.h"
#include "tests/support/fake_services.h"
#include "tests/ui/window_fixture.h"
#include "ui/main_window.h"
#include "ui/texts.h"

namespace tess {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::MouseButton;

// The stream is binary, so line ends come through untranslated and two readings can be compared
// byte for byte. A file that does not open gives an empty string instead of a failure.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The window's database read back from its settings file.
Database Stored(const std::string& path) {
  // A false result from the reader means success. The expectation does not stop the test, so after
  // a failed read the caller still compares whatever db holds and reports that as well.
  Database db;
  EXPECT_FALSE(ReadINIFile(path, db));
  return db;
}

// The handler is called directly, without asking whether one is set. A control that may have no
// hint is therefore tested through onMouseMove itself, as the Tessora test does.
void Move(platform::Control* c) {
  c->onMouseMove(MouseButton::Left, 0, 10, 10);
}

TEST(Saving, TheSaveCommandAlwaysAsksAndWritesOnYes) {
  struct Case {
    const Edition* edition;
    Answer answer;
    const char* text;
    const char* title;
  };
  // The two editions word the question differently, and the Tessora title lacks the blank at its
  // end. The comparisons are exact, so blanks at either end of a title count.
  for (const Case& k : {
           Case{&kEditionTess0707, Answer::Yes, "Записать изменения в Базу Данных Узоров и Палитр?",
                "  Запись внесённых изменений "},
           Case{&kEditionTess0707, Answer::No, "Записать изменения в Базу Данных Узоров и Палитр?",
                "  Запись внесённых изменений "},
           Case{&kEditionTessora, Answer::Yes, "Записать изменения Базы Данных Узоров и Палитр?",
                "  Запись внесённых изменений"},
       }) {
    SCOPED_TRACE(k.edition->name);
    Window win(SmallDatabase(), *k.edition);
    win->db.patterns.M[2] = 7;  // changed in memory, not through a command
    win.sys.answers = {k.answer};
    // The count is taken just before the command, so that a beep made while the window was being
    // set up cannot be mistaken for the one that follows a write.
    const int beeps = win.sys.beeps;
    win->commands.Run(Command::SaveChanges);
    ASSERT_EQ(win.sys.boxes.size(), 1u);  // asked although nothing marked the tables edited
    const auto& box = win.sys.boxes[0];
    EXPECT_EQ(box.text, k.text);
    EXPECT_EQ(box.title, k.title);
    EXPECT_EQ(box.icon, Icon::Question);
    EXPECT_EQ(box.buttons, Buttons::YesNo);
    EXPECT_EQ(box.defaultButton, Answer::No);
    const bool yes = k.answer == Answer::Yes;
    // M[2] is 3 in the file the window started from and 7 in memory. Reading the file back gives 7
    // after Yes and 3 after No, so the answer alone decides what is stored.
    EXPECT_EQ(Stored(win.path).patterns.M[2], yes ? 7.0f : 3.0f);
    EXPECT_EQ(win.sys.beeps, beeps + (yes ? 1 : 0));
    EXPECT_EQ(win.s().db.edits.InxChanged(), kFalse);  // saving leaves the flag alone
  }
}

TEST(Saving, TheSaveButtonAndTheMenuItemInBothModes) {
  Window win;
  // No to both questions keeps the file as it is. The two boxes are the proof that the menu item
  // and the button each reach the save question.
  win.sys.answers = {Answer::No, Answer::No};
  ASSERT_FALSE(win.c().Cmd3DSave->visible());  // demo viewing
  win.c().mnuOption[2]->onClick();
  // The handler is called while the button is hidden, so the command must not depend on the button
  // being visible.
  win.c().Cmd3DSave->onClick();
  EXPECT_EQ(win.sys.boxes.size(), 2u);
}

TEST(Closing, TheCloseQuestionWithEveryAnswer) {
  struct Case {
    bool edited;
    std::optional<Answer> answer;  // none: Enter, which takes the default
    bool asked, written, ends;
  };
  // Without an edit the window closes unasked and writes nothing. With one, Yes writes and ends,
  // No and Enter end without writing, and Cancel does neither.
  for (const Case& k :
       {Case{false, {}, false, false, true}, Case{true, Answer::Yes, true, true, true},
        Case{true, Answer::No, true, false, true}, Case{true, {}, true, false, true},
        Case{true, Answer::Cancel, true, false, false}}) {
    Window win;
    // The current pattern is number 1 and its palette is 1, so choosing 2 changes a table value
    // and sets the edit flag.
    if (k.edited) win.c().CboSpectr->Select(2);  // another palette for the current pattern
    ASSERT_EQ(win.s().db.edits.InxChanged() != 0, k.edited);
    // With no answer queued the fake services return the default button, here No: the program ends
    // and the edit is not written.
    if (k.answer) win.sys.answers = {*k.answer};
    // The bytes are noted after the edit and before the close, so a difference later can come from
    // the close alone.
    const std::string before = Bytes(win.path);
    // The exit command closes the window, which asks.
    win->commands.Run(Command::Exit);
    EXPECT_EQ(win.sys.boxes.size(), k.asked ? 1u : 0u);
    if (k.asked) {
      const auto& box = win.sys.boxes[0];
      EXPECT_EQ(box.text,
                "Запомнить последнее состояние программы?\n"
                "(В том числе и с учётом сделанных Вами изменений)\n"
                "           Или оставить всё как было раньше?");
      EXPECT_EQ(box.title, "  Выход из программы");
      EXPECT_EQ(box.buttons, Buttons::YesNoCancel);
      EXPECT_EQ(box.defaultButton, Answer::No);
      EXPECT_EQ(box.icon, Icon::Question);
    }
    EXPECT_EQ(Bytes(win.path) != before, k.written);
    EXPECT_EQ(win.sys.quit, k.ends);
    // The run state must agree with the quit request. After Cancel both stay false, otherwise a
    // window that remains open would behave as one that is closing.
    EXPECT_EQ(win.s().run.closing(), k.ends);
  }
}

// A pattern slide of another pattern clears the edit flag, as it always has; the close
// question still protects the edit, since the tables differ from the file.
TEST(Closing, AnEditBeforeASlideOfAnotherPatternIsStillAskedAbout) {
  Window win;
  win.c().CmdUp->onClick();
  win.c().GP3DFns[1]->Click();
  // The test needs the flag cleared here. With the flag still set, the question below would prove
  // nothing about comparing the tables with the file.
  ASSERT_EQ(win.s().db.edits.InxChanged(), kFalse);
  win.sys.answers = {Answer::Cancel};
  // CloseRequest returns false when the close is called off, and true when the window may go.
  EXPECT_FALSE(win->CloseRequest());
  EXPECT_EQ(win.sys.boxes.size(), 1u);
  // Once saved, nothing is left to ask about.
  win.sys.answers = {Answer::Yes};
  win->commands.Run(Command::SaveChanges);
  // The boxes shown so far are dropped, so that the last expectation speaks of the second close
  // request alone.
  win.sys.boxes.clear();
  EXPECT_TRUE(win->CloseRequest());
  EXPECT_TRUE(win.sys.boxes.empty());
}

TEST(Closing, AfterASaveTheCloseStillAsks) {
  Window win;
  // This sets the edit flag, and no slide clears it afterwards. Saving leaves the flag as it is,
  // so the close asks although the file already holds the edit; in the test above the slide had
  // cleared the flag, and the save left nothing to ask about.
  win.c().CboSpectr->Select(0);
  win.sys.answers = {Answer::Yes, Answer::Cancel};
  win->commands.Run(Command::SaveChanges);
  EXPECT_FALSE(win->CloseRequest());
  EXPECT_EQ(win.sys.boxes.size(), 2u);
  EXPECT_FALSE(win.sys.quit);
}

TEST(Editing, WhatMarksTheTablesEdited) {
  struct Case {
    const char* edit;
    std::function<void(Window&)> run;
    bool edited;
  };
  // Each case starts on pattern 1 with palette 1. A command counts as an edit when it changes a
  // value in the tables: palette 2 does, palette 1 stores what is already there. Choosing a
  // pattern, switching hints or changing the slide mode leaves the tables alone.
  const std::vector<Case> cases = {
      {"another palette", [](Window& w) { w.c().CboSpectr->Select(2); }, true},
      {"the same palette", [](Window& w) { w->PaletteSelected(1); }, false},
      {"another pattern", [](Window& w) { w.c().CboFunction->Select(3); }, false},
      {"M up", [](Window& w) { w->ScaleCommand(MainWindow::Scale::M, true, 0); }, true},
      {"M down at its limit",
       [](Window& w) {
         // The value is put straight into memory, which does not touch the flag. M stops at 1, so
         // the step down changes nothing and must not count as an edit.
         w->db.patterns.M[1] = 1;
         w->ScaleCommand(MainWindow::Scale::M, false, 0);
       },
       false},
      {"Mz fine down at its limit",
       [](Window& w) {
         // Shift asks for the fine step, whose lower limit for Mz is 0.1. The plain step down from
         // the starting value, two cases below, does count.
         w->db.patterns.Mz[1] = 0.1f;
         w->ScaleCommand(MainWindow::Scale::Mz, false, platform::kShift);
       },
       false},
      {"Mz down", [](Window& w) { w->ScaleCommand(MainWindow::Scale::Mz, false, 0); }, true},
      {"shift up", [](Window& w) { w.c().CmdUp->onClick(); }, true},
      {"shift down at its limit",
       [](Window& w) {
         // This is the lowest value a signed 16-bit integer can hold. The step down has to stop
         // here, and a step that is not taken is no edit.
         w->db.patterns.Up[1] = -32768;
         w.c().CmdDn->onClick();
       },
       false},
      {"another colour",
       [](Window& w) {
         // The queue answers the colour dialog. When it is empty, as in the cancelled case further
         // down, the dialog counts as cancelled and the palette keeps its colour.
         w.sys.colours = {RGB(1, 2, 3)};
         w.c().CmdSpectr[4]->onClick();
       },
       true},
      {"the same colour",
       [](Window& w) {
         // The dialog returns the colour that entry 4 of palette 1 already has, so accepting the
         // dialog is not enough to set the flag: the colour must differ.
         w.sys.colours = {w->db.palettes.Pal[1][4]};
         w.c().CmdSpectr[4]->onClick();
       },
       false},
      {"a cancelled colour", [](Window& w) { w.c().CmdSpectr[4]->onClick(); }, false},
      {"the hint switch", [](Window& w) { w->commands.Run(Command::Hints); }, false},
      {"the slide mode", [](Window& w) { w->commands.Run(Command::NonStop); }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.edit);
    // A new window for each case starts with the flag clear, so no case can inherit an edit from
    // the one before it.
    Window win;
    k.run(win);
    EXPECT_EQ(win.s().db.edits.InxChanged() != 0, k.edited);
  }
}

TEST(Editing, APatternSlideOfAnotherPatternClearsTheFlag) {
  Window win;
  win.c().CboSpectr->Select(2);
  ASSERT_EQ(win.s().db.edits.InxChanged(), kTrue);
  // The slide compares the current pattern with InxFnLast. Both are 1 here, so it counts as a
  // slide of the same pattern and keeps the flag.
  win.s().InxFnLast = 1;  // the current pattern: the flag survives the slide
  win.c().GP3DFns[1]->Click();
  EXPECT_EQ(win.s().db.edits.InxChanged(), kTrue);
  win.c().GP3DFns[1]->Click();  // released
  // The pattern is now 2 while InxFnLast is still 1. The next slide is therefore of another
  // pattern: it clears the flag and moves InxFnLast to 2. The button had to be released first,
  // since a click on a pressed one does not start a slide.
  win.c().CboFunction->Select(2);
  win.c().GP3DFns[1]->Click();
  EXPECT_EQ(win.s().db.edits.InxChanged(), kFalse);
  EXPECT_EQ(win.s().InxFnLast, 2);
}

// Types `text` into a list's field and presses Enter.
void Type(platform::List& list, const std::string& text) {
  // SetText puts the whole text in place, so the 'A' that follows adds nothing to it. It stands
  // for an ordinary key before Enter (13) and gives TESS0705 a code to show.
  list.SetText(text);
  list.onKeyDown('A');
  list.onKeyDown(13);
}

TEST(Renaming, EnterRenamesInTheOlderEditionsOnly) {
  for (const Edition* e : {&kEditionTess0707, &kEditionTess0705, &kEditionTessora}) {
    SCOPED_TRACE(e->name);
    Window win(SmallDatabase(), *e);
    // In TESS0707 Enter must leave both names and the flag untouched; the other two editions take
    // the new names.
    const bool renames = e != &kEditionTess0707;
    Type(*win.c().CboFunction, "Новый узор");
    Type(*win.c().CboSpectr, "Новая палитра");
    EXPECT_EQ(win->db.patterns.StrNameFn[1], renames ? "Новый узор" : "Узор номер 1");
    EXPECT_EQ(win->db.palettes.StrNameSps[1], renames ? "Новая палитра" : "Палитра 1");
    EXPECT_EQ(win.s().db.edits.InxChanged() != 0, renames);
    if (renames) {
      // The lists are filled again and the entry selected anew.
      EXPECT_EQ(win.c().CboFunction->items()[1], "Новый узор");
      // Filling a list again could lose its selection, so the entry that was renamed has to be
      // selected once more, or the list and the current pattern would disagree.
      EXPECT_EQ(win.c().CboFunction->selected(), 1);
      EXPECT_EQ(win.c().CboSpectr->items().size(), 3u);
      EXPECT_EQ(win.c().CboSpectr->selected(), 1);
      EXPECT_EQ(Stored(win.path).patterns.StrNameFn[1], "Узор номер 1");  // memory only
    }
    // TESS0705 shows the code of every key typed into the pattern list's field.
    if (e == &kEditionTess0705) {
      // Four keys were pressed in all, two in each list, yet there are two boxes: the palette list
      // shows no codes.
      ASSERT_EQ(win.sys.boxes.size(), 2u);
      EXPECT_EQ(win.sys.boxes[0].text, "KeyCode = 65");
      EXPECT_EQ(win.sys.boxes[1].text, "KeyCode = 13");
      EXPECT_EQ(win.sys.boxes[0].title, "CboFunction_KeyDown");
      EXPECT_EQ(win.sys.boxes[0].icon, Icon::None);
    } else {
      EXPECT_TRUE(win.sys.boxes.empty());
    }
  }
}

TEST(Renaming, ANameTheFileCannotHoldIsRefused) {
  // Four kinds of bad name: an empty one, one with double quotes, one with a letter the file
  // cannot store, and one of 65 characters, which is too long.
  for (const std::string& bad : {std::string(), std::string("Узор \"в кавычках\""),
                                 std::string("Узор Ω"), std::string(65, 'x')}) {
    SCOPED_TRACE(bad);
    Window win(SmallDatabase(), kEditionTessora);
    Type(*win.c().CboFunction, bad);
    EXPECT_EQ(win->db.patterns.StrNameFn[1], "Узор номер 1");
    // The field must go back to the stored name. If the refused text stayed there, the list would
    // show a name the database does not have.
    EXPECT_EQ(win.c().CboFunction->text(), "Узор номер 1");
    EXPECT_EQ(win.s().db.edits.InxChanged(), kFalse);
    ASSERT_EQ(win.sys.boxes.size(), 1u);
    EXPECT_EQ(win.sys.boxes[0].icon, Icon::Exclamation);
  }
}

TEST(Renaming, AFailedRenamingListsItsVariables) {
  Window win(SmallDatabase(), kEditionTessora);
  win->db.settings.InxFn = 7;  // past the last pattern: it cannot be selected again
  Type(*win.c().CboFunction, "Узор");
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  // The last pattern is 3, so the list has the four entries 0 to 3 and i stands one past the last
  // of them. InxFn is 7, which no entry matches.
  EXPECT_EQ(win.sys.boxes[0].text, "InxFns = 3\nInxFn = 7\ni = 4\nCboFunction.ListCount = 4");
  EXPECT_EQ(win.sys.boxes[0].title, "CboFunction_KeyDown");
  EXPECT_EQ(win.sys.boxes[0].buttons, Buttons::Ok);
  // This report carries no icon, unlike the refusal of a bad name, which shows an exclamation
  // mark.
  EXPECT_EQ(win.sys.boxes[0].icon, Icon::None);
}

TEST(DataFile, TheDialogIsOfferedAndNothingIsRead) {
  Window win;
  const int beeps0 = win.sys.beeps;
  win->commands.Run(Command::OpenFile);  // cancelled: silent
  ASSERT_EQ(win.sys.fileDialogs.size(), 1u);
  // The request is copied, because the vector grows with later dialogs and a reference into it
  // could be left dangling. The folder is compared again further down.
  const platform::FileDialogRequest r = win.sys.fileDialogs[0];
  EXPECT_EQ(r.initialFolder, std::filesystem::path(win.path).parent_path().string());
  EXPECT_EQ(r.fileName, "");
  EXPECT_EQ(r.filter, "Файл данных (*.0*)|*.0*");
  EXPECT_EQ(r.title, "Открыть файл с расширением *.dir");
  EXPECT_TRUE(win.sys.boxes.empty());
  EXPECT_EQ(win.sys.beeps, beeps0);

  // A chosen file is offered again; the dialog still opens in the program's folder.
  platform::FileDialogResult chosen;
  chosen.fileName = "/elsewhere/узоры.001";
  // The first dialog returns the file and the second is cancelled. The button and the menu item
  // share this queue, so both must lead to the same command.
  win.sys.fileAnswers = {chosen, platform::FileDialogResult{}};
  win.c().Cmd3DFile->onClick();
  win.c().mnuFileINI->onClick();
  ASSERT_EQ(win.sys.fileDialogs.size(), 3u);
  // Index 0 was the first, cancelled dialog and index 1 the one that returned the file, so index 2
  // is the first that can offer it. The folder does not follow the file to /elsewhere.
  EXPECT_EQ(win.sys.fileDialogs[2].fileName, "/elsewhere/узоры.001");
  EXPECT_EQ(win.sys.fileDialogs[2].initialFolder, r.initialFolder);
  EXPECT_TRUE(win.sys.boxes.empty());

  // A dialog that fails is reported with the module text and the chosen file's name.
  platform::FileDialogResult failed;
  failed.failed = true;
  // ENOENT leads to error 53, whose advice is the last line looked for below. The platform's own
  // text goes before it in place of the standard description.
  failed.errorCode = ENOENT;
  failed.errorText = "Нет такого файла";
  win.sys.fileAnswers = {failed};
  const int beeps = win.sys.beeps;
  win->commands.Run(Command::OpenFile);
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  // The failed dialog returned no name. The one shown was kept from the earlier choice, through
  // the cancelled dialog in between, and appears without its folder.
  EXPECT_EQ(win.sys.boxes[0].title, "Ошибка в модуле OpenINIFile: узоры.001");
  EXPECT_EQ(win.sys.boxes[0].icon, Icon::Exclamation);
  EXPECT_NE(win.sys.boxes[0].text.find("Нет такого файла\r\nФайл не найден"), std::string::npos);
  EXPECT_EQ(win.sys.beeps, beeps + 1);
  // Without an errno or a word from the platform, the report says so in a sentence of its own.
  platform::FileDialogResult silent;
  silent.failed = true;
  win.sys.fileAnswers = {silent};
  win->commands.Run(Command::OpenFile);
  ASSERT_EQ(win.sys.boxes.size(), 2u);
  // With no error code to go by, the report falls back on number 52 and its advice, so the user
  // still gets a complete message.
  EXPECT_EQ(win.sys.boxes[1].text, "ПРОГРАММНАЯ ОШИБКА с номером  52 : \r\n" +
                                       std::string(72, '-') +
                                       "\r\nОкно выбора файла не удалось открыть\r\n"
                                       "Что-то неправильно в имени вызываемого файла");
}

TEST(DataFile, TheSaveIniItemAndHelpItemDoNothing) {
  Window win;
  const std::string before = Bytes(win.path);
  // The handlers are set and can be called, but they open no box or dialog. The byte comparison at
  // the end shows that no save happened silently.
  win.c().mnuSaveINI->onClick();
  win.c().mnuHelp[4]->onClick();
  EXPECT_TRUE(win.sys.boxes.empty());
  EXPECT_TRUE(win.sys.fileDialogs.empty());
  EXPECT_EQ(Bytes(win.path), before);
}

TEST(FailedSave, KeepsTheProgramTheEditsAndTheOldFile) {
  Window win;
  win.c().CboSpectr->Select(2);
  // The writer can be replaced, so a full disk is imitated by one that touches no file and returns
  // a problem. The old file then stays intact unless the window itself harms it.
  win->settingsFile.write = [](const std::string& path, const Database&,
                               const DateTime&) -> std::optional<Problem> {
    return Problem{Problem::Kind::WriteFailed, ENOSPC,
                   "Файл " + path + " не записан: нет места на диске."};
  };
  const std::string before = Bytes(win.path);
  // Yes answers the save question and Ok dismisses the report of the failure.
  win.sys.answers = {Answer::Yes, Answer::Ok};
  EXPECT_FALSE(win->CloseRequest());  // the close is called off
  ASSERT_EQ(win.sys.boxes.size(), 2u);
  EXPECT_NE(win.sys.boxes[1].text.find("нет места на диске"), std::string::npos);
  EXPECT_NE(win.sys.boxes[1].text.find(win.path), std::string::npos);
  EXPECT_FALSE(win.sys.quit);
  EXPECT_FALSE(win.s().run.closing());
  // The new palette must survive in memory, since the user can still save it once there is room.
  EXPECT_EQ(win->db.patterns.Spectr[1], 2);
  EXPECT_EQ(Bytes(win.path), before);
  // The same from the save command: no beep, the program goes on.
  const int beeps = win.sys.beeps;
  win.sys.answers = {Answer::Yes, Answer::Ok};
  win->commands.Run(Command::SaveChanges);
  EXPECT_EQ(win.sys.beeps, beeps);
  // Two boxes came from the close and two more from the command: again the question and then the
  // report.
  EXPECT_EQ(win.sys.boxes.size(), 4u);
  // Once the disk has room again, Yes writes and ends.
  win->settingsFile.write = WriteINIFile;
  win.sys.answers = {Answer::Yes};
  EXPECT_TRUE(win->CloseRequest());
  EXPECT_EQ(Stored(win.path).patterns.Spectr[1], 2);
}

// Starts a window on a path where no file exists, so the test decides what start-up finds there.
// The window is declared last and therefore destroyed first, while the services and the path it
// was given still exist. The process number in the name keeps test processes running side by side
// from sharing a file.
struct StartUp {
  testing::FakeServices sys;
  std::string path =
      (std::filesystem::temp_directory_path() / ("tess-start-" + std::to_string(getpid()) + ".ini"))
          .string();
  std::unique_ptr<testing::WindowUnderTest> w;
  // A file left behind by an earlier run would change what start-up finds. Removing one that does
  // not exist does no harm.
  StartUp() { std::remove(path.c_str()); }
  ~StartUp() { std::remove(path.c_str()); }
  bool Start() {
    w = std::make_unique<testing::WindowUnderTest>(kEditionTess0707, sys, path);
    return w->Start();
  }
};

TEST(StartUpWithoutAFile, NoEndsTheProgram) {
  StartUp s;
  // Ok dismisses the report that the file cannot be used; No then declines to go on with the
  // built-in database, and Start returns false.
  s.sys.answers = {Answer::Ok, Answer::No};
  EXPECT_FALSE(s.Start());
  ASSERT_EQ(s.sys.boxes.size(), 2u);
  EXPECT_NE(s.sys.boxes[0].text.find(s.path), std::string::npos);  // the report first
  EXPECT_EQ(s.sys.boxes[1].buttons, Buttons::YesNo);
  EXPECT_FALSE(std::filesystem::exists(s.path));
}

TEST(StartUpWithoutAFile, YesStartsWithTheBuiltInDatabaseAndTheSaveWritesIt) {
  StartUp s;
  // The first two answers are used up by start-up and the third by the save command further down.
  s.sys.answers = {Answer::Ok, Answer::Yes, Answer::Yes};
  ASSERT_TRUE(s.Start());
  Database builtIn;
  ASSERT_FALSE(ReadINIText(DefaultSettingsFile("TESS0707"), builtIn, "TESS0707.ini"));
  EXPECT_EQ(s.w->db.patterns.InxFns, builtIn.patterns.InxFns);
  // InxFns is the index of the last pattern and counting begins at 0, so the list has one entry
  // more than its value.
  EXPECT_EQ(s.w->c.CboFunction->items().size(), static_cast<size_t>(builtIn.patterns.InxFns + 1));
  s.w->commands.Run(Command::SaveChanges);
  EXPECT_EQ(s.sys.boxes.size(), 3u);  // no further question for a file that was not there
  EXPECT_EQ(Stored(s.path).patterns.StrNameFn[5], builtIn.patterns.StrNameFn[5]);
}

TEST(StartUpWithAnUnusableFile, ItIsReplacedOnlyOnASecondYes) {
  StartUp s;
  { std::ofstream(s.path, std::ios::binary) << "не база данных\r\n"; }
  const std::string before = Bytes(s.path);
  s.sys.answers = {Answer::Ok, Answer::Yes};
  ASSERT_TRUE(s.Start());
  // Yes to saving, then No to replacing the unreadable file: it stays as it was.
  s.sys.answers = {Answer::Yes, Answer::No};
  s.w->commands.Run(Command::SaveChanges);
  // Two boxes came from start-up, the report and its question, and two from the save: its own
  // question and the one about replacing the file. The last of them is at index 3.
  ASSERT_EQ(s.sys.boxes.size(), 4u);
  EXPECT_EQ(s.sys.boxes[3].defaultButton, Answer::No);
  EXPECT_NE(s.sys.boxes[3].text.find(s.path), std::string::npos);
  EXPECT_EQ(Bytes(s.path), before);
  // The close question's Yes asks again; No there calls the close off.
  s.w->c.CboSpectr->Select(3);
  s.sys.answers = {Answer::Yes, Answer::No};
  // A No to the second question does not mean leaving without saving. The window stays open, so
  // the user does not lose the edit by declining to replace the file.
  EXPECT_FALSE(s.w->CloseRequest());
  EXPECT_EQ(Bytes(s.path), before);
  // Yes and Yes replace it; from then on a save asks only its own question.
  s.sys.answers = {Answer::Yes, Answer::Yes};
  s.w->commands.Run(Command::SaveChanges);
  // The file can be read as a database now, which is why the next save has no reason to ask about
  // replacing it.
  EXPECT_TRUE(Stored(s.path).patterns.InxFns > 0);
  const size_t boxes = s.sys.boxes.size();
  s.sys.answers = {Answer::Yes};
  s.w->commands.Run(Command::SaveChanges);
  EXPECT_EQ(s.sys.boxes.size(), boxes + 1);
}

TEST(Painting, APictureShrunkDuringASweepIsNeverWrittenPastItsEnd) {
  Window win;
  // Half way through the first column the window gets much smaller, then larger again.
  win.sys.After(20, [&] {
    win->frame().SetClientWidth(300);
    win->SetPanels();
    win.c().PicSurf->SetHeight(150);
  });
  win.sys.After(200, [&] { win.c().PicSurf->SetWidth(60); });
  win.c().GP3DFns[1]->Click();
  EXPECT_LE(win.c().PicSurf->pixelWidth(), 20);
  // The sweep has to end by itself although the picture it began with no longer has the same size.
  EXPECT_EQ(win.s().run.InxStop, kTrue);
}

TEST(Hints, OffShowsNothingAndAToolbarHintHidesItsLabel) {
  Window win;
  ASSERT_EQ(win->db.settings.InxMsg, kFalse);
  // The label is shown by hand, since with hints off nothing else would show it, and the move over
  // the button could not be seen to hide it.
  win.c().LblMsg->SetVisible(true);
  Move(win.c().GP3DFns[2]);
  EXPECT_FALSE(win.c().LblMsg->visible());
  Move(win.c().LblFnLst);
  Move(win.c().LblSps[1]);
  for (auto* l : {win.c().LblMsg, win.c().LblMsg1, win.c().LblMsg2}) EXPECT_FALSE(l->visible());
}

TEST(Hints, TheSwitchShowsTheLabelsWithTheirNamesBeforeAnyHint) {
  Window win;
  win->commands.Run(Command::Hints);
  EXPECT_EQ(win->db.settings.InxMsg, kTrue);
  EXPECT_TRUE(win.c().mnuOption[4]->checked());
  for (auto* l : {win.c().LblMsg, win.c().LblMsg1, win.c().LblMsg2}) {
    EXPECT_TRUE(l->visible());
    // No control has been pointed at yet, so each label still holds its own name as its caption.
    EXPECT_EQ(l->caption(), l->name());
  }
  // The menu item runs the same switch, so a second use turns hints off and hides all three
  // labels.
  win.c().mnuOption[4]->onClick();
  EXPECT_FALSE(win.c().mnuOption[4]->checked());
  for (auto* l : {win.c().LblMsg, win.c().LblMsg1, win.c().LblMsg2}) EXPECT_FALSE(l->visible());
}

TEST(Hints, TheOrderOfMoves) {
  Window win;
  win->commands.Run(Command::Hints);
  // Leaves demo viewing, so the hint of GP3DAnalys further down offers the way back to it.
  win->SetAnalys(true);
  Move(win.c().GP3DNonStop);
  EXPECT_EQ(win.c().LblMsg->caption(),
            " Установить режим слайда - Stop-Card (покадровый останов) ");
  EXPECT_EQ(win.c().LblMsg->left(), win.c().GP3DNonStop->left());
  EXPECT_FALSE(win.c().LblMsg1->visible());
  EXPECT_FALSE(win.c().LblMsg2->visible());
  // Straight on to a panel label: the toolbar hint goes, the panel hint comes.
  Move(win.c().LblSpectr);
  EXPECT_FALSE(win.c().LblMsg->visible());
  EXPECT_TRUE(win.c().LblMsg1->visible());
  EXPECT_EQ(win.c().LblMsg1->caption(), " Листинг Палитр ");
  EXPECT_EQ(win.c().LblMsg1->top(), 90);
  // The panel lies to the right of the picture, so the picture's width is added to the label's own
  // position, and then a further 90.
  EXPECT_EQ(win.c().LblMsg1->left(), win.c().PicSurf->width() + win.c().LblSpectr->left() + 90);
  // Then over a palette name: the bottom hint, the toolbar hint back, the panel hint stays.
  Move(win.c().LblSps[1]);
  EXPECT_TRUE(win.c().LblMsg2->visible());
  EXPECT_EQ(win.c().LblMsg2->caption(), "Здесь выводится Имя Палитры");
  EXPECT_EQ(win.c().LblMsg2->left(), win.c().LblSps[1]->left() + 90);
  // Hiding the toolbar hint did not erase its caption, so it comes back with the text of the last
  // button pointed at.
  EXPECT_TRUE(win.c().LblMsg->visible());
  EXPECT_EQ(win.c().LblMsg->caption(),
            " Установить режим слайда - Stop-Card (покадровый останов) ");
  EXPECT_TRUE(win.c().LblMsg1->visible());
  // The hints follow the states of their toggles.
  win.c().GP3DNonStop->SetDown(true);
  // The hint is worked out at the move, so the pointer has to pass over the button again after its
  // state has changed.
  Move(win.c().GP3DNonStop);
  EXPECT_EQ(win.c().LblMsg->caption(),
            " Установить режим слайда - Non-Stop (без останова, кадр за кадром) ");
  Move(win.c().GP3DAnalys);
  EXPECT_EQ(win.c().LblMsg->caption(), " Выйти в режим Демо-просмотра ");
  // The picture hides them all.
  Move(win.c().PicSurf);
  for (auto* l : {win.c().LblMsg, win.c().LblMsg1, win.c().LblMsg2}) EXPECT_FALSE(l->visible());
}

TEST(Hints, TessoraHasNoFileOrPanelHints) {
  Window win(SmallDatabase(), kEditionTessora);
  win->commands.Run(Command::Hints);
  win->HideHints();
  // These controls have no handler at all in this edition, so Move must not be used on them.
  EXPECT_FALSE(win.c().Cmd3DFile->onMouseMove);
  EXPECT_FALSE(win.c().Cmd3DFull->onMouseMove);
  EXPECT_FALSE(win.c().LblSpectr->onMouseMove);
  Move(win.c().Cmd3DClear);
  EXPECT_EQ(win.c().LblMsg->caption(), "Очистка экрана и останов");
  // The name of a pattern is explained in LblMsg1 here, while the test above finds the hint for a
  // palette name in LblMsg2.
  Move(win.c().LblFns[1]);
  EXPECT_EQ(win.c().LblMsg1->caption(), "Здесь выводится Имя Узора");
}

TEST(Help, EveryHelpItemOpensItsBox) {
  for (const Edition* e : {&kEditionTess0707, &kEditionTess0705, &kEditionTessora}) {
    SCOPED_TRACE(e->name);
    Window win(SmallDatabase(), *e);
    const std::vector<std::pair<platform::MenuItem*, HelpBox>> items = {
        {win.c().mnuFileHlp, HelpBox::Main},         {win.c().mnuRejHlp, HelpBox::Mode},
        {win.c().mnuSlideFns[9], HelpBox::Patterns}, {win.c().mnuSlideSps[9], HelpBox::Palettes},
        {win.c().mnuOption[6], HelpBox::Options},    {win.c().mnuService[5], HelpBox::Service},
        {win.c().mnuHelp[1], HelpBox::About},        {win.c().mnuHelp[2], HelpBox::Authors},
        {win.c().mnuWorkHlp, HelpBox::Workshop}};
    for (const auto& [item, box] : items) {
      // Each item must show one box, and the checks below read it at index 0, so the boxes of the
      // item before it have to go.
      win.sys.boxes.clear();
      item->onClick();
      ASSERT_EQ(win.sys.boxes.size(), 1u);
      // The expected text is built from the edition's own texts and the date the window holds, so
      // a change of wording needs no change here; what is checked is which box each item opens.
      const HelpText expected = Help(*e->texts, box, win->StrVersionDate);
      EXPECT_EQ(win.sys.boxes[0].title, expected.title);
      EXPECT_EQ(win.sys.boxes[0].text, expected.text);
      EXPECT_EQ(win.sys.boxes[0].icon, Icon::Information);
      EXPECT_EQ(win.sys.boxes[0].buttons, Buttons::Ok);
    }
  }
}

// The workshop's help tells of its check item too, the one command added after the others.
TEST(Help, TheWorkshopsHelpTellsOfEveryPointOfTheScreen) {
  Window win;
  win.sys.boxes.clear();
  win.c().mnuWorkHlp->onClick();
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_NE(win.sys.boxes[0].text.find("рисовать каждую точку экрана"), std::string::npos);
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

TEST(Accessibility, PictureButtonsAreNamedByTheirHints) {
  Window win;
  EXPECT_EQ(win.c().GP3DFns[2]->accessibleName(), "Два Узора на экран");
  EXPECT_EQ(win.c().Cmd3DSave->accessibleName(), "Записать изменений в БД");
  // Captions that say nothing are named by their hints.
  EXPECT_EQ(win.c().Cmd3DFile->accessibleName(), "Вызвать файл с набором узоров данного типа");
  EXPECT_EQ(win.c().Cmd3DFull->accessibleName(), "Убрать названия узоров и палитр");
  // The name is the hint without the blanks around it, and it is there although hints are switched
  // off and the mouse has not moved.
  EXPECT_EQ(win.c().GP3DNonStop->accessibleName(),
            "Установить режим слайда - Stop-Card (покадровый останов)");
  // The click changes the state of the button, and the name must follow at once, without a mouse
  // move to refresh it.
  win.c().GP3DNonStop->Click();
  EXPECT_EQ(win.c().GP3DNonStop->accessibleName(),
            "Установить режим слайда - Non-Stop (без останова, кадр за кадром)");
  win.c().GP3DAnalys->Click();
  EXPECT_EQ(win.c().GP3DAnalys->accessibleName(), "Выйти в режим Демо-просмотра");
}

}  // namespace
}  // namespace tess
