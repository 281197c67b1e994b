/*
 * Builds a library of named colours, each held both as sRGB and as CIELAB, and finds the library
 * colour nearest a given one. ReadColourLibrary reads the whole file, picks a parser by content
 * and then by file ending, and turns palette colours into library colours itself; other text goes
 * through ParseColourCsv, which works line by line and records bad lines instead of stopping.
 * Whichever value a source gives, the other is computed from it at once, so NearestColour can
 * compare Lab values alone. Nothing is kept between calls.
 */
#include "palette/colour_library.h"

#include <charconv>
#include <cstdio>

#include "image/image_file.h"
#include "palette/exchange.h"
#include "store/whole_file.h"

namespace tess {

namespace {

// Skipped lines told one by one up to this many; the rest are counted.
constexpr size_t kToldLines = 50;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The fields of a line, or false where a quote is not closed or text follows a closing one.
bool SplitFields(std::string_view line, char separator, std::vector<std::string>& fields) {
  fields.clear();
  size_t at = 0;
  for (;;) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::string field;
    if (at < line.size() && line[at] == '"') {
      ++at;
      for (;;) {
        if (at >= line.size()) return false;
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field += line[at++];
      }
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
      if (at < line.size() && line[at] != separator) return false;
    } else {
      const size_t end = std::min(line.find(separator, at), line.size());
      // Only an unquoted field is trimmed; a quoted one keeps the blanks inside its quotes.
      field = std::string(Trim(line.substr(at, end - at)));
      at = end;
    }
    fields.push_back(std::move(field));
    // A separator at the very end of the line leads to one more round and an empty last field,
    // which the loop below removes: "Red,#FF0000," gives two fields.
    if (at >= line.size()) break;
    ++at;  // the separator
  }
  // Spreadsheets add separators for empty columns after the last one.
  while (fields.size() > 1 && fields.back().empty()) fields.pop_back();
  return true;
}

// Whether the line has the separator outside quotes.
bool HasOutsideQuotes(std::string_view line, char c) {
  bool quoted = false;
  for (const char ch : line) {
    if (ch == '"') quoted = !quoted;
    if (ch == c && !quoted) return true;
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Colour> ParseHex(std::string_view s) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6) return std::nullopt;
  unsigned v[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i] = static_cast<unsigned>(hi * 16 + lo);
  }
  return RGB(v[0], v[1], v[2]);
}

std::optional<double> ParseNumber(std::string s, bool decimalComma) {
  // std::from_chars knows only the point as decimal mark, whatever the locale, so the comma is
  // replaced first. "1.234,5" then becomes "1.234.5", which is not read to its end and is refused.
  if (decimalComma) {
    for (char& c : s) {
      if (c == ',') c = '.';
    }
  }
  const char* begin = s.data();
  // std::from_chars takes a leading minus but no plus, so the plus is stepped over.
  if (!s.empty() && s[0] == '+') ++begin;
  double v = 0;
  const auto [end, error] = std::from_chars(begin, s.data() + s.size(), v);
  if (error != std::errc() || end != s.data() + s.size() || begin == end) return std::nullopt;
  return v;
}

// Whether a field looks like a colour value at all (so that a first line that does not is a
// header).
bool LooksLikeValue(std::string_view s) {
  if (s.empty()) return false;
  // A first character that could begin a number or a "#" is enough, so a mistyped value such as
  // "12x" in the first line is told as damaged rather than passed over as a header. Hex that
  // begins with a letter, such as "FF0000", needs the full test below.
  if (s[0] == '#' || (s[0] >= '0' && s[0] <= '9') || s[0] == '-' || s[0] == '+' || s[0] == '.')
    return true;
  return ParseHex(s).has_value();
}

// Shows at most 40 bytes of a field in a message. If a two-byte character fills bytes 39 and 40,
// counted from 0, the cut would split it, so its first byte is dropped too and 39 bytes are shown.
std::string Quoted(std::string_view s) {
  constexpr size_t kShown = 40;
  std::string out(s.substr(0, kShown));
  // Not cut inside a character.
  while (!out.empty() && out.size() < s.size() &&
         (static_cast<unsigned char>(s[out.size()]) & 0xC0) == 0x80) {
    out.pop_back();
  }
  return "«" + out + (s.size() > kShown ? "…" : "") + "»";
}

