// tessora-render: paints one pattern of a settings file into a PNG or PPM picture, exactly
// as the program's one-cell frame of that size paints it.
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "image/export.h"
#include "image/image_file.h"
#include "image/recipe.h"
#include "notation/notation.h"
#include "render/frame.h"
#include "repeat/lattice.h"
#include "repeat/tile.h"
#include "store/formulas_file.h"
#include "store/ini.h"
#include "store/location.h"
#include "store/settings_home.h"
#include "store/whole_file.h"
#include "ui/edition.h"

namespace {

// The ranges and defaults in this text are not tied to the code: ParseCommandLine and main hold
// the working ones, such as 1 to 100000 for --dpi, and both places must change together.
const char kUsage[] = R"(Как вызывать: tessora-render [параметры] --size ШxВ --output ФАЙЛ
              tessora-render --recipe КАРТИНКА.png [параметры] --output ФАЙЛ

Рисует узор N из файла настроек в картинку точно так, как окно программы рисует кадр
из одной клетки этого размера (15 твипов на точку), или рисует картинку заново по
рецепту, который программа кладёт в свои картинки PNG.

Параметры:
  --edition ИМЯ      TESS0707 (по умолчанию), TESS0705 или Tessora: библиотека формул
  --ini ФАЙЛ         файл настроек; по умолчанию база данных редакции там, где её
                     держит программа (ИМЯ.ini рядом с этой программой или в
                     ~/.local/share/tessora, если в папку программы нельзя писать),
                     иначе установленная база данных по умолчанию
  --pattern N        номер узора, от 0 до последнего узора файла; по умолчанию текущий
                     узор файла, или 0, если тот вне таблицы, как при запуске программы
  --palette P        номер палитры; по умолчанию собственная палитра узора
  --M V              масштаб по X и Y, число больше 0; по умолчанию значение узора
  --Mz V             масштаб по Z, число больше 0; по умолчанию значение узора
  --Up N             сдвиг (от -32768 до 32767); по умолчанию значение узора
  --range 0|1|2      режим диапазона цветов: 0 равномерный (по умолчанию),
                     1 логарифмический, 2 обратный
  --T2 V             рабочая переменная T2 в начале рисования; по умолчанию 0
  --formula ФАЙЛ     рисовать формулу из ФАЙЛА (её шаги в записи таблиц формул, UTF-8,
                     не больше 4000 знаков) вместо собственной формулы узора
  --size ШxВ         размер картинки в точках, каждый от 1 до 20000 (без --recipe
                     обязателен)
  --repeat ВИД       раппорт, который складывается без шва; по умолчанию none.
                     Истинный раппорт — часть плоскости самого узора из целого числа
                     его периодов: true — наименьший, какой позволяет узор; straight —
                     прямой; half-drop — со сдвигом по вертикали на половину;
                     half-brick — со сдвигом по горизонтали на половину. Его размер
                     как можно ближе к --tile-cm при --dpi, а узор такой, каким его
                     показывает картинка этого размера; если у узора нет нужных
                     периодов, код выхода 3.
                     Зеркальные, из любой картинки: mirror — раппорт 2Ш x 2В точек,
                     картинка со своими зеркальными отражениями; p4m — квадратный
                     калейдоскоп (картинка ШxШ, раппорт 2Ш x 2Ш); p3m1 и p6m —
                     шестиугольные калейдоскопы, раппорт со сторонами 1 : √3
                     (2Ш x 3В и 2Ш x 6В)
  --tile-cm ШxВ      размер раппорта в сантиметрах (например 32x32); с ним --size
                     не нужен, а --dpi обязателен
  --dpi N            разрешение, записываемое в PNG (от 1 до 100000); по умолчанию нет
  --recipe ФАЙЛ.png  рисовать по рецепту картинки, сделанной программой: её редакция,
                     узор, масштабы, сдвиг, режим диапазона, палитра, размер, раппорт и
                     T2. Любой другой данный параметр заменяет значение рецепта;
                     --pattern и --palette берут свои из файла настроек, который
                     читается, только если дан один из них или --ini
  --threads N        сколько потоков рисуют; по умолчанию все ядра
  --output ФАЙЛ      имя, которое кончается на .png или .ppm (двоичный PPM);
                     обязателен. Файл пишется целиком или никак и никогда поверх
                     файла настроек
  --help             показать этот текст

Сочинённый узор (от 101 до 150) рисуется своей формулой из файла формул рядом с файлом
настроек (ИМЯ.formulas рядом с ИМЯ.ini), как в программе; если её там нет,
формулой по умолчанию.
В PNG есть палитра (16 цветов палитры и чёрный 16-го слота, где он виден),
разрешение, имя узора как заголовок и рецепт. Большие картинки рисуются и
пишутся полосами строк, так что памяти нужно мало при любом размере.
Без --recipe и --T2 рабочие переменные формул начинаются с 0, как в только что
запущенной программе, так что узор, который читает значения, оставленные прежними
узорами (43), показывает свою первую картинку. Картинка та же байт в байт при любом
числе потоков.
Код выхода: 0, если всё удалось; 1, если файл не читается или не пишется; 2 при
неверной командной строке; 3, если у узора нет периодов для истинного раппорта.
)";

