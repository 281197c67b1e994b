// Reading and writing the settings file.
//
// The reader takes the file as a stream of fields, the way the file has always been read:
// blanks before a field are skipped; a field that starts with a double quote ends at the next
// double quote and the rest up to the next comma or line end is skipped; any other field ends
// at the next comma or line end; an empty line is one empty field; before a numeric field line
// ends count as separators, so a record's numbers may run on over several lines. CR LF, a
// lone LF and a lone CR all end a line; we always write CR LF.
//
// Choices where the format leaves room:
// - Setting lines 2 to 6 are taken as whole lines of which only the first four characters
//   count, so a comment written directly after the value never disturbs it.
// - Flags (lines 4 to 6): any value other than 0 is true and is held as -1, the one true the
//   rest of the program tests for.
// - A stored current pattern or palette outside its table is kept as read; start-up calls
//   ClampCurrentSelection, which makes it 0. The reader itself keeps what the file says so
//   that the file's own content can be shown or checked.
// - More than 151 palette records: the first 151 are read and the rest is ignored, in the
//   same spirit as the palette section's other errors, which never stop start-up.
// - Numbers are converted exactly and independently of the locale. A 16-bit field takes a
//   whole number from -32768 to 32767; a fractional text goes to the nearest whole number,
//   halfway to even. M and Mz go to the nearest 32-bit float; a text too small for a float
//   gives zero, one too large is an error. A colour is written as a whole number from 0 to
//   16777215 ("1.0" is not one). An empty field, NaN and infinities are errors everywhere.
//   In the palette section such an error leaves the colour as it was and reading goes on;
//   before it, it stops start-up with a message that names the file, the line and the text
//   found.
// - A file larger than kMaxFileBytes is refused: a real one is a few tens of kilobytes, and
//   reading an arbitrary large file whole would cost unbounded memory.
// - A file with no pattern record, or no palette record, is refused: the program would have
//   nothing to show, and such a file is nearly always a damaged one, most often one whose
//   CR LF line ends were converted once more (CR CR LF reads as an empty line after every
//   line, so both sections end at once). The message says so when it sees CR CR LF.
// - A number missing at the end of a record's line makes the reader take the next field,
//   wherever it is, since numbers may run on; when that field is no number, the message
//   names the line where the number is missing and shows what came instead.
// - A save never destroys the database: the new file is written and synced beside the old one
//   and renamed over it only when complete. A settings file the user has write-protected is
//   not replaced, although the folder would allow it.
// - A save through a symbolic link replaces the file the link leads to; the link stays a link,
//   and the new file is made beside its target so that the rename stays within one folder.
//   The new file keeps the old one's permissions and, where the system lets us, its owner.
// - Only a regular file is replaced. A folder, a device, a named pipe or a socket in its place
//   is left alone and the save refused.
// - A settings file with more than one name (hard links) is refused as well: the rename puts
//   the new content under this one name and leaves every other name on the old content, which
//   nobody would expect, and writing in place would give up the rule above.
// - The temporary file has one name per settings file, the file's name + ".tmp". A save holds
//   an flock on it from creating it until the rename; a temporary file that nobody holds is
//   left from a killed save and is removed by the next one, while one that is held means
//   another program is saving the same file at this moment, and this save is refused rather
//   than waited for (the user can simply save again).
// - A name the file cannot hold (empty, with a double quote or a line end, or with a character
//   code page 1251 lacks) stops the save before anything is written: the message names the
//   table, the slot and the reason. A name typed by the user (NameFault) must moreover keep
//   to 64 characters and hold no control character at all; the writer does not ask that, so
//   that a file which holds longer names can still be saved.
#include "store/ini.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "store/atomic_file.h"
#include "store/cp1251.h"
#include "store/system_error.h"
#include "store/whole_file.h"

namespace tess {
namespace {

constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

constexpr std::string_view kPatternHeader = "[Названия функций и ini-параметры к ним]";
constexpr std::string_view kPaletteHeader = "[Названия палитр и ini-параметры их цветов]";

struct SettingLine {
  std::string_view name;
  std::string_view comment;
};
constexpr std::array<SettingLine, 5> kSettingLines = {{
    {"InxFn", "    - Установка 1-рисунка (InxFn)"},
    {"InxSpectr", "    - Установка 1-палитры (InxSpectr)"},
    {"InxNonStop", "    - Установка режима просмотра (InxNonStop)"},
    {"InxMsg", "    - Установка подсказок (InxMsg)"},
    {"InxAnalys", "    - Установка Анализа (InxAnalys)"},
}};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// The file as a stream of fields. Every successful read consumes at least one byte, so no
// loop over it can stall.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  // Where the field read last began (after the blanks before it).
  size_t FieldStart() const { return start_; }
  // Where the field read last ended: at its separator, or at the end of the text.
  size_t FieldEnd() const { return end_; }
  // Whether a line ends between two positions.
  bool LineEndsBetween(size_t from, size_t to) const {
    return text_.substr(from, to - from).find_first_of("\r\n") != std::string_view::npos;
  }

