// The companion file of the user formulas. Rules beyond the format in the header:
// - A missing file means no user formulas at all: a database that never had any behaves
//   exactly as it always did, and a save writes no file for it.
// - A file that cannot be read at all (permissions, a folder, larger than any real one can
//   be, or text without a single entry) costs the user formulas of this run, not the start;
//   the caller must not replace it unasked, since it may hold formulas that are only out of
//   reach for the moment, or be another file altogether.
// - A bad entry costs only itself. A formula that does not compile keeps its text, so that
//   its pattern can be opened and corrected, and the next save writes it back unchanged;
//   an entry that could not be taken at all is dropped and named in the message.
// - Lines are counted in the file, so that a message leads to the place in an editor.
#include "store/formulas_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "store/location.h"
#include "notation/notation.h"
#include "store/system_error.h"
#include "store/whole_file.h"

namespace tess {

namespace {

constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;  // fifty full formulas take under 1 MB
constexpr size_t kMaxSettingsBytes = 16 * 1024 * 1024;  // as the settings file's reader

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A line as a message shows it: at most 40 characters, anything unprintable as '?'.
std::string Shown(std::string_view line) {
  constexpr int kShown = 40;
  std::string out;
  int characters = 0;
  size_t i = 0;
  while (i < line.size() && characters < kShown) {
    const auto b = static_cast<unsigned char>(line[i]);
    const int extra = b < 0x80                 ? 0
                      : b >= 0xC2 && b <= 0xDF ? 1
                      : b >= 0xE0 && b <= 0xEF ? 2
                      : b >= 0xF0 && b <= 0xF4 ? 3
                                               : -1;
    bool whole = extra >= 0 && i + extra < line.size();
    for (int k = 1; whole && k <= extra; ++k) {
      whole = (static_cast<unsigned char>(line[i + k]) & 0xC0) == 0x80;
    }
    if (!whole || (extra == 0 && (b < 0x20 || b == 0x7F))) {
      out += '?';
      ++i;
    } else {
      out.append(line.substr(i, static_cast<size_t>(extra) + 1));
      i += static_cast<size_t>(extra) + 1;
    }
    ++characters;
  }
  return "«" + out + (i < line.size() ? "…" : "") + "»";
}

// A header line: "[101]", blanks allowed inside the brackets and after them. Any other line
// that begins with "[" is a line of formula text, which the notation's blocks make common.
struct Header {
  bool is = false;
  int number = 0;           // kOutOfRange where the digits make a number beyond any pattern
  std::string_view digits;  // as written, for messages
};
constexpr int kOutOfRange = 1000000;
Header ParseHeader(std::string_view line) {
  Header h;
  if (line.empty() || line.front() != '[') return h;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return h;
  for (size_t k = close + 1; k < line.size(); ++k) {
    if (!IsBlank(line[k])) return h;
  }
  std::string_view digits = line.substr(1, close - 1);
  while (!digits.empty() && IsBlank(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && IsBlank(digits.back())) digits.remove_suffix(1);
  if (digits.empty()) return h;
  for (char c : digits) {
    if (c < '0' || c > '9') return h;
  }
  h.is = true;
  h.digits = digits;
  h.number = kOutOfRange;
  if (digits.size() <= 6) std::from_chars(digits.data(), digits.data() + digits.size(), h.number);
  return h;
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// One entry while it is read.
struct Entry {
  int slot = 0;
  int headerLine = 0;
  std::vector<std::string_view> lines;
  std::vector<bool> escaped;  // the line had a "\" in front in the file
};

class Reader {
 public:
  Reader(std::string_view bytes, UserFormulas& out) : bytes_(bytes), out_(out) {}

  FormulasRead Run() {
    if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") bytes_.remove_prefix(3);  // a BOM from an editor
    int lineNo = 0;
    bool outsideReported = false;
    while (!bytes_.empty()) {
      const size_t end = bytes_.find('\n');
      std::string_view line = bytes_.substr(0, end);
      bytes_ = end == std::string_view::npos ? std::string_view{} : bytes_.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNo;
      const Header header = ParseHeader(line);
      if (header.is) {
        Finish();
        Begin(header, lineNo);
        continue;
      }
      if (entry_.slot > 0) {
        const bool escaped = !line.empty() && line.front() == '\\';
        if (!escaped && !line.empty() && line.front() == '[') {
          // Hand-written: the program writes such a line with its escape.
          Kept("строка " + std::to_string(lineNo) + ": " + Shown(line) +
               " — не номер узора в квадратных скобках, а строка формулы узора " +
               std::to_string(entry_.slot) + "; она оставлена в тексте формулы");
        }
        entry_.lines.push_back(escaped ? line.substr(1) : line);
        entry_.escaped.push_back(escaped);
      } else if (!skipping_ && !IsBlankLine(line) && line.front() != '#') {
        strayText_ = true;
        // Text before the first entry belongs to no pattern.
        if (!outsideReported) {
          outsideReported = true;
          Problem(0, "строка " + std::to_string(lineNo) + ": текст вне записи " + Shown(line) +
                         " пропущен");
        }
      }
    }
    Finish();
    result_.noEntry = !sawHeader_ && strayText_;
    return std::move(result_);
  }

 private:
  using Kind = FormulasRead::EntryProblem::Kind;
  void Problem(int slot, std::string text) {
    result_.problems.push_back({slot, std::move(text), slot ? Kind::NotCompiled : Kind::Skipped});
  }
  void Kept(std::string text) { result_.problems.push_back({0, std::move(text), Kind::Kept}); }

  void Begin(const Header& header, int lineNo) {
    const int number = header.number;
    entry_ = Entry{};
    skipping_ = true;
    sawHeader_ = true;
    const std::string at = "строка " + std::to_string(lineNo) + ": ";
    if (number < kFirstUserPattern || number > kLastPattern) {
      Problem(0, at + "у узора " + std::string(header.digits) +
                     " не может быть своей формулы, только у узоров 101–150; запись пропущена");
      return;
    }
    if (firstLine_[number] != 0) {
      Problem(0, at + "узор " + std::to_string(number) + " уже записан в строке " +
                     std::to_string(firstLine_[number]) + "; вторая запись пропущена");
      return;
    }
    firstLine_[number] = lineNo;
    entry_.slot = number;
    entry_.headerLine = lineNo;
    skipping_ = false;
  }

  void Finish() {
    if (entry_.slot <= 0) return;
    Entry e = std::move(entry_);
    entry_ = Entry{};
    // Blank lines that end an entry part it from the next one; a text that ends in blank
    // lines has them written with an escape.
    while (!e.lines.empty() && !e.escaped.back() && IsBlankLine(e.lines.back())) {
      e.lines.pop_back();
      e.escaped.pop_back();
    }
    std::string text;
    for (size_t k = 0; k < e.lines.size(); ++k) {
      if (k) text += '\n';
      text.append(e.lines[k]);
    }
    if (text.empty()) return;
    const notation::CompileResult compiled = notation::Compile(text);
    out_.program[e.slot] = compiled.program;
    if (!compiled.program) {
      const notation::CompileError& error = compiled.error;
      const size_t k = static_cast<size_t>(std::max(error.line, 1) - 1);
      // The column in the file, where the line has its escape in front.
      const int column = error.column + (k < e.escaped.size() && e.escaped[k] ? 1 : 0);
      Problem(e.slot, "узор " + std::to_string(e.slot) + ", строка " +
                          std::to_string(e.headerLine + error.line) + ", столбец " +
                          std::to_string(column) + ": " + error.message);
    }
    out_.text[e.slot] = std::move(text);
  }

  std::string_view bytes_;
  UserFormulas& out_;
  FormulasRead result_;
  Entry entry_;
  bool skipping_ = false;
  bool sawHeader_ = false;  // a header line, taken or not
  bool strayText_ = false;  // text outside any entry
  std::array<int, kTableSlots> firstLine_{};
};

std::string Report(const std::string& fileName, const FormulasRead& read) {
  if (read.problems.empty()) return {};
  std::string text = "Файл формул " + fileName + ":";
  bool compile = false, skipped = false, kept = false;
  for (const FormulasRead::EntryProblem& p : read.problems) {
    text += "\n" + p.text;
    using Kind = FormulasRead::EntryProblem::Kind;
    (p.kind == Kind::NotCompiled ? compile : p.kind == Kind::Skipped ? skipped : kept) = true;
  }
  text += "\n";
  if (compile) {
    text +=
        "\nУзор, формула которого с ошибкой, рисуется формулой по умолчанию. Текст формулы "
        "сохранён: исправьте его в окне «Сочинить узор…».";
  }
  if (kept) {
    text +=
        "\nСтрока формулы, которая начинается с [, при следующей записи изменений будет "
        "записана с \\ впереди, чтобы её не приняли за номер узора.";
  }
  if (skipped) text += "\nПропущенные записи при следующей записи изменений в файл не попадут.";
  return text;
}

FormulasRead Unreadable(const std::string& path, const std::string& why) {
  FormulasRead read;
  read.unreadable = true;
  read.message = "Файл формул " + path + " не читается: " + why +
                 ".\nСочинённые узоры рисуются формулой по умолчанию. Этот файл будет "
                 "заменён, только если при записи изменений Вы на это согласитесь.";
  return read;
}

FormulasRead FromWholeFile(const WholeFile& file, const std::string& path, UserFormulas& out) {
  switch (file.outcome) {
    case WholeFile::Outcome::Read:
      break;
    case WholeFile::Outcome::NotOpened:
      if (file.error == ENOENT) {
        FormulasRead read;
        read.missing = true;
        return read;
      }
      return Unreadable(path, SystemReason(file.error));
    case WholeFile::Outcome::Failed:
      return Unreadable(path, SystemReason(file.error));
    case WholeFile::Outcome::NotAFile:
      return Unreadable(path, NotAFileReason(file.mode));
    case WholeFile::Outcome::TooLarge:
      return Unreadable(path, "он больше " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
                                  " МБ, а настоящий файл формул много меньше");
  }
  return ReadFormulasText(file.bytes, path, out);
}

// The fingerprints on the file's first line tie it to the settings file written in the same
// save, and let a leftover of a killed save prove that it is whole:
//   # Отпечатки: файл настроек 0123456789abcdef, записи 0123456789abcdef
// the first of the settings file's bytes, the second of this file's bytes after that line.
// FNV-1a: a guard against mistaking one file for another, not against forgery.
constexpr std::string_view kPrintsHead = "# Отпечатки: файл настроек ";
constexpr std::string_view kPrintsMiddle = ", записи ";

uint64_t Fingerprint(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

struct Prints {
  bool found = false;
  std::string settings, body;  // as hex
  std::string_view rest;       // the bytes after the line
};

Prints ReadPrints(std::string_view bytes) {
  Prints p;
  const size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return p;
  std::string_view line = bytes.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.substr(0, kPrintsHead.size()) != kPrintsHead) return p;
  line.remove_prefix(kPrintsHead.size());
  if (line.size() != 16 + kPrintsMiddle.size() + 16 ||
      line.substr(16, kPrintsMiddle.size()) != kPrintsMiddle) {
    return p;
  }
  p.found = true;
  p.settings = std::string(line.substr(0, 16));
  p.body = std::string(line.substr(16 + kPrintsMiddle.size()));
  p.rest = bytes.substr(end + 1);
  return p;
}

}  // namespace

std::string FormulasPath(const std::string& settingsPath) {
  return CompanionPath(settingsPath, ".formulas");
}

bool UserFormulas::Empty() const {
  for (int n = kFirstUserPattern; n <= kLastPattern; ++n) {
    if (!text[n].empty()) return false;
  }
  return true;
}

void UserFormulas::InstallInto(PatternFunction& pf) const {
  for (int n = kFirstUserPattern; n <= kLastPattern; ++n) {
    const auto slot = static_cast<int16_t>(n);
    if (program[n]) {
      pf.SetUserFormula(slot, program[n]->Ref());
    } else {
      pf.ClearUserFormula(slot);
    }
  }
}

FormulasRead ReadFormulasText(std::string_view bytes, const std::string& fileName,
                              UserFormulas& out) {
  FormulasRead read = Reader(bytes, out).Run();
  if (read.noEntry) {
    // Not one entry and text that is no comment: another file in this one's place, or a
    // damaged one. Saving over it unasked could destroy what it holds.
    out = UserFormulas{};
    return Unreadable(fileName,
                      "в нём нет ни одной записи с номером узора в квадратных скобках, например "
                      "[101], — похоже, это не файл формул");
  }
  read.message = Report(fileName, read);
  return read;
}

FormulasRead ReadFormulasFile(const std::string& path, UserFormulas& out) {
  return FromWholeFile(ReadWholeFile(path, kMaxFileBytes), path, out);
}

FormulasRead ReadFormulasBeside(const std::string& settingsPath, UserFormulas& out) {
  const std::string path = FormulasPath(settingsPath);
  WholeFile file = ReadWholeFile(path, kMaxFileBytes);
  const WholeFile settings = ReadWholeFile(settingsPath, kMaxSettingsBytes);
  if (settings.outcome == WholeFile::Outcome::Read) {
    const std::string own = Hex(Fingerprint(settings.bytes));
    const bool paired = file.outcome == WholeFile::Outcome::Read && [&] {
      const Prints p = ReadPrints(file.bytes);
      return p.found && p.settings == own;
    }();
    // The settings file is not the one this file was written with: a save that was killed
    // between the two renames leaves the formulas that belong to it as its leftover.
    std::string pending;
    if (!paired && TakeLeftover(
                       path, kMaxFileBytes,
                       [&](std::string_view bytes) {
                         const Prints p = ReadPrints(bytes);
                         return p.found && p.settings == own && p.body == Hex(Fingerprint(p.rest));
                       },
                       pending)) {
      file = WholeFile{};
      file.bytes = std::move(pending);
    }
  }
  return FromWholeFile(file, path, out);
}

std::string FormatFormulasFile(const UserFormulas& formulas, std::string_view settingsName,
                               std::string_view settingsBytes) {
  std::string out = "# Формулы сочинённых узоров к файлу настроек " + std::string(settingsName) +
                    ".\n"
                    "# Запись на узор: номер узора в квадратных скобках, под ним текст формулы.\n"
                    "# Строка текста, которая начинается с [ или \\, и пустые строки в конце "
                    "текста записаны с \\ впереди.\n";
  for (int n = kFirstUserPattern; n <= kLastPattern; ++n) {
    const std::string& text = formulas.text[n];
    if (text.empty()) continue;
    out += "\n[" + std::to_string(n) + "]\n";
    std::vector<std::string_view> lines;
    for (std::string_view rest = text;;) {
      const size_t end = rest.find('\n');
      lines.push_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    // Blank lines at the end would read as the space between entries.
    size_t blankFrom = lines.size();
    while (blankFrom > 0 && IsBlankLine(lines[blankFrom - 1])) --blankFrom;
    for (size_t k = 0; k < lines.size(); ++k) {
      const std::string_view line = lines[k];
      if (k >= blankFrom || (!line.empty() && (line.front() == '[' || line.front() == '\\'))) {
        out += '\\';
      }
      out.append(line);
      // Reading drops one CR before a line end, for files an editor gave CR LF line ends;
      // a line of text that ends in CR keeps it with one more.
      out += !line.empty() && line.back() == '\r' ? "\r\n" : "\n";
    }
  }
  return std::string(kPrintsHead) + Hex(Fingerprint(settingsBytes)) + std::string(kPrintsMiddle) +
         Hex(Fingerprint(out)) + "\n" + out;
}

Problem FormulasSave::Failed(int error) const {
  return Problem{Problem::Kind::WriteFailed, error,
                 "Файл формул " + path_ + " не записан: " + file_.Reason(error) + "."};
}

std::optional<Problem> FormulasSave::Prepare(const std::string& path, const UserFormulas& formulas,
                                             std::string_view settingsName,
                                             std::string_view settingsBytes) {
  file_.Abandon();
  path_ = path;
  pending_ = false;
  struct stat st {};
  if (formulas.Empty() && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
  if (const int error = file_.Open(path, kDatabaseFileRules); error != 0) return Failed(error);
  const std::string bytes = FormatFormulasFile(formulas, settingsName, settingsBytes);
  errno = 0;  // a short write may leave no errno of its own
  // On the disk before the settings file is renamed, so that the last step of the save,
  // this file's rename, can hardly fail any more.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.file()) != bytes.size() ||
      std::fflush(file_.file()) != 0 || ::fsync(fileno(file_.file())) != 0) {
    const int error = errno != 0 ? errno : EIO;
    file_.Abandon();
    return Failed(error);
  }
  pending_ = true;
  return {};
}

std::optional<Problem> FormulasSave::Commit() {
  if (!pending_) return {};
  pending_ = false;
  if (const int error = file_.Commit(); error != 0) return Failed(error);
  return {};
}

}  // namespace tess
