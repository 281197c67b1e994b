/*
 * Carries a composed pattern from the window to the editor and back. Run picks the pattern to edit
 * or a new number, Request packs its texts, values and callbacks for the dialog, and Apply checks
 * the whole answer before it writes anything. Checking, preview and keeping pass the text through
 * the same Normalized, so all three judge the same formula. Previews work on a snapshot taken in
 * Request, while the kept result goes into the window through its own methods.
 */
#include "ui/composer.h"

#include <algorithm>

#include "data/defaults.h"
#include "notation/notation.h"
#include "render/frame.h"
#include "store/formulas_file.h"
#include "store/ini.h"
#include "ui/error_report.h"
#include "ui/main_window.h"
#include "ui/snapshot.h"

namespace tess {

namespace {

constexpr const char* kTitle = "Сочинить узор";

// What a preview paints with: taken on the user-interface thread when the editor opens, so
// that the worker never reads the window's tables. Each preview puts the edited pattern's
// values and formula into a copy of it.
struct PreviewScene : Snapshot {};

// Compiles the text anew for each preview. A text that does not compile, or an area without width
// or height, gives false before `out` is touched. The scene is shared between previews and stays
// const, so the edited values go into the copy `s`.
bool Paint(const PreviewScene& scene, const std::string& text, const platform::ComposeParams& p,
           int width, int height, const std::atomic<bool>& cancelled, platform::Image& out,
           const std::function<void(const platform::Image&)>& sketch) {
  const notation::CompileResult compiled = notation::Compile(text);
  if (!compiled.program || width <= 0 || height <= 0) return false;
  Snapshot s = scene;
  s.patterns.M[s.InxFn] = p.M;
  s.patterns.Mz[s.InxFn] = p.Mz;
  s.patterns.Up[s.InxFn] = p.Up;
  // std::clamp needs its lower bound not above the upper one, hence the inner max for an empty
  // palette table. With a last palette index of 7, a palette of 9 becomes 7.
  s.InxSpectr = static_cast<int16_t>(
      std::clamp<int>(p.palette, 0, std::max<int>(scene.palettes.InxSpectrs, 0)));
  s.program = compiled.program;
  return PaintCoarseToFine(s, width, height, cancelled, sketch, out);
}

// Line ends as the formulas file keeps them, and no blank end: a formula ends with its
// last step.
std::string Normalized(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t k = 0; k < text.size(); ++k) {
    // A CR becomes one LF and swallows an LF right after it: "a\r\nb" and "a\rb" both give "a\nb",
    // while two CRs in a row stay two line ends.
    if (text[k] == '\r') {
      out += '\n';
      if (k + 1 < text.size() && text[k + 1] == '\n') ++k;
    } else {
      out += text[k];
    }
  }
  // No CR can be left here, so these three characters cover the blank end. Blanks at the start or
  // inside stay, and a text of nothing but blanks comes out empty.
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t')) {
    out.pop_back();
  }
  return out;
}

}  // namespace

Composer::Composer(MainWindow& window, platform::Services& services) : w_(window), sys_(services) {}

void Composer::LoadFormulas() {
  UserFormulas f;
  const FormulasRead read = ReadFormulasBeside(w_.settingsPath(), f);
  // The formulas that could be read go in before the message, so they are already in place while
  // the box waits for the user.
  w_.TakeFormulas(std::move(f), read.unreadable);
  if (!read.message.empty()) Tell(read.message);
}

int16_t Composer::NextSlot() const {
  // InxFns is the last number in use, not a count. A table ending at 60 gives 101, one ending at
  // 107 gives 108, and one ending at 150 is full and gives -1.
  const int next = std::max<int>(w_.tables().patterns.InxFns + 1, kFirstUserPattern);
  return next <= kLastPattern ? static_cast<int16_t>(next) : int16_t{-1};
}

void Composer::Tell(const std::string& text) {
  tess::Tell(sys_, w_.edition().name, text);
}

const std::vector<std::pair<int, std::string>>& Composer::Templates() {
  // Fetched on first use and kept. The returned reference points into this object, so it must not
  // outlive the composer.
  if (templates_.empty()) templates_ = notation::BuiltInFormulaTexts(w_.edition().name);
  return templates_;
}

std::string Composer::TemplateText(int number) {
  for (const auto& [n, text] : Templates()) {
    if (n == number) return text;
  }
  return {};
}