  // A text field; false when the text is used up.
  bool Read(std::string_view& field) {
    if (AtEnd()) return false;
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
    start_ = end_ = pos_;
    field = {};
    if (AtEnd()) return true;
    if (IsLineEnd(text_[pos_])) {
      SkipLineEnd();
      return true;
    }
    if (text_[pos_] == '"') {
      const size_t close = text_.find('"', pos_ + 1);
      if (close == std::string_view::npos) {
        field = text_.substr(pos_ + 1);
        pos_ = end_ = text_.size();
        return true;
      }
      field = text_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      end_ = SkipToSeparator();
      return true;
    }
    const size_t begin = pos_;
    end_ = SkipToSeparator();
    field = text_.substr(begin, end_ - begin);
    return true;
  }

  // A numeric field: line ends before it are skipped like blanks, blanks after it dropped.
  bool ReadNumber(std::string_view& field) {
    while (!AtEnd() && (IsBlank(text_[pos_]) || IsLineEnd(text_[pos_]))) ++pos_;
    if (AtEnd() || !Read(field)) return false;
    while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
    return true;
  }

  // The rest of the current line, without its line end.
  bool ReadLine(std::string_view& line) {
    if (AtEnd()) return false;
    start_ = pos_;
    size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end_ = end;
    if (!AtEnd()) SkipLineEnd();
    return true;
  }

  // The line number (from 1) of a position.
  int LineAt(size_t pos) const {
    int line = 1;
    for (size_t i = 0; i < pos && i < text_.size(); ++i) {
      if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n')))
        ++line;
    }
    return line;
  }
  // The number of the file's last line; a line end at the very end opens no new line.
  int LastLine() const {
    if (text_.empty()) return 1;
    return LineAt(text_.size()) - (IsLineEnd(text_.back()) ? 1 : 0);
  }

 private:
  void SkipLineEnd() {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
  // Moves past the next comma or line end (or to the end of the text); returns where that
  // separator began.
  size_t SkipToSeparator() {
    size_t sep = text_.find_first_of(",\r\n", pos_);
    if (sep == std::string_view::npos) sep = text_.size();
    pos_ = sep;
    if (!AtEnd()) {
      if (text_[pos_] == ',') {
        ++pos_;
      } else {
        SkipLineEnd();
      }
    }
    return sep;
  }

  std::string_view text_;
  size_t pos_ = 0;
  size_t start_ = 0;
  size_t end_ = 0;
};

// Whether a number text that a float could not hold is below 1 in magnitude (so the nearest
// float is zero) rather than too large. The text has already been read whole by from_chars.
bool IsBelowOne(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  // The decimal place of the first significant digit: 1 for units, 0 for tenths, -1 for
  // hundredths and so on.
  long long integerDigits = 0, leadingFractionZeros = 0;
  bool seenPoint = false, seenSignificant = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    const char c = text[i];
    if (c == '.') {
      seenPoint = true;
    } else if (!seenPoint) {
      if (seenSignificant || c != '0') {
        seenSignificant = true;
        ++integerDigits;
      }
    } else if (!seenSignificant) {
      if (c == '0') {
        ++leadingFractionZeros;
      } else {
        seenSignificant = true;
      }
    }
  }
  const long long place = integerDigits > 0 ? integerDigits : -leadingFractionZeros;
  long long exponent = 0;
  if (i < text.size()) {
    std::string_view digits = text.substr(i + 1);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    // An exponent too long for a long long is far beyond any float either way.
    constexpr long long kFar = std::numeric_limits<long long>::max() / 4;
    long long value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc() || value > kFar) value = kFar;
    exponent = negative ? -value : value;
  }
  return place + exponent < 1;
}

