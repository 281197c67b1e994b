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
// - A save never destroys the database: the new file is written and synced beside the old one
//   and renamed over it only when complete. A settings file the user has write-protected is
//   not replaced, although the folder would allow it.
#include "store/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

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

  // A text field; false when the text is used up.
  bool Read(std::string_view& field) {
    if (AtEnd()) return false;
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
    start_ = pos_;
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
        pos_ = text_.size();
        return true;
      }
      field = text_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      SkipToSeparator();
      return true;
    }
    const size_t begin = pos_;
    field = text_.substr(begin, SkipToSeparator() - begin);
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
    pos_ = end;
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

// What the system said, in words for the user.
std::string SystemReason(int error) {
  switch (error) {
    case ENOENT:
      return "файл или папка не найдены";
    case EACCES:
    case EPERM:
      return "нет доступа";
    case EROFS:
      return "диск или папка только для чтения";
    case ENOSPC:
      return "на диске нет места";
    case EDQUOT:
      return "исчерпана дисковая квота";
    case EFBIG:
      return "файл слишком велик";
    case EISDIR:
      return "на этом месте находится папка";
    case ENOTDIR:
      return "часть пути не является папкой";
    case ENAMETOOLONG:
      return "слишком длинное имя";
    case EIO:
      return "ошибка ввода-вывода";
    case EMFILE:
    case ENFILE:
      return "открыто слишком много файлов";
    default:
      return "системная ошибка " + std::to_string(error) + " (" +
             std::generic_category().message(error) + ")";
  }
}

class IniReader {
 public:
  IniReader(std::string_view bytes, Database& db, const std::string& fileName)
      : in_(bytes), db_(db), fileName_(fileName) {}

  FileResult Run() {
    if (in_.AtEnd()) return {false, "Файл " + fileName_ + " пуст."};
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
    if (FileResult r = ReadPatterns(); !r.ok) return r;
    if (!SkipToHeader()) {
      return FailAtEnd("файл кончается раньше заголовка раздела палитр " +
                       std::string(kPaletteHeader));
    }
    ReadPalettes();
    return {};
  }

 private:
  // Reads fields up to and including one that begins with "[".
  bool SkipToHeader() {
    std::string_view field;
    while (in_.Read(field)) {
      if (!field.empty() && field[0] == '[') return true;
    }
    return false;
  }

  FileResult ReadPatterns() {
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
      if (FileResult r = ReadInt16("Spectr", i, p.Spectr[i]); !r.ok) return r;
      if (FileResult r = ReadFloat("M", i, p.M[i]); !r.ok) return r;
      if (FileResult r = ReadFloat("Mz", i, p.Mz[i]); !r.ok) return r;
      if (FileResult r = ReadInt16("Up", i, p.Up[i]); !r.ok) return r;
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

  FileResult ReadInt16(std::string_view column, int i, int16_t& target) {
    std::string_view field;
    if (!in_.ReadNumber(field)) return FailMissingNumber(column, i);
    if (!ToInt16(field, target)) {
      return Fail(in_.LineAt(in_.FieldStart()), "ожидалось целое число от -32768 до 32767 (" +
                                                    Where(column, i) + "), прочитано " +
                                                    Quoted(field));
    }
    return {};
  }

  FileResult ReadFloat(std::string_view column, int i, float& target) {
    std::string_view field;
    if (!in_.ReadNumber(field)) return FailMissingNumber(column, i);
    if (!ToFloat(field, target)) {
      return Fail(in_.LineAt(in_.FieldStart()), "ожидалось число от -3.4e38 до 3.4e38 (" +
                                                    Where(column, i) + "), прочитано " +
                                                    Quoted(field));
    }
    return {};
  }

  static std::string Where(std::string_view column, int i) {
    return std::string(column) + " узора " + std::to_string(i);
  }
  FileResult FailMissingNumber(std::string_view column, int i) {
    return FailAtEnd("файл кончается посреди записи узора " + std::to_string(i) + ": нет числа " +
                     std::string(column));
  }
  FileResult FailAtEnd(const std::string& what) { return Fail(in_.LastLine(), what); }
  FileResult Fail(int line, const std::string& what) {
    return {false, "Файл " + fileName_ + ", строка " + std::to_string(line) + ": " + what + "."};
  }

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

// Writes all of bytes to fd; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

FileResult ReadINIText(std::string_view bytes, Database& db, const std::string& fileName) {
  return IniReader(bytes, db, fileName).Run();
}

FileResult ReadINIFile(const std::string& path, Database& db) {
  const auto fail = [&](const std::string& what) {
    return FileResult{false, "Файл " + path + " " + what + "."};
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("не открывается: " + SystemReason(errno));
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail("не читается: " + SystemReason(error));
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > kMaxFileBytes) {
      ::close(fd);
      return fail("слишком велик для файла настроек (больше " +
                  std::to_string(kMaxFileBytes / (1024 * 1024)) + " МБ)");
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadINIText(bytes, db, path);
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

FileResult WriteINIFile(const std::string& path, const Database& db, const DateTime& today) {
  const std::string bytes = FormatINIFile(db, today);
  const auto fail = [&](int error) {
    return FileResult{false, "Файл " + path + " не записан: " + SystemReason(error) +
                                 ". Прежний файл не изменён."};
  };

  // A file the user has write-protected stays as it is, although the folder would let us
  // replace it.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return fail(errno);

  // A new file beside the old one, under a name no other save uses at the same time.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) return fail(errno);
  }
  // The new file keeps the old one's permissions.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    (void)::fchmod(fd, old.st_mode & 07777);
  }
  const auto abandon = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return fail(error);
  };
  if (!WriteAll(fd, bytes)) return abandon(errno);
  if (::fsync(fd) != 0) return abandon(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return abandon(errno);

  // Make the rename itself durable; the data is already safe, so a failure here is not one.
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace tess