// The reason is set into the middle of a sentence and the full stop is added here, so callers pass
// it without one.
ColourLibraryResult Refused(Problem::Kind kind, int error, const std::string& path,
                            const std::string& reason) {
  ColourLibraryResult r;
  r.problem = Problem{kind, error,
                      "Не удалось прочесть библиотеку цветов из файла " + path + ": " + reason + "."};
  return r;
}

}  // namespace

std::string HexOf(Colour c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", Red(c), Green(c), Blue(c));
  return s;
}

ColourLibraryResult ParseColourCsv(std::string_view bytes, const std::string& name) {
  ColourLibraryResult r;
  r.library.name = name;
  if (bytes.size() > kMaxPaletteFileBytes) {
    r.problem = Problem{Problem::Kind::Invalid, 0, "файл слишком велик"};
    return r;
  }
  // The byte order mark would otherwise become part of the first field, and so of the first
  // colour's name.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  char separator = 0;
  bool first = true;
  size_t skipped = 0;
  std::vector<std::string> fields;
  int lineNumber = 0;
  const auto skip = [&](const std::string& why) {
    if (++skipped <= kToldLines) {
      r.skipped.push_back("строка " + std::to_string(lineNumber) + ": " + why);
    }
  };
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = Trim(bytes.substr(at, end - at));
    at = end + 1;
    // Empty lines are counted too, so that the numbers in messages match those a text editor
    // shows. Lines are cut before quotes are looked at, so a quoted field cannot run over a line
    // break.
    ++lineNumber;
    if (line.empty()) continue;
    // Decided once, by the first line that is not empty, header or not, and kept for the rest of
    // the file.
    if (!separator) separator = HasOutsideQuotes(line, ';') ? ';' : ',';
    const bool header = first;
    first = false;
    if (!SplitFields(line, separator, fields)) {
      skip("кавычка не закрыта или после закрывающей кавычки стоит текст");
      continue;
    }
    // Only the first non-empty line can be a header: "Name,Hex" is passed over in silence, while
    // "Red,#FF0000" in the same place is read as a colour.
    if (header && (fields.size() < 2 || !LooksLikeValue(fields[1]))) continue;
    LibraryColour c;
    c.name = fields[0];
    if (fields.size() == 2) {
      const std::optional<Colour> rgb = ParseHex(fields[1]);
      if (!rgb) {
        skip(Quoted(fields[1]) + " — не цвет: ожидался шестнадцатеричный #RRGGBB");
        continue;
      }
      c.rgb = *rgb;
      c.lab = CieLabOf(c.rgb);
    } else if (fields.size() == 4) {
      double v[3];
      bool good = true;
      for (int i = 0; i < 3 && good; ++i) {
        const std::optional<double> n = ParseNumber(fields[i + 1], separator == ';');
        if (!n) {
          skip(Quoted(fields[i + 1]) + " — не число");
          good = false;
        } else {
          v[i] = *n;
        }
      }
      if (!good) continue;
      // The test is written as a negated "inside" because std::from_chars also reads "nan", for
      // which every comparison is false; this way it is refused here and by the test of a and b.
      if (!(v[0] >= 0 && v[0] <= 100)) {
        skip("светлота L " + fields[1] + " вне пределов от 0 до 100");
        continue;
      }
      if (!(v[1] >= -128 && v[1] <= 128 && v[2] >= -128 && v[2] <= 128)) {
        skip("a и b должны быть от −128 до 128, а здесь " + fields[2] + " и " + fields[3]);
        continue;
      }
      // The measured Lab is kept as given, even where sRGB cannot show it and SrgbOf has to clip.
      // Recomputing it from rgb would move the colour that matching compares.
      c.lab = {v[0], v[1], v[2]};
      c.rgb = SrgbOf(c.lab);
    } else {
      skip("ожидались имя и цвет — шестнадцатеричный #RRGGBB или три числа L, a, b, — а полей " +
           std::to_string(fields.size()));
      continue;
    }
    // Checked before adding, so exactly kMaxPaletteColours colours pass and the next good line
    // ends the reading with a problem. Damaged lines do not count towards the limit.
    if (r.library.colours.size() == kMaxPaletteColours) {
      r.problem = Problem{Problem::Kind::Invalid, 0,
                          "слишком много цветов: читается не больше " +
                              std::to_string(kMaxPaletteColours)};
      return r;
    }
    if (c.name.empty()) c.name = HexOf(c.rgb);
    r.library.colours.push_back(std::move(c));
  }
  // With 53 damaged lines the first 50 have their own messages and this one tells of the other 3.
  if (skipped > kToldLines) {
    r.skipped.push_back("и ещё " + std::to_string(skipped - kToldLines) + " повреждённых строк");
  }
  if (r.library.colours.empty()) {
    std::string why = "в файле нет ни одного цвета";
    if (!r.skipped.empty()) why += " (" + r.skipped.front() + ")";
    r.problem = Problem{Problem::Kind::Invalid, 0, why};
  }
  return r;
}

