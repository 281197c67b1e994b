/*
 * Checks the wording that Help and Hint return for three editions: TESS0707, TESS0705 and Tessora.
 * The expected help texts stand here as whole strings, a primary set for TESS0707 and an older set
 * shared by the other two; BoxCases pairs them with editions and boxes, and HelpBoxText compares
 * each pair. Hints come from the table kHintCases, where a missing hint is an expected result of
 * its own. Around these exact comparisons, plain tests check wider rules: where the version date
 * appears, which controls have a hint, and that texts fit code page 1251. The tests share only
 * constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "store/cp1251.h"
#include "ui/texts.h"

namespace tess {
namespace {

// Splits a text so that its line count can be checked. std::getline reports no line after a final
// newline, so that empty last line is added by hand: "a" gives one line, "a\n" gives two, and an
// empty text gives none. Blanks at the ends of lines are kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  // The check for an empty text must come first, since back() on an empty string is undefined.
  if (!text.empty() && text.back() == '\n') lines.emplace_back();
  return lines;
}

// The help boxes word for word.

const std::string kMain =
    "1. Задействуй в меню Сервис \"Включить подсказки\".\n"
    "2. Используй мышь, чтобы понять, какая кнопка за что отвечает.\n"
    "3. Дави на кнопки \"У*\" (Узоры) или \"П*\" (Палитры) и смотри...\n"
    "4. Если надавить на нажатую клавишу, то произойдёт останов.\n"
    "5. Программа порождает произвольные формы узоров,\n"
    "   раскрашивая их в произвольные цветовые сочетания.";

// Passed to BoxCases as both the primary and the older text, so a change here changes what is
// expected of all three editions.
const std::string kMode =
    "В программе предусмотрено два режима просмотра цветных узоров.\n"
    "1. Безостановочный Слайд кадров (режим Non Stop).\n"
    "2. Слайд с остановкой в конце кадра (режим Stop Cadr).";

// Expected of TESS0707 alone. The comparison is exact, so the blank before a line break counts as
// much as a letter, and an editor that trims blanks inside these strings would make the test fail.
// The counts named here, one, two, four and eight, agree with the PatternCount hints of this
// edition.
const std::string kPatterns =
    "    Просмотр Узоров, построенных Компьютером, прост.\n"
    "- можно вызвать Узоры по одному, по два, по четыре и по восемь;\n"
    "- можно Узоры смотреть последовательно от первого до последнего (У1),\n"
    "а можно вызвать случайный вывор Узоров на экран;\n"
    "- можно к каждому Узору назначить свою Палитру,\n"
    "а можно Узоры и Палитрых случайным образом переставлять;\n"
    "- можно менять названия Узоров и при желании записать\n"
    "все сделанные Вами изменения в Базе Данных);\n"
    "\n"
    "   Единственно, что пока не может программа, \n"
    "- это дать Вам возможность самим сочинять Узоры.";

// The palettes of a pattern come by one, two, four or eight, as in the PaletteCount hints expected
// of TESS0707; kPalettesOlder names one, two, three and four instead.
const std::string kPalettes =
    "    Просмотр Палитр, имеющихся в Банке Данных Компьютером, также прост.\n"
    "- на каждый Узор можно назначить по одному, по два, по четыре и по восемь Палитр;\n"
    "- можно Палитры вызывать в очередь последовательно (П1),\n"
    "а можно включить случайный вызов Палитр на экран;\n"
    "- можно менять Палитры (и их названия) и при желании\n"
    "запомнить все изменения в Базе Данных;\n"
    "- можно изменять цвета в Палитрах прямо с экрана\n"
    "(подбирать лучшие цветовые сочетания).";

// Differs from kOptionsOlder only in the button name, "Data Base/DEMO" here and "DEMO" there. A
// change to any other line probably belongs in both.
const std::string kOptions =
    "    Главные две опции в программе -\n"
    "- работать с Базой Данных;\n"
    "- сохранять наработанное в Базе Данных.\n"
    "  Пользуйтеcь кнопками \"Data Base/DEMO\" и с ней \"Записать\".\n"
    "  Если вывести \"Визиры\" и кликнуть мышью в Узор,\n"
    "то получите график горизонтального сечения Узора\n"
    "по линии Y=Yмыши и увидите, как масштабы меняют Узор,\n"
    "и как сдвигаются Цвета в вызванной Палитре вверх и вниз";

// The older wording is in kServiceOlder. The three lines on clicking and the last line, down to
// its two dots, are the same in both.
const std::string kService =
    "    Сервис содержит функции\n"
    "- очистки Экрана и останов просмотра;\n"
    "- вывод на экран визиров для анализа функции Узора.\n"
    "     После того, как на экране появятся визиры, Вы можете,\n"
    "кликнув мышью на экране, увидеть горизонтальное сечение\n"
    "функции Узора Z(X,Y=Yмыши)\n"
    "  Пользуйтеcь кнопкой \"Экран\" и \"Визиры\"..";

// The quotation marks « » and the long dash are outside ASCII but do exist in code page 1251, so
// this text can still pass the encoding check. A new sign put in here must exist there too.
const std::string kAbout =
    "   Программа ТЕССОРА (от латинского «tessera» — кубик мозаики)\n"
    "напоминает детский калейдоскоп, благодаря которому мы в детстве\n"
    "могли видеть фантастические цветные картины, сменяющие друг\n"
    "друга при каждом повороте трубки калейдоскопа около глаза.\n"
    "   Но программа ТЕССОРА лучше, поскольку позволяет управлять\n"
    "экспериментами с различными структурами рисунков, примеряя\n"
    "к ним разнообразные палитры красок.\n"
    "   Вы можете задавать на выбор формулу рисунка, и компьютер\n"
    "воссоздаст его на экране, расцветив в заданные Вами краски.\n"
    "   И рисунки, и краски могут сменять друг друга как спонтанно,\n"
    "так и под вашим контролем. В ТЕССОРЕ вы можете оперативно\n"
    "изменять и наборы красок, и формулы рисунков, дополняя, уточняя\n"
    "и удаляя элементы рисунков и краски палитр по своему усмотрению.\n"
    "\n"
    "   Данная программа будет полезна не только как развлечение,\n"
    "не только как средство для развития дизайнерской фантазии, но\n"
    "способна помочь художникам (особенно на этапе поиска сочетаний \n"
    "различных узоров и их раскрасок) в творческом процессе\n"
    "создания новых живописных панно, рисунков для тканей, гардин,\n"
    "готовой одежды, ковров, скатертей, клеёнок, изделий из кожи, \n"
    "керамики и т.п.";

// TESS0705 and Tessora.

const std::string kMainOlder =
    "1. Задействуй в меню \"Включить подсказки\".\n"
    "2. Используй мышь, чтобы понять, какая кнопка за что отвечает.\n"
    "3. Дави на кнопки \"У*\" (Узоры) или \"П*\" (Палитры) и смотри...\n"
    "4. Если надавить на нажатую клавишу, то произойдёт останов.\n"
    "5. Авторы считают, что в этой программе мало содержания,\n"
    "   зато формы чаруют разноцветием своей неожиданной неповторимости.\n"
    "\n"
    "     Неужели Красота - это дело Новизны, потрафляющей Предпочтению?";

// Shared by TESS0705 and Tessora. It counts one, two, three and four patterns where kPatterns
// counts one, two, four and eight, and it ends with one more line.
const std::string kPatternsOlder =
    "    Просмотр Узоров, построенных Компьютером, прост.\n"
    "- можно запустить Узоры по одному, попарно, по трое, по четверо;\n"
    "- можно Узоры смотреть последовательно от первого до последнего (У1),\n"
    "а можно запустить случайный вывор Узоров на экран;\n"
    "- можно к каждому Узору назначить свою Палитру,\n"
    "а можно Узоры и Палитрых случайным образом переставлять;\n"
    "- можно менять названия Узоров и при желании записать\n"
    "все сделанные Вами изменения в Базе Данных);\n"
    "\n"
    "   Единственно, что пока не может программа, \n"
    "- это дать Вам возможность самим сочинять Узоры.\n"
    "     Но это скоро будет.";

// Only the line with the counts differs from kPalettes: three and four palettes stand here in
// place of four and eight.
const std::string kPalettesOlder =
    "    Просмотр Палитр, имеющихся в Банке Данных Компьютером, также прост.\n"
    "- на каждый Узор можно назначить по одному, по два, по трое и по четыре Палитры;\n"
    "- можно Палитры вызывать в очередь последовательно (П1),\n"
    "а можно включить случайный вызов Палитр на экран;\n"
    "- можно менять Палитры (и их названия) и при желании\n"
    "запомнить все изменения в Базе Данных;\n"
    "- можно изменять цвета в Палитрах прямо с экрана\n"
    "(подбирать лучшие цветовые сочетания).";

// Kept as a full copy although one button name is all that sets it apart from kOptions, so each
// expected text can be read whole.
const std::string kOptionsOlder =
    "    Главные две опции в программе -\n"
    "- работать с Базой Данных;\n"
    "- сохранять наработанное в Базе Данных.\n"
    "  Пользуйтеcь кнопками \"DEMO\" и с ней \"Записать\".\n"
    "  Если вывести \"Визиры\" и кликнуть мышью в Узор,\n"
    "то получите график горизонтального сечения Узора\n"
    "по линии Y=Yмыши и увидите, как масштабы меняют Узор,\n"
    "и как сдвигаются Цвета в вызванной Палитре вверх и вниз";

// Same layout as kService, with the opening sentence and the first two items worded differently.
const std::string kServiceOlder =
    "    Сервис состоит в возможности\n"
    "- очистить Экран и остановить просмотр;\n"
    "- вывести на экран визиры для анализа функции Узора.\n"
    "     После того, как на экране появятся визиры, Вы можете,\n"
    "кликнув мышью на экране, увидеть горизонтальное сечение\n"
    "функции Узора Z(X,Y=Yмыши)\n"
    "  Пользуйтеcь кнопкой \"Экран\" и \"Визиры\"..";

// Besides its wording, this differs from kAbout in having no empty line before the last paragraph,
// so the two also differ in their number of lines.
const std::string kAboutOlder =
    "   Программа ТЕССОРА (от латинского «tessera» — кубик мозаики)\n"
    "напоминает детский калейдоскоп, благодаря которому мы в детстве\n"
    "могли видеть фантастические цветные картины, сменяющие друг\n"
    "друга при каждом повороте трубки калейдоскопа около глаза.\n"
    "   Но программа ТЕССОРА лучше, поскольку позволяет управлять\n"
    "экспериментами с различными структурами рисунков, примеряя\n"
    "к ним разнообразные палитры красок.\n"
    "   Вы можете задавать на выбор формулу рисунка, и компьютер\n"
    "воссоздаст его на экране, расцветив в заданные Вами краски.\n"
    "   И рисунки, и краски могут сменять друг друга как спонтанно,\n"
    "так и под вашим контролем. В ТЕССОРЕ вы можете оперативно\n"
    "изменять и наборы красок, и формулы рисунков, дополняя, уточняя\n"
    "и удаляя элементы рисунков и краски палитр по своему усмотрению.\n"
    "   Данная программа будет полезна не только как развлечение, не\n"
    "только как средство для развития фантазии, воображения, но\n"
    "способна помочь, скажем, художникам-дизайнерам (особенно на\n"
    "этапе поиска различных сочетаний образов и красок) в творческом\n"
    "процессе создания новых живописных панно, рисунков для тканей,\n"
    "готовой одежды, гардин, ковров, скатертей, клеёнок, изделий\n"
    "из кожи, керамики и т.п.";

// Given to Help for every box case. It must stay the same, blanks included, as the date written
// out inside kAuthors, or the three Authors cases fail.
const char* const kVersion = "21.12.2026  (10:30)";

// Expected of all three editions. The version line holds the text of kVersion already filled in,
// which proves that Help puts the date at that place unchanged. The fourteen lines and the empty
// ones among them are checked by position in a test below, so adding or removing a line means
// changing that test too.
const std::string kAuthors =
    "                       Программа ТЕССОРА\n"
    "   Создатели программы ТЕССОРА —\n"
    "   небольшая команда разработчиков и художников.\n"
    "      Формулы узоров и сама программа: разработчики команды\n"
    "      Палитры и названия узоров: художники команды\n"
    "\n"
    "   Телефоны для справок и предложений: \n"
    "   телефонов нет: вопросы и предложения — через страницу проекта;\n"
    "   о работе программы на них отвечают разработчики,\n"
    "   об узорах и палитрах — художники.\n"
    "\n"
    "          Версия программы от 21.12.2026  (10:30)\n"
    "\n"
    "   Мастерская ТЕССОРЫ, от первой версии до нынешней";

// One help box of one edition with the title and text expected of it. The case owns its title but
// only points at the edition and the text, which must therefore outlive the test run.
struct BoxCase {
  const char* edition;
  const EditionTexts* texts;
  HelpBox box;
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* boxName;
  std::string title;
  // Points at one of the constants above and is dereferenced without a check, so it must not be
  // null.
  const std::string* text;
};

// Failures name the case, not its bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << c.edition << " " << c.boxName;
}

// Builds 24 cases, eight boxes for each of three editions. A new HelpBox value is not picked up by
// itself: it needs its own add call here.
std::vector<BoxCase> BoxCases() {
  struct Edition {
    const char* name;
    const EditionTexts* texts;
    // Chooses between the two texts given to add. TESS0705 and Tessora both set it, so they are
    // held to the same help texts although their hints differ.
    bool older;
  };
  std::vector<BoxCase> cases;
  for (const Edition& e :
       {Edition{"TESS0707", &kTextsTess0707, false}, Edition{"TESS0705", &kTextsTess0705, true},
        Edition{"Tessora", &kTextsTessora, true}}) {
    // Takes both texts by reference and stores the address of one. The arguments must be the named
    // constants: a string literal would make a temporary, and the case would keep a pointer to a
    // string already destroyed.
    auto add = [&](HelpBox box, const char* name, std::string title, const std::string& primary,
                   const std::string& older) {
      cases.push_back({e.name, e.texts, box, name, std::move(title), e.older ? &older : &primary});
    };
    // The blanks in front are part of the title and are compared too: one for most boxes, two for
    // About and Authors.
    add(HelpBox::Main, "Main", " Главная подсказка", kMain, kMainOlder);
    add(HelpBox::Mode, "Mode", " Справка по Режиму Слайда", kMode, kMode);
    add(HelpBox::Patterns, "Patterns", " Справка по Узорам", kPatterns, kPatternsOlder);
    add(HelpBox::Palettes, "Palettes", " Справка по Палитрам", kPalettes, kPalettesOlder);
    add(HelpBox::Options, "Options", " Справка по Опциям", kOptions, kOptionsOlder);
    add(HelpBox::Service, "Service", " Справка по Сервису", kService, kServiceOlder);
    add(HelpBox::About, "About", "  О программе: что это и для чего", kAbout, kAboutOlder);
    // The same text is passed twice because the editions do not differ here; the older flag then
    // makes no difference.
    add(HelpBox::Authors, "Authors", "  Об авторах", kAuthors, kAuthors);
  }
  return cases;
}

// Has no state of its own; it exists so that TEST_P can hand each test its BoxCase through
// GetParam.
class HelpBoxText : public ::testing::TestWithParam<BoxCase> {};

TEST_P(HelpBoxText, IsExactlyTheEditionsText) {
  const BoxCase& c = GetParam();
  // The version is passed for every box, so a date turning up in a box other than Authors would
  // also break the exact comparison below.
  const HelpText help = Help(*c.texts, c.box, kVersion);
  EXPECT_EQ(help.title, c.title);
  EXPECT_EQ(help.text, *c.text);
  // The screen and the settings file are code page 1251; nothing here may fall outside it.
  EXPECT_TRUE(CanEncodeCp1251(help.text));
}

INSTANTIATE_TEST_SUITE_P(Editions, HelpBoxText, ::testing::ValuesIn(BoxCases()),
                         [](const ::testing::TestParamInfo<BoxCase>& param) {
                           // Gives names such as TESS0707_Main. GoogleTest needs them unique
                           // within the suite, which holds because each edition adds each box
                           // once.
                           return std::string(param.param.edition) + "_" + param.param.boxName;
                         });

// Indexes count from zero, so the twelfth line is lines[11]. The count is asserted first because
// the checks after it would read past the end of a shorter text.
TEST(HelpBox, AuthorsBoxHasFourteenLinesWithTheVersionDateOnTheTwelfth) {
  for (const EditionTexts* texts : {&kTextsTess0707, &kTextsTess0705, &kTextsTessora}) {
    // An empty date must leave the line in place, ending in the blank after its last word. The
    // other date has a form unlike kVersion, with no brackets, and must come through as it is,
    // both blanks kept.
    for (const char* date : {"", "01.02.1997  13:05"}) {
      const std::vector<std::string> lines = Lines(Help(*texts, HelpBox::Authors, date).text);
      ASSERT_EQ(lines.size(), 14u);
      EXPECT_EQ(lines[11], std::string("          Версия программы от ") + date);
      EXPECT_EQ(lines[5], "");
      EXPECT_EQ(lines[10], "");
      EXPECT_EQ(lines[12], "");
    }
  }
}

// Asks for each box twice, with different versions, and expects equal texts. Only TESS0707 is
// asked; for the other two editions the exact comparison with kVersion already covers this.
TEST(HelpBox, OnlyTheAuthorsBoxShowsTheVersionDate) {
  for (HelpBox box : {HelpBox::Main, HelpBox::Mode, HelpBox::Patterns, HelpBox::Palettes,
                      HelpBox::Options, HelpBox::Service, HelpBox::About}) {
    EXPECT_EQ(Help(kTextsTess0707, box, "X").text, Help(kTextsTess0707, box, "").text);
  }
}

// Hints.

struct HintCase {
  const char* name;
  const EditionTexts* texts;
  // The control asked about; the meaning of k and down depends on it.
  HintFor what;
  // Position of a count button, from 1 to 4, and not the number it stands for: in TESS0707 button
  // 3 means four patterns, in TESS0705 three. Rows for controls without a count pass 0.
  int k;
  // Whether the button is pressed. The rows give it a meaning for NonStop and Analys; the rest
  // pass false.
  bool down;
  // An empty optional means that the control has no hint, which is not the same as a hint with
  // empty text.
  std::optional<std::string> expected;
};

void PrintTo(const HintCase& c, std::ostream* os) {
  *os << c.name;
}

// A sample, not every control of every edition; the last test covers presence across them all.
// Blanks at both ends belong to the expected text, and the TESS0707 PaletteName row has none.
// Count positions 0 and 5 lie just outside the four buttons and must give no hint. Analys changes
// its text with the button's state in TESS0707 but has the same text for both states in Tessora.
// Row names become test names, so each must be unique and made of letters, digits and underscores.
const HintCase kHintCases[] = {
    // TESS0707: every text framed in blanks; pieces that follow a state.
    {"TESS0707_File", &kTextsTess0707, HintFor::File, 0, false,
     " Вызвать файл с набором узоров данного типа "},
    {"TESS0707_NonStopDown", &kTextsTess0707, HintFor::NonStop, 0, true,
     " Установить режим слайда - Non-Stop (без останова, кадр за кадром) "},
    {"TESS0707_NonStopUp", &kTextsTess0707, HintFor::NonStop, 0, false,
     " Установить режим слайда - Stop-Card (покадровый останов) "},
    {"TESS0707_AnalysInDatabaseWork", &kTextsTess0707, HintFor::Analys, 0, true,
     " Выйти в режим Демо-просмотра "},
    {"TESS0707_AnalysInDemo", &kTextsTess0707, HintFor::Analys, 0, false,
     " Выйти в режим Работы с БД "},
    {"TESS0707_PatternCount1", &kTextsTess0707, HintFor::PatternCount, 1, false,
     " Один Узор на экран "},
    {"TESS0707_PatternCount3", &kTextsTess0707, HintFor::PatternCount, 3, false,
     " Четыре Узора на экран "},
    {"TESS0707_PatternCount4", &kTextsTess0707, HintFor::PatternCount, 4, false,
     " Восемь Узоров на экран "},
    {"TESS0707_PaletteCount2", &kTextsTess0707, HintFor::PaletteCount, 2, false,
     " Две Палитры на Узор "},
    {"TESS0707_PaletteCount4", &kTextsTess0707, HintFor::PaletteCount, 4, false,
     " Восемь Палитр на Узор "},
    {"TESS0707_NoCountButton0", &kTextsTess0707, HintFor::PatternCount, 0, false, std::nullopt},
    {"TESS0707_NoCountButton5", &kTextsTess0707, HintFor::PaletteCount, 5, false, std::nullopt},
    {"TESS0707_Save", &kTextsTess0707, HintFor::Save, 0, false, " Записать изменений в БД "},
    {"TESS0707_Full", &kTextsTess0707, HintFor::Full, 0, false,
     " Убрать названия узоров и палитр "},
    {"TESS0707_Shift", &kTextsTess0707, HintFor::Shift, 0, false, " Сдвиг графика Узора по оси Y "},
    {"TESS0707_Listing", &kTextsTess0707, HintFor::Listing, 0, false,
     " Панель листинга вызванных Узоров "},
    {"TESS0707_PatternName", &kTextsTess0707, HintFor::PatternName, 0, false,
     " Здесь выводится Имя Узора "},
    {"TESS0707_PaletteName", &kTextsTess0707, HintFor::PaletteName, 0, false,
     "Здесь выводится Имя Палитры"},
    // TESS0705: its own count words, otherwise the primary edition's hints.
    {"TESS0705_PatternCount3", &kTextsTess0705, HintFor::PatternCount, 3, false,
     " Три Узора на экран "},
    {"TESS0705_PatternCount4", &kTextsTess0705, HintFor::PatternCount, 4, false,
     " Четыре Узора на экран "},
    {"TESS0705_PaletteCount3", &kTextsTess0705, HintFor::PaletteCount, 3, false,
     " Три Палитры на Узор "},
    {"TESS0705_PaletteCount4", &kTextsTess0705, HintFor::PaletteCount, 4, false,
     " Четыре Палитры на Узор "},
    {"TESS0705_NonStopDown", &kTextsTess0705, HintFor::NonStop, 0, true,
     " Установить режим слайда - Non-Stop (без останова, кадр за кадром) "},
    {"TESS0705_Graph", &kTextsTess0705, HintFor::Graph, 0, false, " График Узора в плоскости XZ "},
    // Tessora: no framing blanks, no File or Full hint, of the panels only the name labels.
    {"Tessora_File", &kTextsTessora, HintFor::File, 0, false, std::nullopt},
    {"Tessora_Full", &kTextsTessora, HintFor::Full, 0, false, std::nullopt},
    {"Tessora_ScaleM", &kTextsTessora, HintFor::ScaleM, 0, false, std::nullopt},
    {"Tessora_Listing", &kTextsTessora, HintFor::Listing, 0, false, std::nullopt},
    {"Tessora_PatternName", &kTextsTessora, HintFor::PatternName, 0, false,
     "Здесь выводится Имя Узора"},
    {"Tessora_PaletteName", &kTextsTessora, HintFor::PaletteName, 0, false,
     "Здесь выводится Имя Палитры"},
    {"Tessora_NonStopDown", &kTextsTessora, HintFor::NonStop, 0, true,
     "Режим слайда - Non-Stop (без останова, кадр за кадром)"},
    {"Tessora_NonStopUp", &kTextsTessora, HintFor::NonStop, 0, false,
     "Режим слайда - Stop-Card (покадровый останов)"},
    {"Tessora_AnalysInDatabaseWork", &kTextsTessora, HintFor::Analys, 0, true,
     "Вход в режим работы с БД"},
    {"Tessora_AnalysInDemo", &kTextsTessora, HintFor::Analys, 0, false, "Вход в режим работы с БД"},
    {"Tessora_PatternCount3", &kTextsTessora, HintFor::PatternCount, 3, false,
     "Три Узора на экран"},
    {"Tessora_PaletteCount1", &kTextsTessora, HintFor::PaletteCount, 1, false,
     "Одна Палитра на Узор"},
    {"Tessora_PaletteCount4", &kTextsTessora, HintFor::PaletteCount, 4, false,
     "Четыре Палитры на Узор"},
    {"Tessora_PatternOrder", &kTextsTessora, HintFor::PatternOrder, 0, false,
     "Последовательный или случайный слайд Узоров"},
    {"Tessora_Clear", &kTextsTessora, HintFor::Clear, 0, false, "Очистка экрана и останов"},
    {"Tessora_Vizir", &kTextsTessora, HintFor::Vizir, 0, false,
     "Нажатие в кадре выводит сечение функции узора по Y"},
    {"Tessora_Save", &kTextsTessora, HintFor::Save, 0, false, "Запись изменений в БД"},
};

class HintText : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintText, IsTheEditionsTextForTheControl) {
  const HintCase& c = GetParam();
  // Both sides are optionals, so this checks presence and wording at once: two empty ones are
  // equal, and an empty one never equals a text.
  EXPECT_EQ(Hint(*c.texts, c.what, c.k, c.down), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Editions, HintText, ::testing::ValuesIn(kHintCases),
                         [](const ::testing::TestParamInfo<HintCase>& param) {
                           return std::string(param.param.name);
                         });

// The older editions show a hint on every toolbar button and panel control, the base
// edition on all but two buttons and the panels' own controls; the window wires a control
// only where there is a text.
TEST(Hint, WhichControlsHaveHints) {
  // The one list of exceptions, used in both directions: a control in it must have no hint in
  // Tessora, and a control left out must have one. Adding or removing a Tessora hint means
  // changing this set.
  const std::set<HintFor> noneInTessora = {
      HintFor::File,   HintFor::Full,  HintFor::ScaleM,           HintFor::ScaleMz,
      HintFor::Shift,  HintFor::Graph, HintFor::PatternListTitle, HintFor::PaletteListTitle,
      HintFor::Listing};
  // Walks the enum by number, so it relies on HintFor starting at 0, having no gaps and ending
  // with PaletteName. A value added after PaletteName would go unchecked.
  for (int i = 0; i <= static_cast<int>(HintFor::PaletteName); ++i) {
    const HintFor what = static_cast<HintFor>(i);
    for (bool down : {false, true}) {
      // Starts at 1 because the count controls have no hint for 0. The other controls get the same
      // four values, so whether they have a hint may depend neither on k nor on the pressed state.
      for (int k = 1; k <= 4; ++k) {
        for (const EditionTexts* texts : {&kTextsTess0707, &kTextsTess0705}) {
          const std::optional<std::string> hint = Hint(*texts, what, k, down);
          // Must be an ASSERT, which leaves the test on failure, because the next line
          // dereferences the hint.
          ASSERT_TRUE(hint) << "control " << i;
          EXPECT_TRUE(CanEncodeCp1251(*hint)) << *hint;
        }
        // count gives 0 or 1 for a set, so its negation is true exactly for the controls that must
        // have a hint.
        EXPECT_EQ(Hint(kTextsTessora, what, k, down).has_value(), !noneInTessora.count(what))
            << "control " << i;
      }
    }
  }
}

}  // namespace
}  // namespace tess