// A formula has at most kMaxTextLength characters, each of at most a few bytes (a typographic
// minus takes three), with line ends and a byte-order mark: a larger file is no formula.
constexpr size_t kMaxFormulaFileBytes = 64 * 1024;

// The command line as given, before any default is filled in. main has to tell "not given" from a
// value, because a recipe or the settings file supplies what is missing: -1 stands for it where 0
// is a valid number, and 0 where valid values start above it.
struct Options {
  std::string edition;
  std::string ini;
  std::string recipe;
  std::string formula;
  int pattern = -1;
  int palette = -1;
  // Flags of their own, as 0 is a proper value for Up, range and T2 and may have to replace
  // another one from the recipe.
  bool hasM = false, hasMz = false, hasUp = false, hasRange = false, hasT2 = false;
  float M = 0, Mz = 0, T2 = 0;
  int Up = 0;
  int range = 0;
  int width = 0, height = 0;
  std::string repeat;  // empty: not given
  double tileWidthCm = 0, tileHeightCm = 0;  // 0: not given
  int dpi = -1;        // -1: not given
  // 0 leaves the number to ThreadCount.
  int threads = 0;
  std::string output;
};

// Ends the program with the documented exit code; only a wrong command line, code 2, also points
// to --help. std::exit does not destroy the callers' local objects, so no cleanup here may depend
// on their destructors.
[[noreturn]] void Fail(int status, const std::string& message) {
  std::fprintf(stderr, "tessora-render: %s\n", message.c_str());
  if (status == 2) std::fprintf(stderr, "Подробнее: tessora-render --help\n");
  std::exit(status);
}

// Whether two names lead to the same file: links, "./" and other paths of one file alike.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  // Device and inode together identify a file. A name that does not exist yet matches nothing, so
  // an ordinary new picture passes.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Accepts a text only when the whole of it is a number: from_chars stops at the first character
// that does not fit, so "12x" fails on p == end, while an empty text or a value too large for T
// fails on ec. The locale plays no part, so the decimal sign is always a point.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

// A value as the messages quote it.
std::string Quoted(const std::string& text) {
  return "«" + text + "»";
}

// Both bounds are included. The text is parsed first in the condition, so v is compared only once
// it has a value.
int ParseInt(const std::string& option, const std::string& text, int lo, int hi) {
  int v;
  if (!ParseNumber(text, v) || v < lo || v > hi) {
    Fail(2, option + ": нужно целое число от " + std::to_string(lo) + " до " + std::to_string(hi) +
                ", а не " + Quoted(text));
  }
  return v;
}

float ParseFloat(const std::string& option, const std::string& text) {
  float v;
  // from_chars also takes "inf" and "nan"; for these v - v is not a number, so the comparison with
  // 0 turns them away and lets finite values through.
  if (!ParseNumber(text, v) || !(v - v == 0)) {
    Fail(2, option + ": нужно число, а не " + Quoted(text));
  }
  return v;
}

// A scale the window's buttons could give it: above 0, as a recipe must have it too.
float ParseScale(const std::string& option, const std::string& text) {
  const float v = ParseFloat(option, text);
  if (!(v > 0)) Fail(2, option + ": нужно число больше 0, а не " + Quoted(text));
  return v;
}

