// The companion file of the user formulas. Rules beyond the format in the header:
// - A missing file means no user formulas at all: a database that never had any behaves
//   exactly as it always did, and a save writes no file for it.
// - A file that cannot be read at all (permissions, a folder, larger than any real one can
//   be) costs the user formulas of this run, not the start; the caller must not replace it
//   unasked, since it may hold formulas that are only out of reach for the moment.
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
#include <cstdio>

#include "notation/notation.h"
#include "store/system_error.h"
#include "store/whole_file.h"

namespace tess {

namespace {

constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;  // fifty full formulas take under 1 MB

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

// The pattern number of a header line "[101]" (blanks may follow), -1 for a line that
// is no header, or kBadNumber where the brackets hold no number.
constexpr int kBadNumber = -2;
int HeaderNumber(std::string_view line) {
  if (line.empty() || line.front() != '[') return -1;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return kBadNumber;
  for (size_t k = close + 1; k < line.size(); ++k) {
    if (!IsBlank(line[k])) return kBadNumber;
  }
  const std::string_view digits = line.substr(1, close - 1);
  if (digits.empty() || digits.size() > 6) return digits.empty() ? kBadNumber : 1000000;
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size()) return kBadNumber;
  return n;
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
      const int number = HeaderNumber(line);
      if (number != -1) {
        Finish();
        Begin(number, lineNo, line);
        continue;
      }
      if (entry_.slot > 0) {
        const bool escaped = !line.empty() && line.front() == '\\';
        entry_.lines.push_back(escaped ? line.substr(1) : line);
        entry_.escaped.push_back(escaped);
      } else if (!skipping_ && !outsideReported && !line.empty() && line.front() != '#') {
        // Text before the first entry belongs to no pattern.
        outsideReported = true;
        Problem(0, "строка " + std::to_string(lineNo) + ": текст вне записи " + Shown(line) +
                       " пропущен");
      }
    }
    Finish();
    return std::move(result_);
  }

 private:
  void Problem(int slot, std::string text) { result_.problems.push_back({slot, std::move(text)}); }

  void Begin(int number, int lineNo, std::string_view line) {
    entry_ = Entry{};
    skipping_ = true;
    const std::string at = "строка " + std::to_string(lineNo) + ": ";
    if (number == kBadNumber) {
      Problem(0,
              at + "запись начинается с номера узора в квадратных скобках, например [101], а не " +
                  Shown(line) + "; запись пропущена");
      return;
    }
    if (number < kFirstUserPattern || number > kLastPattern) {
      Problem(0, at + "у узора " + std::to_string(number) +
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
    while (!e.lines.empty() && e.lines.back().find_first_not_of(" \t") == std::string_view::npos) {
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
  std::array<int, kTableSlots> firstLine_{};
};

std::string Report(const std::string& fileName, const FormulasRead& read) {
  if (read.problems.empty()) return {};
  std::string text = "Файл формул " + fileName + ":";
  bool compile = false, skipped = false;
  for (const FormulasRead::Problem& p : read.problems) {
    text += "\n" + p.text;
    (p.slot ? compile : skipped) = true;
  }
  text += "\n";
  if (compile) {
    text +=
        "\nУзор, формула которого с ошибкой, рисуется формулой по умолчанию. Текст формулы "
        "сохранён: исправьте его в окне «Сочинить узор…».";
  }
  if (skipped) text += "\nПропущенные записи при следующей записи изменений в файл не попадут.";
  return text;
}

}  // namespace

std::string FormulasPath(const std::string& settingsPath) {
  const size_t n = settingsPath.size();
  const size_t slash = settingsPath.rfind('/');
  const bool named = n >= 4 && (slash == std::string::npos || slash + 1 < n - 4);
  if (named) {
    std::string tail = settingsPath.substr(n - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ".ini") return settingsPath.substr(0, n - 4) + ".formulas";
  }
  return settingsPath + ".formulas";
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
  read.message = Report(fileName, read);
  return read;
}

FormulasRead ReadFormulasFile(const std::string& path, UserFormulas& out) {
  FormulasRead read;
  const auto unreadable = [&](const std::string& why) {
    read.unreadable = true;
    read.message = "Файл формул " + path + " не читается: " + why +
                   ".\nСочинённые узоры рисуются формулой по умолчанию. Этот файл будет "
                   "заменён, только если при записи изменений Вы на это согласитесь.";
    return read;
  };
  const WholeFile file = ReadWholeFile(path, kMaxFileBytes);
  switch (file.outcome) {
    case WholeFile::Outcome::Read:
      break;
    case WholeFile::Outcome::NotOpened:
      if (file.error == ENOENT) {
        read.missing = true;
        return read;
      }
      return unreadable(SystemReason(file.error));
    case WholeFile::Outcome::Failed:
      return unreadable(SystemReason(file.error));
    case WholeFile::Outcome::NotAFile:
      return unreadable(NotAFileReason(file.mode));
    case WholeFile::Outcome::TooLarge:
      return unreadable("он больше " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
                        " МБ, а настоящий файл формул много меньше");
  }
  return ReadFormulasText(file.bytes, path, out);
}

std::string FormatFormulasFile(const UserFormulas& formulas, std::string_view settingsName) {
  std::string out = "# Формулы сочинённых узоров к файлу настроек " + std::string(settingsName) +
                    ".\n"
                    "# Запись на узор: номер узора в квадратных скобках, под ним текст формулы.\n"
                    "# Строка текста, которая начинается с [ или \\, записана с \\ впереди.\n";
  for (int n = kFirstUserPattern; n <= kLastPattern; ++n) {
    const std::string& text = formulas.text[n];
    if (text.empty()) continue;
    out += "\n[" + std::to_string(n) + "]\n";
    std::string_view rest = text;
    for (;;) {
      const size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      if (!line.empty() && (line.front() == '[' || line.front() == '\\')) out += '\\';
      out.append(line);
      out += '\n';
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  return out;
}

FileResult FormulasSave::Failed(int error) const {
  return FileResult{false, "Файл формул " + path_ + " не записан: " + file_.Reason(error) + ".",
                    FileFault::WriteFailed, error > 0 ? error : 0};
}

FileResult FormulasSave::Prepare(const std::string& path, const UserFormulas& formulas,
                                 std::string_view settingsName) {
  file_.Abandon();
  path_ = path;
  pending_ = false;
  struct stat st {};
  if (formulas.Empty() && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
  if (const int error = file_.Open(path, kDatabaseFileRules); error != 0) return Failed(error);
  const std::string bytes = FormatFormulasFile(formulas, settingsName);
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

FileResult FormulasSave::Commit() {
  if (!pending_) return {};
  pending_ = false;
  if (const int error = file_.Commit(); error != 0) return Failed(error);
  return {};
}

}  // namespace tess