bool Composer::AskToFillTheTable(const std::string& title) {
  const PatternTable& t = w_.tables().patterns;
  // A table that already reaches 100 leaves no gap before 101, so there is nothing to ask.
  if (t.InxFns >= kFirstUserPattern - 1) return true;
  platform::MessageBoxRequest ask;
  ask.text =
      "Сочинённые узоры получают номера с 101 по 150, а в таблице узоров сейчас только "
      "номера 0–" +
      std::to_string(t.InxFns) + ".\nНомера с " + std::to_string(t.InxFns + 1) +
      " по 100 займут узоры программы с их встроенными формулами.\n\nПродолжить?";
  ask.title = title;
  ask.icon = platform::Icon::Question;
  ask.buttons = platform::Buttons::YesNo;
  ask.defaultButton = platform::Answer::Yes;
  return sys_.MessageBox(ask) == platform::Answer::Yes;
}

void Composer::Run() {
  const PatternTable& t = w_.tables().patterns;
  const int16_t current = w_.tables().settings.InxFn;
  // Only a number from 101 up to the table's end is edited in place; with pattern 54 current,
  // `edited` is -1 and a new pattern is made.
  const int16_t edited = current >= kFirstUserPattern && current <= t.InxFns ? current : -1;
  if (edited < 0) {
    // Asked before the dialog opens, so that nobody writes a formula that has no place to go.
    // Editing an existing pattern needs no free number and skips both questions.
    if (NextSlot() < 0) {
      Tell(
          "Все места для сочинённых узоров, с 101 по 150, заняты.\n"
          "Измените один из них: выберите его в списке узоров и снова выберите «Сочинить "
          "узор…».");
      return;
    }
    if (!AskToFillTheTable(kTitle)) return;
  }
  // No answer means the tables stay as they were: even the gap up to 100 is filled only in Apply,
  // after the answer has been accepted.
  const std::optional<platform::ComposeResult> answer = sys_.ComposeDialog(Request(edited));
  if (answer) Apply(*answer, edited);
}

platform::ComposeRequest Composer::Request(int16_t edited) {
  const Database& db = w_.tables();
  const PatternTable& t = db.patterns;
  const int16_t slot = edited >= 0 ? edited : NextSlot();
  // Keeps the index usable for the tables below, even where the table is empty and InxFns is
  // negative.
  const int16_t current = std::clamp<int16_t>(db.settings.InxFn, 0, std::max<int16_t>(t.InxFns, 0));
  // A pattern being edited shows itself; a new one starts from the pattern on view.
  const int16_t from = edited >= 0 ? edited : current;

  platform::ComposeRequest r;
  r.editing = edited >= 0;
  r.title = std::string(kTitle) + (r.editing ? " — узор " : " — новый узор ") +
            std::to_string(std::max<int>(slot, 0));
  if (r.editing) {
    const std::string& own = w_.formulas().text[edited];
    // A composed pattern without a text of its own opens with the default formula, so the editor
    // does not start blank.
    r.text = own.empty() ? TemplateText(notation::kDefaultFormulaNumber) : own;
    r.name = t.StrNameFn[edited];
  } else {
    // A program pattern offers its own built-in formula as the start. A composed one has no
    // template under its number, so a new pattern begun from it gets the default text.
    r.text = TemplateText(current < kFirstUserPattern ? current : notation::kDefaultFormulaNumber);
    r.name = "Узор " + std::to_string(slot);
  }
  r.params.palette = t.Spectr[from];
  r.params.M = t.M[from];
  r.params.Mz = t.Mz[from];
  r.params.Up = t.Up[from];
  for (int n = 0; n <= db.palettes.InxSpectrs; ++n) r.palettes.push_back(db.palettes.StrNameSps[n]);
  r.templates = Templates();
  r.templateNumber = from < kFirstUserPattern ? from : 54;  // 54 is the default formula

  // Checked and painted as it would be kept: a line end after the last step is no part of
  // the formula, and must not make the longest one too long.
  r.check = [](const std::string& text) {
    const notation::CompileResult c = notation::Compile(Normalized(text));
    platform::CompileCheck check;
    check.ok = c.program != nullptr;
    if (!check.ok) {
      check.line = c.error.line;
      check.column = c.error.column;
      check.message = c.error.Text();
    }
    return check;
  };
  r.nameFault = [](const std::string& name) { return NameFault(name); };
  // The preview callback holds a share of the scene, so the snapshot lives as long as any copy of
  // the callback. Changes made in the window after this point do not reach the previews.
  auto scene = std::make_shared<PreviewScene>();
  static_cast<Snapshot&>(*scene) = w_.TakeSnapshot();
  // On a full table the slot is -1, which would index before the arrays in Paint; the last
  // pattern's place stands in for it.
  scene->InxFn = slot >= kFirstUserPattern ? slot : kLastPattern;
  scene->program = nullptr;  // each preview paints the text being edited
  r.preview = [scene](const std::string& text, const platform::ComposeParams& p, int width,
                      int height, const std::atomic<bool>& cancelled, platform::Image& out,
                      const std::function<void(const platform::Image&)>& sketch) {
    return Paint(*scene, Normalized(text), p, width, height, cancelled, out, sketch);
  };
  return r;
}

