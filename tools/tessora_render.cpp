// tessora-render: paints one pattern of a settings file into a PNG or PPM picture, exactly
// as the program's one-cell frame of that size paints it.
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "image/export.h"
#include "image/image_file.h"
#include "image/recipe.h"
#include "notation/notation.h"
#include "render/frame.h"
#include "store/formulas_file.h"
#include "store/ini.h"
#include "store/location.h"
#include "ui/edition.h"

namespace {

const char kUsage[] = R"(Usage: tessora-render [options] --size WxH --output FILE
       tessora-render --recipe PICTURE.png [options] --output FILE

Paints pattern N of a settings file into a picture, exactly as the program's window
paints a one-cell frame of that size (15 twips to the pixel), or paints a picture again
from the recipe the program keeps in its PNG pictures.

Options:
  --edition NAME     TESS0707 (default), TESS0705 or Tessora: the formula library
  --ini FILE         settings file to read; default: the edition's database beside
                     this program (NAME.ini in its folder)
  --pattern N        pattern number, 0 to the last pattern of the file; default: the
                     file's current pattern, or 0 where that lies outside the table, as
                     the program itself starts
  --palette P        palette number; default: the pattern's own palette
  --M V              X/Y scale; default: the pattern's stored value
  --Mz V             colour scale; default: the pattern's stored value
  --Up N             colour shift (-32768 to 32767); default: the pattern's stored value
  --range 0|1|2      colour-range mode: 0 even (default), 1 logarithmic, 2 inverse
  --T2 V             the working variable T2 as the painting starts; default 0
  --formula FILE     paint the formula written in FILE (its steps in the notation of
                     the formula tables, UTF-8) in place of the pattern's own formula
  --size WxH         picture size in pixels, each 1 to 20000 (required without --recipe)
  --repeat none|mirror
                     mirror: a seamless repeat of 2W x 2H pixels, the picture with its
                     mirror images, which tiles without a seam; default none
  --dpi N            resolution written into the PNG (1 to 100000); default none
  --recipe FILE.png  paint from the recipe of a picture the program made: its edition,
                     pattern, scales, shift, range mode, palette, size, repeat and T2.
                     Any other option given overrides the recipe's value; --pattern and
                     --palette take theirs from the settings file, which is read only
                     when one of them or --ini is given
  --threads N        threads to paint with; default: all cores
  --output FILE      a name ending in .png or .ppm (binary PPM); required. It is
                     written whole or not at all, and never over the settings file
  --help             show this text

A composed pattern (101 to 150) paints its formula from the formulas file beside the
settings file (NAME.formulas beside NAME.ini), as the program does; where it has none
there, the default formula.
A PNG has a palette (the palette's 16 colours, and slot 16's black where it shows), the
resolution, the pattern's name as its title and the recipe. Large pictures are painted
and written band by band of rows, so memory stays small whatever the size.
Without --recipe or --T2 the working variables of the formulas start at 0, as in a
program just started, so a pattern that reads values left by earlier patterns (43)
shows its first picture. The picture is the same byte for byte whatever the number of
threads.
Exit status: 0 on success, 1 when a file cannot be read or written, 2 on a bad command line.
)";

struct Options {
  std::string edition;
  std::string ini;
  std::string recipe;
  std::string formula;
  int pattern = -1;
  int palette = -1;
  bool hasM = false, hasMz = false, hasUp = false, hasRange = false, hasT2 = false;
  float M = 0, Mz = 0, T2 = 0;
  int Up = 0;
  int range = 0;
  int width = 0, height = 0;
  std::string repeat;  // empty: not given
  int dpi = -1;        // -1: not given
  int threads = 0;
  std::string output;
};

[[noreturn]] void Fail(int status, const std::string& message) {
  std::fprintf(stderr, "tessora-render: %s\n", message.c_str());
  if (status == 2) std::fprintf(stderr, "Try 'tessora-render --help'.\n");
  std::exit(status);
}

// Whether two names lead to the same file: links, "./" and other paths of one file alike.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