// Options come as pairs of name and value, and a repeated one overwrites the earlier. Each value
// is checked on its own inside the loop; rules that involve several options wait until after it,
// so the order on the command line does not matter. --help takes no value and ends the program as
// soon as it is reached.
Options ParseCommandLine(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (arg.rfind("--", 0) != 0) Fail(2, "лишнее слово в командной строке: " + Quoted(arg));
    if (i + 1 >= argc) Fail(2, arg + ": не дано значение");
    // The next word is taken whatever it looks like, so that negative values such as --Up -5 work.
    const std::string value = argv[++i];
    if (arg == "--edition") {
      o.edition = value;
    } else if (arg == "--ini") {
      o.ini = value;
    } else if (arg == "--pattern") {
      // 150 is only the outer limit of a number; main compares it with the last pattern the table
      // really has.
      o.pattern = ParseInt(arg, value, 0, 150);
    } else if (arg == "--palette") {
      o.palette = ParseInt(arg, value, 0, 150);
    } else if (arg == "--M") {
      o.M = ParseScale(arg, value);
      o.hasM = true;
    } else if (arg == "--Mz") {
      o.Mz = ParseScale(arg, value);
      o.hasMz = true;
    } else if (arg == "--Up") {
      o.Up = ParseInt(arg, value, -32768, 32767);
      o.hasUp = true;
    } else if (arg == "--range") {
      o.range = ParseInt(arg, value, 0, 2);
      o.hasRange = true;
    } else if (arg == "--T2") {
      o.T2 = ParseFloat(arg, value);
      o.hasT2 = true;
    } else if (arg == "--size") {
      // Splits at the first x: "1920x1080" gives 1920 and 1080. A missing half or a second x is
      // left for ParseInt to refuse.
      const size_t x = value.find_first_of("xX");
      if (x == std::string::npos) {
        Fail(2, "--size: нужен размер вида ШxВ, например 1920x1080, а не " + Quoted(value));
      }
      o.width = ParseInt("--size, ширина", value.substr(0, x), 1, tess::kMaxPicturePixels);
      o.height = ParseInt("--size, высота", value.substr(x + 1), 1, tess::kMaxPicturePixels);
    } else if (arg == "--repeat") {
      // The name is only tested here and looked up again in main. "true" is admitted apart because
      // it names no particular shape: the plan in main chooses one.
      tess::Repeat unused;
      if (value != "true" && !tess::RepeatOfName(value, unused)) {
        Fail(2,
             "--repeat: нужно none, true, straight, half-drop, half-brick, mirror, p4m, p3m1 "
             "или p6m, а не " +
                 Quoted(value));
      }
      o.repeat = value;
    } else if (arg == "--tile-cm") {
      const size_t x = value.find_first_of("xX");
      double w = 0, h = 0;
      // Fractions of a centimetre are allowed. Writing !(w > 0) also refuses "nan", for which
      // every comparison is false, and the upper limit refuses "inf".
      if (x == std::string::npos || !ParseNumber(value.substr(0, x), w) ||
          !ParseNumber(value.substr(x + 1), h) || !(w > 0) || !(h > 0) || w > 10000 || h > 10000) {
        Fail(2, "--tile-cm: нужен размер в сантиметрах вида ШxВ, например 32x32, а не " +
                    Quoted(value));
      }
      o.tileWidthCm = w;
      o.tileHeightCm = h;
    } else if (arg == "--dpi") {
      o.dpi = ParseInt(arg, value, 1, 100000);
    } else if (arg == "--formula") {
      o.formula = value;
    } else if (arg == "--recipe") {
      o.recipe = value;
    } else if (arg == "--threads") {
      o.threads = ParseInt(arg, value, 1, 1024);
    } else if (arg == "--output") {
      o.output = value;
    } else {
      Fail(2, "неизвестный параметр " + Quoted(arg));
    }
  }
  // Centimetres turn into pixels only through the resolution: 32 cm at 300 dpi is about 3780
  // pixels.
  if (o.tileWidthCm > 0 && o.dpi < 0) Fail(2, "--tile-cm: нужно и разрешение, --dpi N");
  // Testing the width is enough, as --size sets both sides. A recipe or a tile size can provide
  // the size instead.
  if (o.width == 0 && o.recipe.empty() && o.tileWidthCm == 0) {
    Fail(2, "не дан размер картинки: --size ШxВ");
  }
  const bool trueTile = o.repeat == "true" || o.repeat == "straight" || o.repeat == "half-drop" ||
                        o.repeat == "half-brick";
  // The search for a true tile needs a size to aim at; with a recipe this is let through, because
  // the picture then has a size already.
  if (trueTile && o.tileWidthCm == 0 && o.recipe.empty()) {
    Fail(2, "--repeat " + o.repeat + ": нужен размер раппорта, --tile-cm ШxВ");
  }
  if (o.output.empty()) Fail(2, "не дан файл картинки: --output ИМЯ.png");
  // The ending decides the format, so a wrong one is refused before anything is read or painted.
  if (!tess::EndsWithNoCase(o.output, ".png") && !tess::EndsWithNoCase(o.output, ".ppm")) {
    Fail(2, "--output: имя картинки должно кончаться на .png или .ppm, а не " + Quoted(o.output));
  }
  return o;
}