// A whole text as a double; an underflow gives a signed zero.
bool ParseDouble(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ptr != end) return false;
  if (ec == std::errc::result_out_of_range && IsBelowOne(text)) {
    value = text[0] == '-' ? -0.0 : 0.0;
    return true;
  }
  return ec == std::errc() && std::isfinite(value);
}

bool ToFloat(std::string_view text, float& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  float parsed = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
  if (ptr != end) return false;
  if (ec == std::errc::result_out_of_range && IsBelowOne(text)) {
    value = text[0] == '-' ? -0.0f : 0.0f;
    return true;
  }
  if (ec != std::errc() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool ToInt16(std::string_view text, int16_t& value) {
  double d = 0;
  if (!ParseDouble(text, d)) return false;
  if (d < -32768.5 || d > 32767.5) return false;
  // Nearest whole number, halfway to even; d - floor(d) is exact in this range.
  double whole = std::floor(d);
  const double fraction = d - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  if (whole < -32768 || whole > 32767) return false;
  value = static_cast<int16_t>(whole);
  return true;
}

bool ToColour(std::string_view text, Colour& value) {
  const char* end = text.data() + text.size();
  long long parsed = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
  if (text.empty() || ptr != end || ec != std::errc() || parsed < 0 || parsed > 0xFFFFFF)
    return false;
  value = static_cast<Colour>(parsed);
  return true;
}

// The number at the start of a setting line: only its first four characters count, blanks
// are ignored, an optional minus and then digits; no digits give 0.
int16_t LeadingNumber(std::string_view line) {
  line = line.substr(0, 4);
  int value = 0;
  bool negative = false, seenMinus = false, seenDigit = false;
  for (char c : line) {
    if (IsBlank(c)) continue;
    if (c == '-' && !seenMinus && !seenDigit) {
      negative = seenMinus = true;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      seenDigit = true;
    } else {
      break;
    }
  }
  return static_cast<int16_t>(negative ? -value : value);
}

// A text found in the file, as the user should see it quoted in a message: decoded, control
// characters shown as '?', cut short when long.
std::string Quoted(std::string_view field) {
  constexpr size_t kShown = 40;
  std::string shown(field.substr(0, kShown));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return "«" + DecodeCp1251(shown) + (field.size() > kShown ? "…" : "") + "»";
}

class IniReader {
 public:
  IniReader(std::string_view bytes, Database& db, const std::string& fileName)
      : bytes_(bytes), in_(bytes), db_(db), fileName_(fileName) {}

  std::optional<Problem> Run() {
    if (in_.AtEnd()) return Refuse("Файл " + fileName_ + " пуст.");
    std::string_view field;
    in_.Read(field);  // the date of the last save: not used

    std::array<int16_t, 5> values{};
    for (size_t k = 0; k < kSettingLines.size(); ++k) {
      if (!in_.ReadLine(field)) {
        return FailAtEnd("файл кончается раньше строки настройки " +
                         std::string(kSettingLines[k].name));
      }
      values[k] = LeadingNumber(field);
    }
    Settings& s = db_.settings;
    s.InxFn = values[0];
    s.InxSpectr = values[1];
    s.InxNonStop = values[2] != 0 ? kTrue : kFalse;
    s.InxMsg = values[3] != 0 ? kTrue : kFalse;
    s.InxAnalys = values[4] != 0 ? kTrue : kFalse;

    if (!SkipToHeader()) {
      return FailAtEnd("файл кончается раньше заголовка раздела узоров " +
                       std::string(kPatternHeader));
    }
    if (auto problem = ReadPatterns()) return problem;
    // A program with no pattern or no palette has nothing to show; such a file is nearly
    // always a damaged one, and saving over it would make the damage permanent.
    if (db_.patterns.InxFns < 0) {
      return Fail(in_.LineAt(in_.FieldStart()),
                  "в разделе узоров нет ни одного узора" + DoubledLineEndsHint());
    }
    if (!SkipToHeader()) {
      return FailAtEnd("файл кончается раньше заголовка раздела палитр " +
                       std::string(kPaletteHeader));
    }
    ReadPalettes();
    if (db_.palettes.InxSpectrs < 0) {
      return Fail(in_.AtEnd() ? in_.LastLine() : in_.LineAt(in_.FieldStart()),
                  "в разделе палитр нет ни одной палитры" + DoubledLineEndsHint());
    }
    return {};
  }

 private:
  // A file whose CR LF line ends were converted once more has CR CR LF, which reads as an
  // empty line after every line: the sections then end right after their headers.
  std::string DoubledLineEndsHint() const {
    if (bytes_.find("\r\r\n") == std::string_view::npos) return {};
    return ". Похоже, в файле удвоены концы строк (CR CR LF): так бывает, когда концы строк "
           "файла переводят в вид Windows дважды";
  }

  // Reads fields up to and including one that begins with "[".
  bool SkipToHeader() {
    std::string_view field;
    while (in_.Read(field)) {
      if (!field.empty() && field[0] == '[') return true;
    }
    return false;
  }

  std::optional<Problem> ReadPatterns() {
    PatternTable& p = db_.patterns;
    int i = 0;
    for (;; ++i) {
      std::string_view name;
      if (!in_.Read(name)) {
        return FailAtEnd(
            "файл кончается в разделе узоров: нет пустой строки, которой раздел заканчивается");
      }
      if (name.empty()) break;
      if (i == kTableSlots) {
        return Fail(in_.LineAt(in_.FieldStart()),
                    "в разделе узоров больше 151 записи (узоры 0–150)");
      }
      p.StrNameFn[i] = DecodeCp1251(name);
      if (auto problem = ReadInt16("Spectr", i, p.Spectr[i])) return problem;
      if (auto problem = ReadFloat("M", i, p.M[i])) return problem;
      if (auto problem = ReadFloat("Mz", i, p.Mz[i])) return problem;
      if (auto problem = ReadInt16("Up", i, p.Up[i])) return problem;
    }
    p.InxFns = static_cast<int16_t>(i - 1);
    return {};
  }

  // From the palette header on nothing stops start-up: a field that cannot be read or
  // converted is passed over and its colour keeps the value it had.
  void ReadPalettes() {
    PaletteTable& t = db_.palettes;
    int i = 0;
    for (; i < kTableSlots; ++i) {
      std::string_view name;
      if (!in_.Read(name) || name.empty()) break;
      t.StrNameSps[i] = DecodeCp1251(name);
      for (int k = 0; k < kStoredColours; ++k) {
        std::string_view field;
        Colour c = 0;
        if (in_.ReadNumber(field) && ToColour(field, c)) t.Pal[i][k] = c;
      }
    }
    t.InxSpectrs = static_cast<int16_t>(i - 1);
  }

  std::optional<Problem> ReadInt16(std::string_view column, int i, int16_t& target) {
    return ReadNumber(column, i, "целое число от -32768 до 32767", target,
                      [](std::string_view text, int16_t& v) { return ToInt16(text, v); });
  }
  std::optional<Problem> ReadFloat(std::string_view column, int i, float& target) {
    return ReadNumber(column, i, "число от -3.4e38 до 3.4e38", target,
                      [](std::string_view text, float& v) { return ToFloat(text, v); });
  }

  // The next number of pattern i's record. The numbers of a record may run on over several
  // lines, so a number missing at the end of a line makes the reader take whatever comes
  // next; when that is no number, the message names the line where the number is missing
  // rather than the line the reader had got to.
  template <typename T, typename Convert>
  std::optional<Problem> ReadNumber(std::string_view column, int i, std::string_view expected,
                                    T& target, Convert convert) {
    const size_t recordEnd = in_.FieldEnd();
    std::string_view field;
    if (!in_.ReadNumber(field)) {
      return Fail(in_.LineAt(recordEnd), "файл кончается посреди записи узора " +
                                             std::to_string(i) + ": нет числа " +
                                             std::string(column));
    }
    if (convert(field, target)) return {};
    const int fieldLine = in_.LineAt(in_.FieldStart());
    if (in_.LineEndsBetween(recordEnd, in_.FieldStart())) {
      return Fail(in_.LineAt(recordEnd), "в конце строки нет числа " + Where(column, i) +
                                             " (на строке " + std::to_string(fieldLine) +
                                             " прочитано " + Quoted(field) + ")");
    }
    return Fail(fieldLine, "ожидалось " + std::string(expected) + " (" + Where(column, i) +
                               "), прочитано " + Quoted(field));
  }

  static std::string Where(std::string_view column, int i) {
    return std::string(column) + " узора " + std::to_string(i);
  }
  std::optional<Problem> FailAtEnd(const std::string& what) { return Fail(in_.LastLine(), what); }
  std::optional<Problem> Fail(int line, const std::string& what) {
    return Refuse("Файл " + fileName_ + ", строка " + std::to_string(line) + ": " + what + ".");
  }
  static std::optional<Problem> Refuse(std::string error) {
    return Problem{Problem::Kind::Invalid, 0, std::move(error)};
  }

  std::string_view bytes_;
  FieldReader in_;
  Database& db_;
  const std::string& fileName_;
};

void AppendLine(std::string& out, std::string_view line) {
  out += line;
  out += "\r\n";
}

std::string FloatText(float value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // the buffer holds every float
  return std::string(buffer, end);
}

// The UTF-8 sequence at text[i] as it stands: a lead byte and the continuation bytes after
// it. Whether it is well-formed is for the caller to ask.
std::string_view NextSequence(std::string_view text, size_t& i) {
  const size_t begin = i++;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return text.substr(begin, i - begin);
}

bool IsControl(std::string_view sequence) {
  const auto c = static_cast<unsigned char>(sequence[0]);
  return sequence.size() == 1 && (c < 0x20 || c == 0x7F);
}

// What keeps a name out of the file, as the rest of a phrase that begins with "имя"; empty
// when the file can hold it. A name is written between double quotes with no escape, read up
// to the next quote, and ends its table when empty; one character is one byte of the code
// page. Byte 0x98, which the code page leaves undefined, reads as U+0098 and is written back
// as the same byte, so it passes.
//
// A name given by the user must in addition be of at most kMaxNameLength characters and
// without any control character; the writer asks only what a read of the file would not
// give back, so that every name a file brings can be saved again.
enum class NameUse { Stored, Given };
std::string NameProblem(std::string_view name, NameUse use) {
  if (name.empty()) return " пустое";
  if (name.find('"') != std::string_view::npos) return " содержит двойную кавычку";
  size_t characters = 0;
  for (size_t i = 0; i < name.size(); ++characters) {
    const std::string_view c = NextSequence(name, i);
    const bool lineEnd = c == "\r" || c == "\n";
    if (lineEnd || (use == NameUse::Given && IsControl(c))) {
      return " содержит управляющий символ (например, конец строки или табуляцию)";
    }
    if (!CanEncodeCp1251(c)) {
      if (!IsUtf8(c)) return " содержит байты, которые не складываются в символ";
      return " содержит символ «" + std::string(c) + "», которого нет в кодовой странице 1251";
    }
  }
  if (use == NameUse::Given && characters > static_cast<size_t>(kMaxNameLength)) {
    return " длиннее " + std::to_string(kMaxNameLength) + " символов (в нём " +
           std::to_string(characters) + ")";
  }
  return {};
}

// A name as a message shows it: quoted, control characters and stray bytes as '?', cut
// short when long; nothing for an empty name.
std::string ShownName(std::string_view name) {
  constexpr size_t kShown = 40;
  if (name.empty()) return {};
  std::string shown;
  size_t characters = 0;
  size_t i = 0;
  for (; i < name.size() && characters < kShown; ++characters) {
    const std::string_view c = NextSequence(name, i);
    shown += IsControl(c) || !IsUtf8(c) ? std::string_view("?") : c;
  }
  return " «" + shown + (i < name.size() ? "…" : "") + "»";
}

// The first name of either table that the file cannot hold, as the reason of a refused save.
std::string TableNameProblem(const Database& db) {
  const PatternTable& p = db.patterns;
  for (int i = 0; i <= std::clamp<int>(p.InxFns, -1, kTableSlots - 1); ++i) {
    const std::string why = NameProblem(p.StrNameFn[i], NameUse::Stored);
    if (!why.empty()) return "имя узора " + std::to_string(i) + ShownName(p.StrNameFn[i]) + why;
  }
  const PaletteTable& t = db.palettes;
  for (int i = 0; i <= std::clamp<int>(t.InxSpectrs, -1, kTableSlots - 1); ++i) {
    const std::string why = NameProblem(t.StrNameSps[i], NameUse::Stored);
    if (!why.empty()) return "имя палитры " + std::to_string(i) + ShownName(t.StrNameSps[i]) + why;
  }
  return {};
}

}  // namespace

std::string NameFault(std::string_view name) {
  const std::string why = NameProblem(name, NameUse::Given);
  return why.empty() ? why : "Имя" + why + ".";
}

std::optional<Problem> ReadINIText(std::string_view bytes, Database& db,
                                   const std::string& fileName) {
  return IniReader(bytes, db, fileName).Run();
}

std::optional<Problem> ReadINIFile(const std::string& path, Database& db) {
  const auto fail = [&](const std::string& what, Problem::Kind kind, int error) {
    return Problem{kind, error, "Файл " + path + " " + what + "."};
  };
  const WholeFile file = ReadWholeFile(path, kMaxFileBytes);
  switch (file.outcome) {
    case WholeFile::Outcome::Read:
      break;
    case WholeFile::Outcome::NotOpened:
      return fail("не открывается: " + SystemReason(file.error),
                  file.error == ENOENT ? Problem::Kind::Missing : Problem::Kind::Unreadable,
                  file.error);
    case WholeFile::Outcome::Failed:
      return fail("не читается: " + SystemReason(file.error), Problem::Kind::Unreadable,
                  file.error);
    case WholeFile::Outcome::NotAFile:
      return fail("не читается: " + NotAFileReason(file.mode), Problem::Kind::Unreadable,
                  S_ISDIR(file.mode) ? EISDIR : 0);
    case WholeFile::Outcome::TooLarge:
      return fail("слишком велик для файла настроек (больше " +
                      std::to_string(kMaxFileBytes / (1024 * 1024)) + " МБ)",
                  Problem::Kind::Invalid, 0);
  }
  return ReadINIText(file.bytes, db, path);
}

void ClampCurrentSelection(Database& db) {
  Settings& s = db.settings;
  if (s.InxFn < 0 || s.InxFn > db.patterns.InxFns) s.InxFn = 0;
  if (s.InxSpectr < 0 || s.InxSpectr > db.palettes.InxSpectrs) s.InxSpectr = 0;
}

std::string FormatINIFile(const Database& db, const DateTime& today) {
  std::string out;
  char date[48];
  std::snprintf(date, sizeof date, "%02d.%02d.%02d", today.day, today.month,
                (today.year % 100 + 100) % 100);
  AppendLine(out, date);

  const Settings& s = db.settings;
  const std::array<int16_t, 5> values = {s.InxFn, s.InxSpectr, s.InxNonStop, s.InxMsg, s.InxAnalys};
  for (size_t k = 0; k < values.size(); ++k) {
    AppendLine(out, std::to_string(values[k]) + EncodeCp1251(kSettingLines[k].comment));
  }
  AppendLine(out, "");
  AppendLine(out, EncodeCp1251(kPatternHeader));

  // The table indices are clamped so that a damaged count never reads outside a table.
  const PatternTable& p = db.patterns;
  const int lastFn = std::clamp<int>(p.InxFns, -1, kTableSlots - 1);
  for (int i = 0; i <= lastFn; ++i) {
    AppendLine(out, "\"" + EncodeCp1251(p.StrNameFn[i]) + "\"," + std::to_string(p.Spectr[i]) +
                        "," + FloatText(p.M[i]) + "," + FloatText(p.Mz[i]) + "," +
                        std::to_string(p.Up[i]));
  }
  AppendLine(out, "");
  AppendLine(out, EncodeCp1251(kPaletteHeader));

  const PaletteTable& t = db.palettes;
  const int lastSp = std::clamp<int>(t.InxSpectrs, -1, kTableSlots - 1);
  for (int i = 0; i <= lastSp; ++i) {
    std::string line = "\"" + EncodeCp1251(t.StrNameSps[i]) + "\"";
    for (int k = 0; k < kStoredColours; ++k) line += "," + std::to_string(t.Pal[i][k]);
    AppendLine(out, line);
  }
  return out;
}

std::optional<Problem> WriteINIFile(const std::string& path, const Database& db,
                                    const DateTime& today) {
  const auto fail = [&](const std::string& reason, int error,
                        Problem::Kind kind = Problem::Kind::WriteFailed) {
    return Problem{kind, error,
                   "Файл " + path + " не записан: " + reason + ". Прежний файл не изменён."};
  };
  const auto failSystem = [&](int error) { return fail(SystemReason(error), error); };

  if (const std::string why = TableNameProblem(db); !why.empty()) {
    return fail(why, 0, Problem::Kind::Invalid);
  }

  // A file with several names, or one the user has write-protected, is refused (see the
  // rules at the top of this file).
  AtomicFile file;
  if (const int error = file.Open(path, kDatabaseFileRules); error != 0) {
    return fail(file.Reason(error), error);
  }
  const std::string bytes = FormatINIFile(db, today);
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size()) {
    const int error = errno != 0 ? errno : EIO;
    file.Abandon();
    return failSystem(error);
  }
  if (const int error = file.Commit(); error != 0) return fail(file.Reason(error), error);
  return {};
}

}  // namespace tess