int ParseInt(const std::string& option, const std::string& text, int lo, int hi) {
  int v;
  if (!ParseNumber(text, v) || v < lo || v > hi) {
    Fail(2, option + " wants a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi) + ", not '" + text + "'");
  }
  return v;
}

float ParseFloat(const std::string& option, const std::string& text) {
  float v;
  if (!ParseNumber(text, v) || !(v - v == 0)) Fail(2, option + " wants a number, not '" + text + "'");
  return v;
}

Options ParseCommandLine(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (arg.rfind("--", 0) != 0) Fail(2, "unexpected argument '" + arg + "'");
    if (i + 1 >= argc) Fail(2, arg + " wants a value");
    const std::string value = argv[++i];
    if (arg == "--edition") {
      o.edition = value;
    } else if (arg == "--ini") {
      o.ini = value;
    } else if (arg == "--pattern") {
      o.pattern = ParseInt(arg, value, 0, 150);
    } else if (arg == "--palette") {
      o.palette = ParseInt(arg, value, 0, 150);
    } else if (arg == "--M") {
      o.M = ParseFloat(arg, value);
      o.hasM = true;
    } else if (arg == "--Mz") {
      o.Mz = ParseFloat(arg, value);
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
      const size_t x = value.find_first_of("xX");
      if (x == std::string::npos) Fail(2, "--size wants WxH, not '" + value + "'");
      o.width = ParseInt("--size width", value.substr(0, x), 1, tess::kMaxPicturePixels);
      o.height = ParseInt("--size height", value.substr(x + 1), 1, tess::kMaxPicturePixels);
    } else if (arg == "--repeat") {
      if (value != "none" && value != "mirror") {
        Fail(2, "--repeat wants none or mirror, not '" + value + "'");
      }
      o.repeat = value;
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
      Fail(2, "unknown option '" + arg + "'");
    }
  }
  if (o.width == 0 && o.recipe.empty()) Fail(2, "--size is required");
  if (o.output.empty()) Fail(2, "--output is required");
  if (!tess::EndsWithNoCase(o.output, ".png") && !tess::EndsWithNoCase(o.output, ".ppm")) {
    Fail(2, "--output wants a name ending in .png or .ppm, not '" + o.output + "'");
  }
  return o;
}

void ShowProgress(int64_t done, int64_t total) {
  constexpr int kWidth = 40;
  const int filled = static_cast<int>(total ? done * kWidth / total : kWidth);
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
               kWidth - filled, "", static_cast<int>(total ? done * 100 / total : 100));
  if (done >= total) std::fputc('\n', stderr);
  std::fflush(stderr);
}

// The settings file the options name, or the edition's default beside this program.
std::string SettingsFile(const Options& o, const tess::Edition& edition) {
  if (!o.ini.empty()) return o.ini;
  tess::ProgramLocation here = tess::LocateProgram();
  here.baseName = edition.name;
  return tess::SettingsPath(here);
}

tess::Database ReadSettings(const std::string& ini, const std::string& output) {
  // The picture would take the database's place.
  if (SameFile(output, ini)) {
    Fail(2, "--output " + output + " is the settings file " + ini + "; it is not written over");
  }
  tess::Database db;
  const tess::FileResult read = tess::ReadINIFile(ini, db);
  if (!read.ok) Fail(1, read.error);
  // The program starts on the stored current pattern, or on pattern 0 where that lies
  // outside the table.
  tess::ClampCurrentSelection(db);
  return db;
}

// The formula of --formula, compiled; a text that does not compile ends the program with
// its first error.
std::shared_ptr<const tess::notation::Program> FormulaOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(1, "--formula " + path + ": the file cannot be read");
  std::string text{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) Fail(1, "--formula " + path + ": the file cannot be read");
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a BOM from an editor
  const tess::notation::CompileResult compiled = tess::notation::Compile(text);
  if (!compiled.program) Fail(1, path + ": " + compiled.error.Text());
  return compiled.program;
}