// Redraws one line on the terminal: the carriage return goes back to its start, and the line end
// comes only when done reaches total. A total of 0 counts as finished, which also avoids dividing
// by it.
void ShowProgress(int64_t done, int64_t total) {
  constexpr int kWidth = 40;
  const int filled = static_cast<int>(total ? done * kWidth / total : kWidth);
  // The precision cuts the string of marks and the width pads with spaces: 250000 of 1000000 gives
  // 10 marks, 30 spaces and 25%. The string has 40 marks, so a larger kWidth needs a longer one.
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
               kWidth - filled, "", static_cast<int>(total ? done * 100 / total : 100));
  if (done >= total) std::fputc('\n', stderr);
  std::fflush(stderr);
}

// A folder counts as existing too, and a path that cannot be examined counts as missing.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The settings file the options name, or the edition's database where the edition's
// program keeps it: beside this program, or in the user's data folder where this folder is
// not writable. An installed tool whose user has not started the program yet reads what
// the program's first start would copy: a database beside it, else the installed default.
std::string SettingsFile(const Options& o, const tess::Edition& edition) {
  // A named file is returned without a look at it; reading it later reports what is wrong.
  if (!o.ini.empty()) return o.ini;
  tess::SettingsHome home;
  home.program = tess::LocateProgram();
  // The paths must carry the edition's name and not this tool's, so the name is replaced before
  // any of them is formed.
  home.program.baseName = edition.name;
  home.programFolderWritable = tess::FolderIsWritable(home.program.folder);
  home.userFolder = tess::UserDataFolder();
  const std::string chosen = tess::ChooseSettingsPath(home);
  // An existing file at the chosen place wins over the other two candidates.
  if (Exists(chosen)) return chosen;
  const std::string beside = tess::SettingsPath(home.program);
  const std::string installed =
      tess::InstalledDefaultPath(home.program, TESS_DATA_FROM_BIN, edition.name);
  if (!Exists(beside) && Exists(installed)) return installed;
  // Where nothing exists the chosen path is still returned, so the reading error names the place
  // the program itself would use.
  return Exists(beside) ? beside : chosen;
}

tess::Database ReadSettings(const std::string& ini, const std::string& output) {
  // The picture would take the database's place.
  if (SameFile(output, ini)) {
    Fail(2, "--output " + output + " — это файл настроек " + ini +
                ", а поверх него картинка не пишется");
  }
  tess::Database db;
  // The optional holds a problem only when reading failed; past this line db is filled.
  if (const auto problem = tess::ReadINIFile(ini, db)) Fail(1, problem->text);
  // The program starts on the stored current pattern, or on pattern 0 where that lies
  // outside the table.
  tess::ClampCurrentSelection(db);
  return db;
}

// The formula of --formula, compiled; a text that does not compile ends the program with
// its first error.
std::shared_ptr<const tess::notation::Program> FormulaOfFile(const std::string& path) {
  // The limit is handed to the reader, so an oversized file ends as TooLarge instead of going to
  // the compiler.
  tess::WholeFile file = tess::ReadWholeFile(path, kMaxFormulaFileBytes);
  if (file.outcome != tess::WholeFile::Outcome::Read) {
    std::string why = tess::ReadProblem(file.outcome, file.error, file.mode, kMaxFormulaFileBytes);
    // The byte limit alone would tell the user little about the formula, so the limit in
    // characters is added to the message.
    if (file.outcome == tess::WholeFile::Outcome::TooLarge) {
      why +=
          ", а в формуле не больше " + std::to_string(tess::notation::kMaxTextLength) + " знаков";
    }
    Fail(1, "файл формулы " + path + " не читается: " + why);
  }
  std::string text = std::move(file.bytes);
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a BOM from an editor
  const tess::notation::CompileResult compiled = tess::notation::Compile(text);
  // The error text is taken only when there is no program.
  if (!compiled.program) Fail(1, path + ": " + compiled.error.Text());
  return compiled.program;
}

