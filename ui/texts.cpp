/*
 * Builds the help boxes and control hints of the three editions from constant records. A help box
 * is a shared list of lines plus an edition's short list of edits, applied when the text is asked
 * for. A hint is a ready string, a text that follows a state, or a phrase put together around a
 * count word. Help and Hint get the record as an argument and keep nothing between calls, so equal
 * arguments give equal text. An empty string in a record marks a hint that is not shown, and Hint
 * turns it into nullopt.
 */
#include "ui/texts.h"

#include <array>
#include <span>
#include <vector>

namespace tess {

// What one edition says. It holds views and spans, not strings: they point at literals and at the
// constexpr arrays below, which last as long as the program, so copying a record copies no text. A
// view of a temporary string put here would dangle.
struct EditionTexts {
  // Lines `first` to `first + count - 1` of a box give way to `with`.
  struct Edit {
    // Zero-based, and counted in the box as written, before the other edits: {4, 2, ...} on a box
    // of six lines replaces the last two.
    int first;
    // Zero makes the edit a pure insertion in front of line `first`; with `first` equal to the
    // number of lines it appends at the end.
    int count;
    // May hold more or fewer lines than `count`, so an edit can lengthen or shorten its box.
    std::span<const std::string_view> with;
  };
  // Filled by position: a box with edits but no version line has to spell out -1 for versionLine
  // to reach the edits.
  struct Box {
    std::string_view title;
    std::span<const std::string_view> lines;
    // Zero-based and compared with the line's place after the edits, so an edit above it that
    // changes the number of lines would call for another value here; -1 matches no line.
    int versionLine = -1;  // the line the version date is appended to, if any
    // How an edition words the box otherwise, in the order of the lines they replace.
    std::span<const Edit> edits = {};
  };
  // A hint whose text follows a state: `always`, then `down` or `up`.
  struct StateHint {
    // With `down` and `up` both empty the hint reads the same in either state; with all three
    // empty there is no hint.
    std::string_view always;
    std::string_view down;
    std::string_view up;
  };
  // The hint of count button k: `before`, the count words of button k, `after`.
  struct CountHint {
    std::string_view before;
    // Word k - 1 belongs to button k. An empty word hides that button's hint, even where `before`
    // and `after` have text.
    std::array<std::string_view, 4> words;
    std::string_view after;
  };