// The formula of composed pattern n from the formulas file beside the settings file; null
// for the default formula. One that cannot be had, or does not compile, ends the program:
// the picture would show another pattern.
std::shared_ptr<const tess::notation::Program> FormulaOfPattern(const std::string& ini, int16_t n) {
  const std::string path = tess::FormulasPath(ini);
  tess::UserFormulas formulas;
  const tess::FormulasRead read = tess::ReadFormulasFile(path, formulas);
  if (read.unreadable) Fail(1, read.message);
  for (const tess::FormulasRead::Problem& p : read.problems) {
    if (p.slot == n) Fail(1, path + ": " + p.text);
  }
  return formulas.program[n];
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseCommandLine(argc, argv);
  tess::RecipeResult recipe;
  if (!o.recipe.empty()) {
    recipe = tess::ReadRecipeFromPng(o.recipe);
    if (!recipe.ok) Fail(1, recipe.error);
  }
  const tess::Recipe& r = recipe.recipe;
  const std::string editionName = !o.edition.empty() ? o.edition
                                  : recipe.ok        ? r.edition
                                                     : "TESS0707";
  const tess::Edition* edition = tess::FindEdition(editionName);
  if (!edition) Fail(2, "unknown edition '" + editionName + "' (TESS0707, TESS0705 or Tessora)");

  tess::Database db;
  int16_t n = 0;
  int palette = 0;
  const bool fromFile = !recipe.ok || o.pattern >= 0 || o.palette >= 0 || !o.ini.empty();
  std::string ini;
  if (fromFile) {
    ini = SettingsFile(o, *edition);
    db = ReadSettings(ini, o.output);
  }
  // The recipe's palette goes into a table of its own, so that --palette can still name
  // any palette of the file.
  tess::PaletteTable recipePalette;
  if (recipe.ok && o.pattern < 0) {
    tess::ApplyRecipe(r, db.patterns, recipePalette, 0);
    n = r.formula;
  } else {
    n = static_cast<int16_t>(o.pattern >= 0 ? o.pattern : db.settings.InxFn);
    if (n < 0 || n > db.patterns.InxFns) {
      Fail(2, "pattern " + std::to_string(n) + " is not in the table of " + ini +
                  " (patterns 0 to " + std::to_string(db.patterns.InxFns) + ")");
    }
  }
  if (o.hasM) db.patterns.M[n] = o.M;
  if (o.hasMz) db.patterns.Mz[n] = o.Mz;
  if (o.hasUp) db.patterns.Up[n] = static_cast<int16_t>(o.Up);
  if (recipe.ok && o.palette < 0) {
    // The recipe's own colours, whatever the settings file holds.
    std::copy(r.colours.begin(), r.colours.end(), recipePalette.Pal[0].begin());
    recipePalette.StrNameSps[0] = r.palette;
    recipePalette.InxSpectrs = 0;
    palette = 0;
  } else {
    palette = o.palette >= 0 ? o.palette : db.patterns.Spectr[n];
    if (palette < 0 || palette > db.palettes.InxSpectrs) {
      Fail(o.palette >= 0 ? 2 : 1, "palette " + std::to_string(palette) +
                                       " is not in the table of " + ini + " (palettes 0 to " +
                                       std::to_string(db.palettes.InxSpectrs) + ")");
    }
  }
  std::shared_ptr<const tess::notation::Program> own;
  if (!o.formula.empty()) {
    own = FormulaOfFile(o.formula);
  } else if (n >= tess::kFirstUserPattern) {
    own = FormulaOfPattern(fromFile ? ini : SettingsFile(o, *edition), n);
  }
  int16_t painted = n;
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
  request.patterns = &db.patterns;
  request.palettes = recipe.ok && o.palette < 0 ? &recipePalette : &db.palettes;
  request.InxFn = painted;
  if (own) request.userFormula = own->Ref();
  request.InxSpectr = static_cast<int16_t>(palette);
  request.InxRange = static_cast<int16_t>(o.hasRange ? o.range : recipe.ok ? r.range : 0);
  request.width = o.width > 0 ? o.width : r.width;
  request.height = o.height > 0 ? o.height : r.height;
  request.T2 = o.hasT2 ? o.T2 : recipe.ok ? r.T2 : 0.0f;
  request.threads = o.threads > 0 ? o.threads : tess::ThreadCount();
  q.repeat = !o.repeat.empty() ? (o.repeat == "mirror" ? tess::Repeat::Mirror : tess::Repeat::None)
             : recipe.ok       ? r.repeat
                               : tess::Repeat::None;
  q.dpi = o.dpi > 0 ? o.dpi : recipe.ok ? recipe.dpi : 0;
  q.format =
      tess::EndsWithNoCase(o.output, ".ppm") ? tess::PictureFormat::Ppm : tess::PictureFormat::Png;
  q.edition = edition->name;
  const long points = static_cast<long>(request.width) * request.height *
                     (q.repeat == tess::Repeat::Mirror ? 4 : 1);
  if (isatty(STDERR_FILENO) && points >= 250000) {
    request.progress = ShowProgress;
  }
  const tess::ExportResult written = tess::ExportPicture(o.output, q);
  if (!written.ok()) Fail(1, written.error);
  return 0;
}