// The formula of composed pattern n from the formulas file beside the settings file; null
// for the default formula. One that cannot be had, or does not compile, ends the program:
// the picture would show another pattern.
std::shared_ptr<const tess::notation::Program> FormulaOfPattern(const std::string& ini, int16_t n) {
  const std::string path = tess::FormulasPath(ini);
  tess::UserFormulas formulas;
  const tess::FormulasRead read = tess::ReadFormulasBeside(ini, formulas);
  if (read.unreadable) Fail(1, read.message);
  // Problems of other patterns are passed over: a broken entry for 120 does not hinder a picture
  // of 105.
  for (const tess::FormulasRead::EntryProblem& p : read.problems) {
    if (p.slot == n) Fail(1, path + ": " + p.text);
  }
  // Indexed by the pattern number itself, with no offset for the first composed pattern.
  return formulas.program[n];
}

}  // namespace

// Settles the inputs in order: recipe, edition, settings, pattern, palette, formula, size, and
// then the export. A value given on the command line wins over the recipe, and the recipe over the
// file or the default. The order matters, because later steps read what earlier ones put into the
// tables, and ExportPicture is called only when the inputs have been checked.
int main(int argc, char** argv) {
  const Options o = ParseCommandLine(argc, argv);
  // Painted from a recipe: a recipe that cannot be read ends the program here.
  const bool fromRecipe = !o.recipe.empty();
  tess::RecipeResult recipe;
  if (fromRecipe) {
    recipe = tess::ReadRecipeFromPng(o.recipe);
    if (recipe.problem) Fail(1, recipe.problem->text);
  }
  const tess::Recipe& r = recipe.recipe;
  // The edition is needed first, as it names the default settings file and picks the library of
  // formulas.
  const std::string editionName = !o.edition.empty() ? o.edition
                                  : fromRecipe       ? r.edition
                                                     : "TESS0707";
  const tess::Edition* edition = tess::FindEdition(editionName);
  if (!edition) {
    Fail(2,
         "неизвестная редакция " + Quoted(editionName) + " (бывают TESS0707, TESS0705 и Tessora)");
  }

  tess::Database db;
  int16_t n = 0;
  int palette = 0;
  // A recipe alone needs no settings file, so its picture can be painted where there is none. The
  // numbers are compared with 0 because pattern 0 and palette 0 are real choices.
  const bool fromFile = !fromRecipe || o.pattern >= 0 || o.palette >= 0 || !o.ini.empty();
  std::string ini;
  if (fromFile) {
    ini = SettingsFile(o, *edition);
    db = ReadSettings(ini, o.output);
  }
  // The recipe's palette goes into a table of its own, so that --palette can still name
  // any palette of the file.
  tess::PaletteTable recipePalette;
  // Unless --pattern names another, the recipe decides the pattern. ApplyRecipe gets db.patterns,
  // the same table that the scale and shift options change below.
  if (fromRecipe && o.pattern < 0) {
    tess::ApplyRecipe(r, db.patterns, recipePalette, 0);
    n = r.formula;
  } else {
    n = static_cast<int16_t>(o.pattern >= 0 ? o.pattern : db.settings.InxFn);
    // InxFns is the last index, so it is itself allowed: with 3, patterns 0 to 3 pass and 4 is
    // refused, though the command line accepted it.
    if (n < 0 || n > db.patterns.InxFns) {
      Fail(2, "узора " + std::to_string(n) + " нет в таблице файла " + ini + " (там узоры с 0 по " +
                  std::to_string(db.patterns.InxFns) + ")");
    }
  }
  // The options go into the table because the painter reads the values from there; only the copy
  // in memory changes. This has to come before the values are copied to another slot further down,
  // or the copy would miss them.
  if (o.hasM) db.patterns.M[n] = o.M;
  if (o.hasMz) db.patterns.Mz[n] = o.Mz;
  if (o.hasUp) db.patterns.Up[n] = static_cast<int16_t>(o.Up);
  // Needed even after ApplyRecipe, which does not run when --pattern is given while the colours
  // still come from the recipe. The result is a table of one row, so index and last index are both
  // 0.
  if (fromRecipe && o.palette < 0) {
    // The recipe's own colours, whatever the settings file holds.
    std::copy(r.colours.begin(), r.colours.end(), recipePalette.Pal[0].begin());
    recipePalette.StrNameSps[0] = r.palette;
    recipePalette.InxSpectrs = 0;
    palette = 0;
  } else {
    palette = o.palette >= 0 ? o.palette : db.patterns.Spectr[n];
    if (palette < 0 || palette > db.palettes.InxSpectrs) {
      // The exit code tells whose number it was: 2 for a wrong --palette, 1 for a pattern in the
      // file that refers to a palette the file does not have.
      Fail(o.palette >= 0 ? 2 : 1, "палитры " + std::to_string(palette) + " нет в таблице файла " +
                                       ini + " (там палитры с 0 по " +
                                       std::to_string(db.palettes.InxSpectrs) + ")");
    }
  }
  // Stays null for a built-in formula. A --formula file comes before a composed pattern's stored
  // formula, which is then not read at all.
  std::shared_ptr<const tess::notation::Program> own;
  if (!o.formula.empty()) {
    own = FormulaOfFile(o.formula);
  } else if (n >= tess::kFirstUserPattern) {
    // A recipe painted without a settings file still needs the formulas beside it, so the path is
    // worked out here just to find them.
    own = FormulaOfPattern(fromFile ? ini : SettingsFile(o, *edition), n);
  }
  int16_t painted = n;
  // A --formula given for pattern 4, for example, is painted under kLastPattern with the name,
  // scales and shift of 4. A composed pattern already has a number that runs its own formula and
  // stays where it is.
  if (own && n < tess::kFirstUserPattern) {
    // Only the numbers beyond the library run a formula of their own: the pattern's values
    // go there.
    painted = tess::kLastPattern;
    tess::PatternTable& t = db.patterns;
    t.StrNameFn[painted] = t.StrNameFn[n];
    t.M[painted] = t.M[n];
    t.Mz[painted] = t.Mz[n];
    t.Up[painted] = t.Up[n];
    t.Spectr[painted] = t.Spectr[n];
  }
  tess::ExportRequest q;
  tess::FrameRequest& request = q.frame;
  request.library = edition->library;
  // The request points into db and does not copy the table: db must live until the export is over,
  // and the scale changed for a true tile below is seen through this pointer.
  request.patterns = &db.patterns;
  // The same condition as where the palette was chosen, since the index in palette belongs to the
  // table picked there.
  request.palettes = fromRecipe && o.palette < 0 ? &recipePalette : &db.palettes;
  request.InxFn = painted;
  if (own) request.userFormula = own->Ref();
  request.InxSpectr = static_cast<int16_t>(palette);
  // The flag is asked and not the value, so --range 0 can replace a recipe's 1 or 2.
  request.InxRange = static_cast<int16_t>(o.hasRange ? o.range : fromRecipe ? r.range : 0);
  // First choice of size only; with --tile-cm both sides are set again below.
  request.width = o.width > 0 ? o.width : r.width;
  request.height = o.height > 0 ? o.height : r.height;
  request.T2 = o.hasT2 ? o.T2 : fromRecipe ? r.T2 : 0.0f;
  request.threads = o.threads > 0 ? o.threads : tess::ThreadCount();
  q.repeat = fromRecipe ? r.repeat : tess::Repeat::None;
  // "true" has no Repeat value, so q.repeat waits for the shape the plan finds.
  if (!o.repeat.empty() && o.repeat != "true") tess::RepeatOfName(o.repeat, q.repeat);
  const bool trueTile = o.repeat == "true" || (!o.repeat.empty() && tess::IsTrueTile(q.repeat));
  if (trueTile && o.tileWidthCm > 0) {
    // The tile nearest the size asked for, in the plane a picture of that size shows.
    tess::TileRequest want;
    want.type = o.repeat == "true"                   ? tess::TileType::Smallest
                : q.repeat == tess::Repeat::Straight ? tess::TileType::Straight
                : q.repeat == tess::Repeat::HalfDrop ? tess::TileType::HalfDrop
                                                     : tess::TileType::HalfBrick;
    want.widthCm = o.tileWidthCm;
    want.heightCm = o.tileHeightCm;
    want.dpi = o.dpi;
    // Both sides are tested in pixels before the search, because a size in centimetres can be
    // acceptable by itself and still be too large, or below one pixel, at the given resolution.
    const int w = tess::PixelsOf(want.widthCm, want.dpi),
              h = tess::PixelsOf(want.heightCm, want.dpi);
    if (w < 1 || h < 1 || w > tess::kMaxPicturePixels || h > tess::kMaxPicturePixels) {
      Fail(2, "--tile-cm: раппорт в точках должен быть от 1 до " +
                  std::to_string(tess::kMaxPicturePixels) + " по каждой стороне");
    }
    // Read from the slot that is painted, after --M has taken effect, so the search sees the scale
    // the user asked for.
    const float M = db.patterns.M[painted];
    const double step = tess::PlaneStep(M, w);
    tess::LatticeSearch search;
    // Periods are looked for over three times the longer side of the wanted tile: for 3000 x 2000
    // pixels that is 9000 steps of the plane.
    search.range = 3 * step * std::max(w, h);
    const tess::Lattice lattice = tess::FindLattice(request, search);
    const tess::TilePlan plan = tess::PlanTile(lattice, M, want);
    // The lattice text is added when the pattern does repeat but not in the way asked for, so the
    // user can see which periods it has. Code 3 keeps this case apart from a wrong command line.
    if (!plan.ok) {
      std::fprintf(stderr, "tessora-render: %s\n", plan.text.c_str());
      if (lattice.periodic()) std::fprintf(stderr, "%s\n", lattice.text.c_str());
      std::exit(3);
    }
    std::fprintf(stderr, "%s\n%s\n", lattice.text.c_str(), plan.text.c_str());
    // The plan may alter scale and size together, so that whole periods fall on whole pixels;
    // taking only one of them would break the seamless join.
    db.patterns.M[painted] = plan.M;
    request.width = plan.width;
    request.height = plan.height;
    // Taken from the plan and not from the request, because a tile asked for as "true" gets its
    // shape only there.
    q.repeat = plan.type == tess::TileType::Straight   ? tess::Repeat::Straight
               : plan.type == tess::TileType::HalfDrop ? tess::Repeat::HalfDrop
                                                       : tess::Repeat::HalfBrick;
  } else if (o.tileWidthCm > 0) {
    // A folded repeat of that size: the picture to paint follows from the tile.
    const int w = tess::PixelsOf(o.tileWidthCm, o.dpi), h = tess::PixelsOf(o.tileHeightCm, o.dpi);
    const tess::Fold fold = q.repeat == tess::Repeat::Mirror ? tess::Fold::Mirror
                            : q.repeat == tess::Repeat::P4m  ? tess::Fold::P4m
                            : q.repeat == tess::Repeat::P3m1 ? tess::Fold::P3m1
                                                             : tess::Fold::P6m;
    // Without a repeat the tile is the picture itself, so no folding is worked out.
    if (q.repeat == tess::Repeat::None) {
      request.width = w;
      request.height = h;
    } else {
      // Works back from the finished tile to the picture that is folded: a mirror tile is twice as
      // wide and high, so one of 3780 x 3780 pixels needs a picture of 1890 x 1890.
      const tess::FoldSize f = tess::FoldForTile(fold, w, h);
      request.width = f.sourceWidth;
      request.height = f.sourceHeight;
    }
    // Tested after the folding, since the limit applies to the picture that is painted; a tiny
    // tile can leave less than one pixel.
    if (request.width < 1 || request.height < 1 || request.width > tess::kMaxPicturePixels ||
        request.height > tess::kMaxPicturePixels) {
      Fail(2, "--tile-cm: картинка в точках должна быть от 1 до " +
                  std::to_string(tess::kMaxPicturePixels) + " по каждой стороне");
    }
  }
  // 0 stands for no resolution, in place of the -1 that Options uses.
  q.dpi = o.dpi > 0 ? o.dpi : fromRecipe ? recipe.dpi : 0;
  q.format =
      tess::EndsWithNoCase(o.output, ".ppm") ? tess::PictureFormat::Ppm : tess::PictureFormat::Png;
  q.edition = edition->name;
  const long points = static_cast<long>(request.width) * request.height *
                     (q.repeat == tess::Repeat::Mirror ? 4 : 1);
  // The bar is for people at a terminal, so redirected messages stay free of carriage returns, and
  // a picture below 250000 points, such as 400 x 400, is painted without one.
  if (isatty(STDERR_FILENO) && points >= 250000) {
    request.progress = ShowProgress;
  }
  const tess::ExportResult written = tess::ExportPicture(o.output, q);
  // The export reports its failure as a value, which becomes exit code 1 here.
  if (written.problem) Fail(1, written.problem->text);
  return 0;
}