  // Help uses the value of HelpBox as the index, so a new box needs its enumerator and its row at
  // the same place in both tables below, and a larger array size. A row left out at the end
  // compiles and gives an empty box.
  std::array<Box, 9> boxes;  // in the order of HelpBox
  // Toolbar and panels; an empty text: the control shows no hint.
  std::string_view file;
  // `down` is the text for the pressed button, Non-Stop; `up` is Stop-Card.
  StateHint nonStop;
  std::string_view patternOrder, paletteOrder, clear;
  // In the framed editions the text names the mode to go to: the demo view while InxAnalys is
  // true, work with the database otherwise.
  StateHint analys;
  std::string_view vizir, save, full;
  CountHint patternCount, paletteCount;
  std::string_view scaleM, scaleMz, shift, patternListTitle, paletteListTitle, graph, listing,
      patternName, paletteName;
};

namespace {

// The help boxes, line by line, exactly as shown (leading and trailing blanks count).

constexpr std::string_view kMain[] = {
    "1. Задействуй в меню Сервис \"Включить подсказки\".",
    "2. Используй мышь, чтобы понять, какая кнопка за что отвечает.",
    "3. Дави на кнопки \"У*\" (Узоры) или \"П*\" (Палитры) и смотри...",
    "4. Если надавить на нажатую клавишу, то произойдёт останов.",
    "5. Программа порождает произвольные формы узоров,",
    "   раскрашивая их в произвольные цветовые сочетания.",
};

// The same in every edition.
constexpr std::string_view kMode[] = {
    "В программе предусмотрено два режима просмотра цветных узоров.",
    "1. Безостановочный Слайд кадров (режим Non Stop).",
    "2. Слайд с остановкой в конце кадра (режим Stop Cadr).",
};

constexpr std::string_view kPatterns[] = {
    "    Просмотр Узоров, построенных Компьютером, прост.",
    "- можно вызвать Узоры по одному, по два, по четыре и по восемь;",
    "- можно Узоры смотреть последовательно от первого до последнего (У1),",
    "а можно вызвать случайный вывор Узоров на экран;",
    "- можно к каждому Узору назначить свою Палитру,",
    "а можно Узоры и Палитрых случайным образом переставлять;",
    "- можно менять названия Узоров и при желании записать",
    "все сделанные Вами изменения в Базе Данных);",
    "",
    "   Единственно, что пока не может программа, ",
    "- это дать Вам возможность самим сочинять Узоры.",
};

constexpr std::string_view kPalettes[] = {
    "    Просмотр Палитр, имеющихся в Банке Данных Компьютером, также прост.",
    "- на каждый Узор можно назначить по одному, по два, по четыре и по восемь Палитр;",
    "- можно Палитры вызывать в очередь последовательно (П1),",
    "а можно включить случайный вызов Палитр на экран;",
    "- можно менять Палитры (и их названия) и при желании",
    "запомнить все изменения в Базе Данных;",
    "- можно изменять цвета в Палитрах прямо с экрана",
    "(подбирать лучшие цветовые сочетания).",
};

constexpr std::string_view kOptions[] = {
    "    Главные две опции в программе -",
    "- работать с Базой Данных;",
    "- сохранять наработанное в Базе Данных.",
    "  Пользуйтеcь кнопками \"Data Base/DEMO\" и с ней \"Записать\".",
    "  Если вывести \"Визиры\" и кликнуть мышью в Узор,",
    "то получите график горизонтального сечения Узора",
    "по линии Y=Yмыши и увидите, как масштабы меняют Узор,",
    "и как сдвигаются Цвета в вызванной Палитре вверх и вниз",
};

// The first three lines are replaced together by kServiceOlder; the rest is common to the
// editions.
constexpr std::string_view kService[] = {
    "    Сервис содержит функции",
    "- очистки Экрана и останов просмотра;",
    "- вывод на экран визиров для анализа функции Узора.",
    "     После того, как на экране появятся визиры, Вы можете,",
    "кликнув мышью на экране, увидеть горизонтальное сечение",
    "функции Узора Z(X,Y=Yмыши)",
    "  Пользуйтеcь кнопкой \"Экран\" и \"Визиры\"..",
};

// The same in every edition: the workshop's commands are the program's own.
constexpr std::string_view kWorkshop[] = {
    "    Мастерская содержит функции",
    "- сохранить картинку: как на экране, текущий узор в любом размере",
    "  или раппорт для ткани, с рецептом, по которому её можно повторить;",
    "- открыть рецепт картинки: узор, его масштабы, сдвиг и палитра",
    "  становятся текущими, как были при сохранении;",
    "- копировать картинку экрана в буфер обмена;",
    "- экспорт палитры или всех палитр для графических редакторов",
    "  (GIMP, Adobe) и импорт палитр из их файлов;",
    "- взять палитру из 16 цветов с картинки или фотографии;",
    "- файлы для печати: TIFF с палитрой, BMP для ткацкой программы",
    "  (точка — узел), цветоделение по файлу на цвет и отчёт о цветах,",
    "  не больше заданного числа цветов, с подбором по библиотеке цветов;",
    "- колориты: узор в 2–8 палитрах рядом, новые с той же светлотой",
    "  каждого цвета, картинки и лист PDF с цветами набора;",
    "- сочинить узор: своя формула, её имя, палитра и масштабы,",
    "  с образцом, который рисуется при каждой правке;",
    "- значения узора: имя, масштабы и сдвиг текущего узора,",
    "  набранные точно, а не кнопками по шагам;",
    "- варианты: сетка изменённых копий текущего узора, из которой",
    "  выбирают лучшую и идут от неё дальше;",
    "- показ на весь экран (F11): узоры один за другим на всех",
    "  мониторах, с плавным переходом и бегущими цветами; клавиши",
    "  показа — в его справке (F1); Esc или F11 возвращают сюда;",
    "- настройка показа: время показа картинки и перехода, бег цветов,",
    "  мониторы;",
    "- рисовать каждую точку экрана: на увеличенном экране узор",
    "  рисуется во всех его точках, а не квадратами покрупнее.",
};

// Named after the tessera, the small cube of stone or glass that a mosaic is laid from.
constexpr std::string_view kAbout[] = {
    "   Программа ТЕССОРА (от латинского «tessera» — кубик мозаики)",
    "напоминает детский калейдоскоп, благодаря которому мы в детстве",
    "могли видеть фантастические цветные картины, сменяющие друг",
    "друга при каждом повороте трубки калейдоскопа около глаза.",
    "   Но программа ТЕССОРА лучше, поскольку позволяет управлять",
    "экспериментами с различными структурами рисунков, примеряя",
    "к ним разнообразные палитры красок.",
    "   Вы можете задавать на выбор формулу рисунка, и компьютер",
    "воссоздаст его на экране, расцветив в заданные Вами краски.",
    "   И рисунки, и краски могут сменять друг друга как спонтанно,",
    "так и под вашим контролем. В ТЕССОРЕ вы можете оперативно",
    "изменять и наборы красок, и формулы рисунков, дополняя, уточняя",
    "и удаляя элементы рисунков и краски палитр по своему усмотрению.",
    "",
    "   Данная программа будет полезна не только как развлечение,",
    "не только как средство для развития дизайнерской фантазии, но",
    "способна помочь художникам (особенно на этапе поиска сочетаний ",
    "различных узоров и их раскрасок) в творческом процессе",
    "создания новых живописных панно, рисунков для тканей, гардин,",
    "готовой одежды, ковров, скатертей, клеёнок, изделий из кожи, ",
    "керамики и т.п.",
};

// The same in every edition. The date of the version follows the twelfth line (kVersionLine).
constexpr std::string_view kAuthors[] = {
    "                       Программа ТЕССОРА",
    "   Создатели программы ТЕССОРА —",
    "   небольшая команда разработчиков и художников.",
    "      Формулы узоров и сама программа: разработчики команды",
    "      Палитры и названия узоров: художники команды",
    "",
    "   Телефоны для справок и предложений: ",
    "   телефонов нет: вопросы и предложения — через страницу проекта;",
    "   о работе программы на них отвечают разработчики,",
    "   об узорах и палитрах — художники.",
    "",
    "          Версия программы от ",
    "",
    "   Мастерская ТЕССОРЫ, от первой версии до нынешней",
};

// The twelfth line counted from zero. It ends in a blank, so the date can follow directly. Neither
// table of boxes edits kAuthors, so the number holds for both.
constexpr int kVersionLine = 11;

// TESS0705 and Tessora: the older wording of the main hint and of the menus' boxes, counts
// of one to four, and a shorter closing paragraph in the About box, as edits of the lines
// above.
using Edit = EditionTexts::Edit;

constexpr std::string_view kMainOlderFirst[] = {"1. Задействуй в меню \"Включить подсказки\"."};
// Four lines in place of two: the older box grows from six lines to eight.
constexpr std::string_view kMainOlderEnd[] = {
    "5. Авторы считают, что в этой программе мало содержания,",
    "   зато формы чаруют разноцветием своей неожиданной неповторимости.",
    "",
    "     Неужели Красота - это дело Новизны, потрафляющей Предпочтению?",
};
// The edits of a box have to stand in rising order of `first` and must not overlap, because Help
// applies them from the last to the first.
constexpr Edit kMainOlder[] = {{0, 1, kMainOlderFirst}, {4, 2, kMainOlderEnd}};

// The number at the end of these names counts lines from one, while the edits count from zero:
// kPatternsOlder2 goes in at 1, kPatternsOlder4 at 3 and kPatternsOlder12 at 11.
constexpr std::string_view kPatternsOlder2[] = {
    "- можно запустить Узоры по одному, попарно, по трое, по четверо;"};
constexpr std::string_view kPatternsOlder4[] = {
    "а можно запустить случайный вывор Узоров на экран;"};
constexpr std::string_view kPatternsOlder12[] = {"     Но это скоро будет."};
// The third edit removes nothing: the box has eleven lines, numbered 0 to 10, so inserting at 11
// adds a twelfth at the end.
constexpr Edit kPatternsOlder[] = {
    {1, 1, kPatternsOlder2}, {3, 1, kPatternsOlder4}, {11, 0, kPatternsOlder12}};

constexpr std::string_view kPalettesOlder2[] = {
    "- на каждый Узор можно назначить по одному, по два, по трое и по четыре Палитры;"};
// One line for one line; the wording differs in the counts, which go up to four here and to eight
// in the shared text.
constexpr Edit kPalettesOlder[] = {{1, 1, kPalettesOlder2}};

constexpr std::string_view kOptionsOlder4[] = {
    "  Пользуйтеcь кнопками \"DEMO\" и с ней \"Записать\"."};
constexpr Edit kOptionsOlder[] = {{3, 1, kOptionsOlder4}};

constexpr std::string_view kServiceOlderFirst[] = {
    "    Сервис состоит в возможности",
    "- очистить Экран и остановить просмотр;",
    "- вывести на экран визиры для анализа функции Узора.",
};
constexpr Edit kServiceOlder[] = {{0, 3, kServiceOlderFirst}};

// Without the empty line 14, and a closing paragraph of its own.
constexpr std::string_view kAboutOlderEnd[] = {
    "   Данная программа будет полезна не только как развлечение, не",
    "только как средство для развития фантазии, воображения, но",
    "способна помочь, скажем, художникам-дизайнерам (особенно на",
    "этапе поиска различных сочетаний образов и красок) в творческом",
    "процессе создания новых живописных панно, рисунков для тканей,",
    "готовой одежды, гардин, ковров, скатертей, клеёнок, изделий",
    "из кожи, керамики и т.п.",
};
constexpr Edit kAboutOlder[] = {{13, 8, kAboutOlderEnd}};

// In the order of HelpBox. No row here has edits, so these boxes are shown as written.
constexpr std::array<EditionTexts::Box, 9> kBoxesTess0707 = {{
    {" Главная подсказка", kMain},
    {" Справка по Режиму Слайда", kMode},
    {" Справка по Узорам", kPatterns},
    {" Справка по Палитрам", kPalettes},
    {" Справка по Опциям", kOptions},
    {" Справка по Сервису", kService},
    {"  О программе: что это и для чего", kAbout},
    {"  Об авторах", kAuthors, kVersionLine},
    {" Справка по Мастерской", kWorkshop},
}};

// The same arrays of lines as above, with edits added where the wording differs. A correction to a
// shared line therefore reaches both tables, unless an edit replaces that line.
constexpr std::array<EditionTexts::Box, 9> kBoxesOlder = {{
    {" Главная подсказка", kMain, -1, kMainOlder},
    {" Справка по Режиму Слайда", kMode},
    {" Справка по Узорам", kPatterns, -1, kPatternsOlder},
    {" Справка по Палитрам", kPalettes, -1, kPalettesOlder},
    {" Справка по Опциям", kOptions, -1, kOptionsOlder},
    {" Справка по Сервису", kService, -1, kServiceOlder},
    {"  О программе: что это и для чего", kAbout, -1, kAboutOlder},
    {"  Об авторах", kAuthors, kVersionLine},
    {" Справка по Мастерской", kWorkshop},
}};

// TESS0707 and TESS0705 frame their hints in blanks and differ only in the count words.
constexpr EditionTexts WithFramedHints(std::array<EditionTexts::Box, 9> boxes,
                                       std::array<std::string_view, 4> patternCounts,
                                       std::array<std::string_view, 4> paletteCounts) {
  // Designated initialisers have to follow the order in which EditionTexts declares its fields. A
  // field left out would be empty, which reads as a hint that is not shown.
  return {
      .boxes = boxes,
      .file = " Вызвать файл с набором узоров данного типа ",
      .nonStop = {" Установить режим слайда - ", "Non-Stop (без останова, кадр за кадром) ",
                  "Stop-Card (покадровый останов) "},
      .patternOrder = " Последовательный или случайный слайд Узоров ",
      .paletteOrder = " Последовательный или случайный слайд Палитр ",
      .clear = " Очистка экрана и останов ",
      .analys = {" Выйти в режим", " Демо-просмотра ", " Работы с БД "},
      .vizir = " Вывести сечение функции узора по нажатию в кадре ",
      .save = " Записать изменений в БД ",
      .full = " Убрать названия узоров и палитр ",
      .patternCount = {" ", patternCounts, " на экран "},
      .paletteCount = {" ", paletteCounts, " на Узор "},
      .scaleM = " Масштаб по X и Y на панели Узоров ",
      .scaleMz = " Масштаб цветности по Z на панели Узоров ",
      .shift = " Сдвиг графика Узора по оси Y ",
      .patternListTitle = " Листинг Узоров ",
      .paletteListTitle = " Листинг Палитр ",
      .graph = " График Узора в плоскости XZ ",
      .listing = " Панель листинга вызванных Узоров ",
      .patternName = " Здесь выводится Имя Узора ",
      .paletteName = "Здесь выводится Имя Палитры",
  };
}

// Here the number of the button and the count agree: button 3 says three and button 4 says four.
constexpr std::array<std::string_view, 4> kPatternCountsFourCells = {"Один Узор", "Два Узора",
                                                                     "Три Узора", "Четыре Узора"};
constexpr std::array<std::string_view, 4> kPaletteCountsFourCells = {
    "Одна Палитра", "Две Палитры", "Три Палитры", "Четыре Палитры"};

}  // namespace

// The buttons stand for one, two, four and eight, so button 3 reads " Четыре Узора на экран ". The
// function and its arguments are constant expressions, so the record is complete before dynamic
// initialisation begins and other static objects can read it while they are set up.
const EditionTexts kTextsTess0707 =
    WithFramedHints(kBoxesTess0707, {"Один Узор", "Два Узора", "Четыре Узора", "Восемь Узоров"},
                    {"Одна Палитра", "Две Палитры", "Четыре Палитры", "Восемь Палитр"});

// Shares the frame of blanks with the record above, but takes the older boxes and the words for
// one to four.
const EditionTexts kTextsTess0705 =
    WithFramedHints(kBoxesOlder, kPatternCountsFourCells, kPaletteCountsFourCells);

// The base edition has no hint for the file and full-screen buttons nor for the panels, and
// its hints carry no framing blanks; the database toggle always says how to enter.
const EditionTexts kTextsTessora = {
    .boxes = kBoxesOlder,
    .file = {},
    .nonStop = {"Режим слайда - ", "Non-Stop (без останова, кадр за кадром)",
                "Stop-Card (покадровый останов)"},
    .patternOrder = "Последовательный или случайный слайд Узоров",
    .paletteOrder = "Последовательный или случайный слайд Палитр",
    .clear = "Очистка экрана и останов",
    .analys = {"Вход в режим работы с БД", "", ""},
    .vizir = "Нажатие в кадре выводит сечение функции узора по Y",
    .save = "Запись изменений в БД",
    .full = {},
    .patternCount = {"", kPatternCountsFourCells, " на экран"},
    .paletteCount = {"", kPaletteCountsFourCells, " на Узор"},
    .scaleM = {},
    .scaleMz = {},
    .shift = {},
    .patternListTitle = {},
    .paletteListTitle = {},
    .graph = {},
    .listing = {},
    .patternName = "Здесь выводится Имя Узора",
    .paletteName = "Здесь выводится Имя Палитры",
};

// Works on a list of views, so the lines' characters are copied once, into the final text. The
// record itself is not changed.
HelpText Help(const EditionTexts& texts, HelpBox box, std::string_view versionDate) {
  const EditionTexts::Box& b = texts.boxes[static_cast<size_t>(box)];
  // The box's lines with the edition's edits, taken from the last so that every edit
  // counts its lines in the box as written.
  std::vector<std::string_view> lines(b.lines.begin(), b.lines.end());
  for (auto e = b.edits.rbegin(); e != b.edits.rend(); ++e) {
    const auto at = lines.begin() + e->first;
    lines.erase(at, at + e->count);
    // The position is worked out again from begin(), because erase has made `at` invalid.
    lines.insert(lines.begin() + e->first, e->with.begin(), e->with.end());
  }
  HelpText help{std::string(b.title), {}};
  for (size_t i = 0; i < lines.size(); ++i) {
    // The break goes between lines, so the text does not end in one.
    if (i > 0) help.text += '\n';
    help.text += lines[i];
    if (static_cast<int>(i) == b.versionLine) help.text += versionDate;
  }
  return help;
}

namespace {

// The one place where an empty text becomes "no hint"; the plain hints and those that follow a
// state both end here.
std::optional<std::string> Shown(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

// The two parts are joined as they are, so the blank between them has to be in the texts. The
// emptiness test is made on the whole: the base edition's database hint has empty state parts and
// is still shown.
std::optional<std::string> Shown(const EditionTexts::StateHint& h, bool down) {
  std::string text(h.always);
  text += down ? h.down : h.up;
  return Shown(text);
}

// Does not go through the plain overload: `before` and `after` may have text of their own, and " "
// + "" + " на экран " would otherwise appear as a hint without a count.
std::optional<std::string> Shown(const EditionTexts::CountHint& h, int k) {
  if (k < 1 || k > 4) return std::nullopt;  // there is no such button
  // Buttons count from 1 and the array from 0; the check above keeps the index within 0 to 3.
  const std::string_view words = h.words[static_cast<size_t>(k - 1)];
  if (words.empty()) return std::nullopt;
  std::string text(h.before);
  text += words;
  text += h.after;
  return text;
}

}  // namespace

// Picks the field for the control and lets the overloads of Shown decide between a text and
// nullopt. With the default k of 0 a count hint gives nullopt, so callers have to pass the
// button's number.
std::optional<std::string> Hint(const EditionTexts& texts, HintFor what, int k, bool down) {
  // There is no default label, so a compiler that checks switches over enums can point out a new
  // HintFor value without a case.
  switch (what) {
    case HintFor::File:
      return Shown(texts.file);
    case HintFor::NonStop:
      return Shown(texts.nonStop, down);
    case HintFor::PatternCount:
      return Shown(texts.patternCount, k);
    case HintFor::PatternOrder:
      return Shown(texts.patternOrder);
    case HintFor::PaletteCount:
      return Shown(texts.paletteCount, k);
    case HintFor::PaletteOrder:
      return Shown(texts.paletteOrder);
    case HintFor::Clear:
      return Shown(texts.clear);
    case HintFor::Analys:
      return Shown(texts.analys, down);
    case HintFor::Vizir:
      return Shown(texts.vizir);
    case HintFor::Save:
      return Shown(texts.save);
    case HintFor::Full:
      return Shown(texts.full);
    case HintFor::ScaleM:
      return Shown(texts.scaleM);
    case HintFor::ScaleMz:
      return Shown(texts.scaleMz);
    case HintFor::Shift:
      return Shown(texts.shift);
    case HintFor::PatternListTitle:
      return Shown(texts.patternListTitle);
    case HintFor::PaletteListTitle:
      return Shown(texts.paletteListTitle);
    case HintFor::Graph:
      return Shown(texts.graph);
    case HintFor::Listing:
      return Shown(texts.listing);
    case HintFor::PatternName:
      return Shown(texts.patternName);
    case HintFor::PaletteName:
      return Shown(texts.paletteName);
  }
  // Reached for a value that is none of the enumerators above.
  return std::nullopt;
}

}  // namespace tess