ColourLibraryResult ReadColourLibrary(const std::string& path) {
  const WholeFile file = ReadWholeFile(path, kMaxPaletteFileBytes);
  if (file.outcome != WholeFile::Outcome::Read) {
    return Refused(ReadProblemKind(file.outcome, file.error), file.error, path,
                   ReadProblem(file.outcome, file.error, file.mode, kMaxPaletteFileBytes));
  }
  // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole path is the name.
  // Only the last ending goes: "cards/yarn.v2.csv" gives "yarn.v2", and a name whose only dot
  // comes first, such as ".csv", stays whole.
  std::string name = path.substr(path.rfind('/') + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  const std::string& bytes = file.bytes;
  std::string_view head = bytes;
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  const bool gimp = head.rfind("GIMP Palette", 0) == 0;
  const bool ase = bytes.rfind("ASEF", 0) == 0;
  if (gimp || ase || EndsWithNoCase(path, ".gpl") || EndsWithNoCase(path, ".ase")) {
    // Content outweighs the ending: a swatch file named .gpl still goes to ParseAse, and a GIMP
    // palette named .ase to ParseGpl. The ending decides only when neither signature is found.
    const PaletteFileResult read =
        (ase || (!gimp && EndsWithNoCase(path, ".ase"))) ? ParseAse(bytes) : ParseGpl(bytes);
    if (read.problem) return Refused(Problem::Kind::Invalid, 0, path, read.problem->text);
    ColourLibraryResult r;
    r.library.name = name;
    for (const NamedPalette& p : read.palettes) {
      for (size_t k = 0; k < p.colours.size(); ++k) {
        LibraryColour c;
        c.rgb = p.colours[k];
        c.lab = CieLabOf(c.rgb);
        // The list of names may be shorter than the list of colours; the colours past its end get
        // their hex as name.
        c.name = k < p.colourNames.size() ? p.colourNames[k] : std::string();
        if (c.name.empty()) c.name = HexOf(c.rgb);
        r.library.colours.push_back(std::move(c));
      }
    }
    return r;
  }
  ColourLibraryResult r = ParseColourCsv(bytes, name);
  // A refusal starts from a fresh result, so colours and skipped lines gathered before the problem
  // do not reach the caller.
  if (r.problem) return Refused(r.problem->kind, 0, path, r.problem->text);
  return r;
}

LibraryMatch NearestColour(const ColourLibrary& library, const CieLab& lab) {
  LibraryMatch best;
  for (size_t i = 0; i < library.colours.size(); ++i) {
    const double d = DeltaE2000(lab, library.colours[i].lab);
    // The index test lets the first colour in, since deltaE starts at 0 and no distance is below
    // that. The strict comparison then keeps the earlier of two equally near colours.
    if (best.index < 0 || d < best.deltaE) {
      best.index = static_cast<int>(i);
      best.deltaE = d;
    }
  }
  return best;
}

std::vector<LibraryMatch> MatchPalette(const ColourLibrary& library,
                                       const std::vector<Colour>& colours) {
  std::vector<LibraryMatch> out;
  out.reserve(colours.size());
  for (const Colour c : colours) out.push_back(NearestColour(library, CieLabOf(c)));
  return out;
}

}  // namespace tess