void Composer::FillUpTo100() {
  const PatternTable& t = w_.tables().patterns;
  Database own;
  const bool read = !ReadINIText(DefaultSettingsFile(w_.edition().name), own, "");
  const int palettes = std::max<int>(w_.tables().palettes.InxSpectrs, 0) + 1;
  // Runs only over the missing numbers and does nothing when the table already reaches 100.
  // Existing rows are left alone.
  for (int n = t.InxFns + 1; n < kFirstUserPattern; ++n) {
    MainWindow::PatternRow row;
    if (read && n <= own.patterns.InxFns) {
      row.name = own.patterns.StrNameFn[n];
      // The default settings may name a palette that the current table lacks, so the number wraps
      // round: with 8 palettes, 11 becomes 3. The divisor is at least 1 even without palettes.
      row.palette = static_cast<int16_t>(own.patterns.Spectr[n] % palettes);
      row.M = own.patterns.M[n];
      row.Mz = own.patterns.Mz[n];
      row.Up = own.patterns.Up[n];
    } else {
      // Where the defaults cannot be read or end too early, a plain row still takes the number, so
      // that no hole is left below 101.
      row.name = "Узор " + std::to_string(n);
      row.palette = 0;
      row.M = 2;
      row.Mz = 1;
      row.Up = 0;
    }
    w_.PutPattern(static_cast<int16_t>(n), row);
  }
}

bool Composer::Apply(const platform::ComposeResult& result, int16_t edited) {
  const std::string text = Normalized(result.text);
  if (const std::string fault = NameFault(result.name); !fault.empty()) {
    Tell("Имя \"" + result.name + "\" не принято.\n" + fault + "\nУзор не сохранён.");
    return false;
  }
  const notation::CompileResult compiled = notation::Compile(text);
  if (!compiled.program) {
    Tell("Формула не принята: " + compiled.error.Text() + ".\nУзор не сохранён.");
    return false;
  }
  // An edit may also be kept as a new pattern. Editing 105 in a table that ends at 107 then writes
  // 108 and leaves 105 as it was.
  const bool asNew = edited < 0 || result.asNew;
  const int16_t slot = asNew ? NextSlot() : edited;
  if (slot < 0) {
    Tell("Все места для сочинённых узоров, с 101 по 150, заняты.\nУзор не сохранён.");
    return false;
  }
  // Comes after the last refusal, since it already changes the table. The slot found above stays
  // right: filling stops at 100, and a shorter table had given 101 anyway.
  if (asNew) FillUpTo100();
  MainWindow::PatternRow row;
  row.name = result.name;
  row.palette = static_cast<int16_t>(
      std::clamp<int>(result.params.palette, 0, std::max<int>(w_.tables().palettes.InxSpectrs, 0)));
  row.M = result.params.M;
  row.Mz = result.params.Mz;
  row.Up = result.params.Up;
  w_.PutPattern(slot, row);
  // The row and its formula are both in place before the list selects the pattern below, so the
  // selection finds it complete.
  w_.SetPatternFormula(slot, text, compiled.program);
  // An edit of the tables, which a slide of this very pattern leaves marked, as it does
  // for an edited colour.
  w_.MarkPatternEdited(slot);

  // Selected through the list, as a user's choice would be: the pattern becomes current and
  // brings its palette and scales along.
  w_.FillPatternList(slot);
  return true;
}

}  // namespace tess
