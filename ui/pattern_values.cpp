#include "ui/pattern_values.h"

#include <charconv>
#include <system_error>

#include "store/ini.h"
#include "ui/error_report.h"
#include "ui/main_window.h"

namespace tess {

namespace {

using platform::ValuesField;

constexpr const char* kTitle = "Значения узора";
constexpr const char* kNothingChanged = "\nНичего не изменено.";

// The fields as the dialog labels them.
constexpr const char* kLabelM = "Масштаб по X и Y";
constexpr const char* kLabelMz = "Масштаб по Z";
constexpr const char* kLabelUp = "Сдвиг";

std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// What was typed as a message shows it: its first 20 characters, so that the message keeps
// to a few lines whatever was pasted into the field.
std::string Shown(std::string_view typed) {
  constexpr int kShown = 20;
  size_t end = 0;
  for (int characters = 0; end < typed.size() && characters < kShown; ++characters) {
    ++end;
    while (end < typed.size() && (static_cast<unsigned char>(typed[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(typed.substr(0, end)) + (end < typed.size() ? "…" : "");
}

// "Масштаб по Z должен быть числом больше 0 …, а не «-1»."
std::string Refused(const char* label, const std::string& must, std::string_view typed) {
  return std::string(label) + " должен быть " + must +
         (typed.empty() ? ", а поле пустое." : ", а не «" + Shown(typed) + "».");
}

// A number as the user types it: a plus sign in front is no fault, and a decimal comma is
// a point.
std::string AsNumber(std::string_view typed) {
  std::string s(typed.substr(!typed.empty() && typed.front() == '+' ? 1 : 0));
  for (char& c : s) {
    if (c == ',') c = '.';
  }
  return s;
}

std::optional<float> ReadScale(std::string_view typed) {
  const std::string s = AsNumber(typed);
  float v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Out of range is either too large for a float or so small that it is 0; "inf" and "nan",
  // which from_chars reads as well, go with them.
  if (ec != std::errc() || end != s.data() + s.size() || !(v > 0) || !(v <= kMaxScale)) {
    return std::nullopt;
  }
  return v;
}

std::optional<int16_t> ReadShift(std::string_view typed) {
  const std::string s = AsNumber(typed);
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < -32768 || v > 32767) {
    return std::nullopt;
  }
  return static_cast<int16_t>(v);
}

// The current pattern, or -1 when it is none of the table.
int16_t CurrentPattern(const MainWindow& w) {
  const Database& db = w.tables();
  const int16_t n = db.settings.InxFn;
  return n >= 0 && n <= db.patterns.InxFns && n < kTableSlots ? n : int16_t{-1};
}

}  // namespace

std::string ScaleText(float value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

ReadValues ReadPatternValues(const platform::PatternValuesTexts& typed, const std::string* kept) {
  ReadValues r;
  const auto refuse = [&](ValuesField field, std::string message) {
    r.check.field = field;
    r.check.message = std::move(message);
    return r;
  };
  PatternValues v;
  v.name = typed.name;
  if (const std::string fault = NameFault(v.name); !fault.empty() && !(kept && v.name == *kept)) {
    return refuse(ValuesField::Name, fault);
  }
  const std::string scaleRange = "числом больше 0 и не больше " + ScaleText(kMaxScale);
  const std::string_view M = Trimmed(typed.M), Mz = Trimmed(typed.Mz), Up = Trimmed(typed.Up);
  const std::optional<float> m = ReadScale(M);
  if (!m) return refuse(ValuesField::M, Refused(kLabelM, scaleRange, M));
  const std::optional<float> mz = ReadScale(Mz);
  if (!mz) return refuse(ValuesField::Mz, Refused(kLabelMz, scaleRange, Mz));
  const std::optional<int16_t> up = ReadShift(Up);
  if (!up) return refuse(ValuesField::Up, Refused(kLabelUp, "целым числом от -32768 до 32767", Up));
  v.M = *m;
  v.Mz = *mz;
  v.Up = *up;
  r.values = std::move(v);
  return r;
}

platform::PatternValuesRequest PatternValuesRequest(const MainWindow& w) {
  platform::PatternValuesRequest r;
  r.title = kTitle;
  const int16_t n = CurrentPattern(w);
  if (n < 0) return r;
  const PatternTable& t = w.tables().patterns;
  r.pattern = "Узор " + std::to_string(n) + " «" + t.StrNameFn[n] + "»";
  r.initial.name = t.StrNameFn[n];
  r.initial.M = ScaleText(t.M[n]);
  r.initial.Mz = ScaleText(t.Mz[n]);
  r.initial.Up = std::to_string(t.Up[n]);
  r.check = [kept = t.StrNameFn[n]](const platform::PatternValuesTexts& typed) {
    return ReadPatternValues(typed, &kept).check;
  };
  return r;
}

bool ApplyPatternValues(MainWindow& w, platform::Services& sys,
                        const platform::PatternValuesTexts& typed) {
  const int16_t n = CurrentPattern(w);
  if (n < 0) return false;
  const ReadValues read = ReadPatternValues(typed, &w.tables().patterns.StrNameFn[n]);
  if (!read.values) {
    Tell(sys, kTitle, read.check.message + kNothingChanged);
    return false;
  }
  const PatternValues& v = *read.values;
  // The name first: once it is taken nothing else can be refused.
  if (v.name != w.tables().patterns.StrNameFn[n] && !w.RenamePattern(v.name)) return false;
  // As the scale and shift commands set them: the labels show them, a change is an edit.
  w.ReplacePatternValues(n, v.M, v.Mz, v.Up);
  // The graph at once, where after a scale button it waits for the mouse over the picture.
  w.RedrawGraph(MainWindow::GraphRow::Middle);
  return true;
}

void EditPatternValues(MainWindow& w, platform::Services& sys) {
  const int16_t n = CurrentPattern(w);
  if (n < 0) {
    Tell(sys, kTitle,
         "Текущего узора нет в таблице узоров: выберите узор в списке, чтобы задать его "
         "значения.");
    return;
  }
  const std::optional<platform::PatternValuesTexts> typed =
      sys.PatternValuesDialog(PatternValuesRequest(w));
  if (!typed) return;
  // A slide may have gone on to the next pattern while the dialog was open.
  if (CurrentPattern(w) != n) {
    Tell(sys, kTitle,
         "Пока было открыто окно, текущим стал другой узор: значения узора " + std::to_string(n) +
             " не заданы." + kNothingChanged);
    return;
  }
  ApplyPatternValues(w, sys, *typed);
}

}  // namespace tess
