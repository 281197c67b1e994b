// "Значения узора…": which typed texts are taken and which refused, and the dialog's answer
// put into the current pattern through the window in every edition: all at once or not at
// all, renamed as the pattern list renames, shown in the labels, and an edit only when
// something changed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/fake_services.h"
#include "tests/ui/window_fixture.h"
#include "ui/main_window.h"
#include "ui/pattern_values.h"

namespace tess {
namespace {

using platform::PatternValuesTexts;
using platform::ValuesField;

PatternValuesTexts Typed(std::string M, std::string Mz = "4", std::string Up = "2",
                         std::string name = "Узор номер 1") {
  return {std::move(name), std::move(M), std::move(Mz), std::move(Up)};
}

TEST(PatternValues, ScalesAreAnyPositiveFloatTypedWithPointOrComma) {
  struct Case {
    const char* typed;
    float taken;  // 0: refused
  };
  const float most = std::numeric_limits<float>::max();
  const Case cases[] = {
      {"0.5", 0.5f},  // below what the buttons reach from above, held by the tables
      {"1.2", 1.2f},  {"1,2", 1.2f},
      {" 7 ", 7},     {"+3", 3},
      {".25", 0.25f}, {"0.05", 0.05f},
      {"2e3", 2000},  {"3.4028235e38", most},  // the largest a float holds
      {"3.5e38", 0},  {"1e39", 0},
      {"1e-60", 0},  // rounds to 0
      {"0", 0},       {"0,0", 0},
      {"-0", 0},      {"-1.5", 0},
      {"", 0},        {"   ", 0},
      {"abc", 0},     {"1.2.3", 0},
      {"1,2,3", 0},   {"1.2x", 0},
      {"nan", 0},     {"inf", 0},
      {"0x10", 0},    {"--1", 0},
      {"++1", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("«") + k.typed + "»");
    for (const ValuesField field : {ValuesField::M, ValuesField::Mz}) {
      const ReadValues r =
          ReadPatternValues(field == ValuesField::M ? Typed(k.typed) : Typed("3", k.typed));
      if (k.taken == 0) {
        ASSERT_FALSE(r.values);
        EXPECT_EQ(r.check.field, field);
        continue;
      }
      ASSERT_TRUE(r.values) << r.check.message;
      EXPECT_EQ(r.check.field, ValuesField::None);
      EXPECT_EQ(field == ValuesField::M ? r.values->M : r.values->Mz, k.taken);
    }
  }
  // What is refused is said with the field's label and the range, and what was typed.
  EXPECT_EQ(ReadPatternValues(Typed("0")).check.message,
            "Масштаб по X и Y должен быть числом больше 0 и не больше 3.4028235e+38, а не «0».");
  EXPECT_EQ(ReadPatternValues(Typed("2", "")).check.message,
            "Масштаб по Z должен быть числом больше 0 и не больше 3.4028235e+38, а поле пустое.");
}

TEST(PatternValues, TheShiftIsAWholeNumberOfSixteenBits) {
  struct Case {
    const char* typed;
    bool taken;
    int16_t value;
  };
  const Case cases[] = {{"32767", true, 32767}, {"-32768", true, -32768}, {" -7 ", true, -7},
                        {"+5", true, 5},        {"0", true, 0},           {"32768", false, 0},
                        {"-32769", false, 0},   {"1.5", false, 0},        {"1,0", false, 0},
                        {"1e3", false, 0},      {"", false, 0},           {"-", false, 0},
                        {"x", false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("«") + k.typed + "»");
    const ReadValues r = ReadPatternValues(Typed("3", "4", k.typed));
    ASSERT_EQ(r.values.has_value(), k.taken) << r.check.message;
    if (k.taken) {
      EXPECT_EQ(r.values->Up, k.value);
    } else {
      EXPECT_EQ(r.check.field, ValuesField::Up);
    }
  }
  EXPECT_EQ(ReadPatternValues(Typed("3", "4", "40000")).check.message,
            "Сдвиг должен быть целым числом от -32768 до 32767, а не «40000».");
  // A long text is shown by its beginning.
  EXPECT_EQ(ReadPatternValues(Typed("3", "4", "ЖЖЖЖЖЖЖЖЖЖ1234567890abc")).check.message,
            "Сдвиг должен быть целым числом от -32768 до 32767, а не «ЖЖЖЖЖЖЖЖЖЖ1234567890…».");
}

TEST(PatternValues, ANameIsTakenAsRenamingTakesIt) {
  for (const std::string& bad : {std::string(), std::string("Узор \"в кавычках\""),
                                 std::string("Узор Ω"), std::string(65, 'x')}) {
    SCOPED_TRACE(bad);
    const ReadValues r = ReadPatternValues(Typed("3", "4", "2", bad));
    EXPECT_FALSE(r.values);
    EXPECT_EQ(r.check.field, ValuesField::Name);
    EXPECT_EQ(r.check.message.rfind("Имя ", 0), 0u) << r.check.message;
  }
  EXPECT_EQ(ReadPatternValues(Typed("3", "4", "2", "Узор Ω")).check.message,
            "Имя содержит символ «Ω», которого нет в кодовой странице 1251.");
  EXPECT_TRUE(ReadPatternValues(Typed("3", "4", "2", std::string(64, 'x'))).values);
}

// A name the settings file brought, longer than may be typed, stays as it is while the
// values change.
TEST(PatternValues, ALongerNameFromTheFileIsKept) {
  Database db = SmallDatabase();
  const std::string longName(70, 'x');
  db.patterns.StrNameFn[1] = longName;
  Window win(db);
  win.sys.valuesAnswers = {Typed("1.5", "4", "2", longName),
                           Typed("1.5", "4", "2", longName + "y")};
  win.c().mnuWorkValues->onClick();
  EXPECT_EQ(win->db.patterns.M[1], 1.5f);
  EXPECT_EQ(win->db.patterns.StrNameFn[1], longName);
  EXPECT_TRUE(win.sys.boxes.empty());
  // Another name of that length is refused as renaming refuses it.
  win.c().mnuWorkValues->onClick();
  ASSERT_EQ(win.sys.boxes.size(), 1u);
  EXPECT_EQ(win.sys.boxes[0].text, "Имя длиннее 64 символов (в нём 71).\nНичего не изменено.");
  EXPECT_EQ(win->db.patterns.StrNameFn[1], longName);
}

// A typed value shows again as it was typed, however the float holds it.
TEST(PatternValues, AValueComesBackAsTyped) {
  for (const char* typed : {"1.2", "0.1", "0.3", "2.7", "1234.567", "0.05", "3.4028235e+38"}) {
    SCOPED_TRACE(typed);
    const ReadValues r = ReadPatternValues(Typed(typed));
    ASSERT_TRUE(r.values);
    EXPECT_EQ(ScaleText(r.values->M), typed);
  }
}

TEST(PatternValues, OkPutsEverythingIntoTheCurrentPatternInEveryEdition) {
  for (const Edition* e : {&kEditionTess0707, &kEditionTess0705, &kEditionTessora}) {
    SCOPED_TRACE(e->name);
    Window win(SmallDatabase(), *e);
    const uint32_t graphs = win.s().graphsStarted;
    // What the dialog is opened with: pattern 1 as it is.
    win.sys.valuesAnswers = {PatternValuesTexts{"Новое имя", "1,2", "0.5", "-7"}};
    win.c().mnuWorkValues->onClick();
    ASSERT_EQ(win.sys.valuesRequests.size(), 1u);
    const platform::PatternValuesRequest& asked = win.sys.valuesRequests[0];
    EXPECT_EQ(asked.title, "Значения узора");
    EXPECT_EQ(asked.pattern, "Узор 1 «Узор номер 1»");
    EXPECT_EQ(asked.initial.name, "Узор номер 1");
    EXPECT_EQ(asked.initial.M, "3");
    EXPECT_EQ(asked.initial.Mz, "4");
    EXPECT_EQ(asked.initial.Up, "2");
    ASSERT_TRUE(asked.check);
    EXPECT_EQ(asked.check(Typed("0")).field, ValuesField::M);

    const PatternTable& t = win->db.patterns;
    EXPECT_EQ(t.StrNameFn[1], "Новое имя");
    EXPECT_EQ(t.M[1], 1.2f);
    EXPECT_EQ(t.Mz[1], 0.5f);
    EXPECT_EQ(t.Up[1], -7);
    EXPECT_EQ(win.s().db.edits.InxChanged(), kTrue);
    // Renamed as the pattern list renames: filled again, the pattern selected again.
    EXPECT_EQ(win.c().CboFunction->items()[1], "Новое имя");
    EXPECT_EQ(win.c().CboFunction->selected(), 1);
    EXPECT_EQ(win->db.settings.InxFn, 1);
    EXPECT_EQ(win.c().LblM->caption(), "1.2");
    EXPECT_EQ(win.c().LblMz->caption(), "0.5");
    EXPECT_EQ(win.c().LblUp->caption(), "-7");
    EXPECT_GT(win.s().graphsStarted, graphs);  // the graph drawn again at once
    EXPECT_TRUE(win.sys.boxes.empty());        // TESS0705 tells no key codes here

    // Opened again, the dialog shows the values as they were typed.
    win.c().mnuWorkValues->onClick();
    ASSERT_EQ(win.sys.valuesRequests.size(), 2u);
    const PatternValuesTexts again = win.sys.valuesRequests[1].initial;
    EXPECT_EQ(again.name, "Новое имя");
    EXPECT_EQ(again.M, "1.2");
    EXPECT_EQ(again.Mz, "0.5");
    EXPECT_EQ(again.Up, "-7");
  }
}

TEST(PatternValues, ARefusedFieldChangesNothingAndNothingChangedIsNoEdit) {
  const PatternValuesTexts answers[] = {
      {"Новое имя", "1.2", "0", "5"},     // a scale refused: the name is not taken either
      {"Узор Ω", "1.2", "2", "5"},        // the name refused
      {"Новое имя", "1.2", "2", "1e9"},   // the shift refused
      {"Узор номер 1", "3", "4,0", "2"},  // everything as it was
  };
  for (const PatternValuesTexts& a : answers) {
    SCOPED_TRACE(a.name + " " + a.M + " " + a.Mz + " " + a.Up);
    Window win;
    win.sys.valuesAnswers = {a};
    win.c().mnuWorkValues->onClick();
    const PatternTable& t = win->db.patterns;
    EXPECT_EQ(t.StrNameFn[1], "Узор номер 1");
    EXPECT_EQ(t.M[1], 3);
    EXPECT_EQ(t.Mz[1], 4);
    EXPECT_EQ(t.Up[1], 2);
    EXPECT_EQ(win.c().LblM->caption(), "3.0");
    EXPECT_EQ(win.c().CboFunction->items()[1], "Узор номер 1");
    EXPECT_EQ(win.s().db.edits.InxChanged(), kFalse);
    const bool refused = a.Up != "2";
    ASSERT_EQ(win.sys.boxes.size(), refused ? 1u : 0u);
    if (refused) {
      EXPECT_EQ(win.sys.boxes[0].title, "Значения узора");
      EXPECT_NE(win.sys.boxes[0].text.find("\nНичего не изменено."), std::string::npos);
    }
  }

  // Cancel changes nothing either.
  Window win;
  win.c().mnuWorkValues->onClick();
  EXPECT_EQ(win.sys.valuesRequests.size(), 1u);
  EXPECT_EQ(win->db.patterns.M[1], 3);
  EXPECT_EQ(win.s().db.edits.InxChanged(), kFalse);
  EXPECT_TRUE(win.sys.boxes.empty());
}

// A scale alone changed is an edit, as after a scale button; the largest scale is painted
// like any other, to the end of the frame.
TEST(PatternValues, OneValueChangedIsAnEditAndTheLargestScalePaints) {
  Window win;
  win.sys.valuesAnswers = {Typed("3.4028235e38")};
  win.c().mnuWorkValues->onClick();
  EXPECT_EQ(win->db.patterns.M[1], std::numeric_limits<float>::max());
  EXPECT_EQ(win.s().db.edits.InxChanged(), kTrue);
  win->commands.Run(Command::StopCard);
  win.c().GP3DFns[1]->Click();  // one frame, painted to its end
  EXPECT_TRUE(win.sys.boxes.empty());
}

}  // namespace
}  // namespace tess
