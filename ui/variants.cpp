/*
 * Runs the window of pattern variants: a grid of changed copies of the current pattern, from which
 * the user picks or crosses parents and hands the result back to the tables. Open takes a snapshot
 * of the main window as base_ and starts a VariantGrid; the view's events change that grid and
 * then call Refresh, which updates the texts and calls Paint. Paint works in the background on
 * snapshots made by SnapshotOf, and a cancel flag, the grid's generation and alive_ keep late
 * results out. Apply and NewPattern write the parent to the main window and take base_ anew, so
 * later pictures start from the changed tables.
 */
#include "ui/variants.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <utility>

#include "model/words.h"
#include "notation/notation.h"
#include "palette/exchange.h"
#include "store/ini.h"
#include "ui/error_report.h"
#include "ui/main_window.h"

namespace tess {

namespace {

constexpr const char* kTitle = "Варианты";
constexpr const char* kNewPatternTitle = "Новый узор из варианта";
// The cell's rough picture: every 8th point each way, a 64th of the work.
constexpr int kSketchStep = 8;
// The picture size used while the view reports a cell width or height below 1.
constexpr int kDefaultCellWidth = 320, kDefaultCellHeight = 200;

// The fixed list of what may vary. Refresh works on a copy, since whether an option is enabled
// depends on the current parent.
const std::vector<platform::VariantsOption>& Options() {
  static const std::vector<platform::VariantsOption> options{
      {"Масштаб M", kVaryM},          {"Масштаб Mz", kVaryMz},
      {"Сдвиг Up", kVaryUp},          {"Режим диапазона", kVaryRange},
      {"T2", kVaryT2},                {"Палитра", kVaryPalette},
      {"Числа формулы", kVaryNumbers}, {"Чужая формула", kVaryFormula}};
  return options;
}

// The shortest text that reads back as the same value, with a point whatever the locale.
std::string Number(float v) {
  // The shortest form of a float fits well within 32 characters, so the error code is not looked
  // at. to_chars writes no terminating zero; end.ptr marks the end.
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end.ptr);
}

// The caption under a cell. A negative palette number stands for a blend that has no place in the
// table yet, and the text says so.
std::string Describe(const Variant& v) {
  std::string t = "Узор " + std::to_string(v.pattern) + " «" + v.name + "»";
  if (v.composed()) t += ", своя формула";
  t += "\nM = " + Number(v.M) + ", Mz = " + Number(v.Mz) + ", Up = " + std::to_string(v.Up);
  t += "\nРежим диапазона " + std::to_string(v.range) + ", T2 = " + Number(v.T2);
  t += "\nПалитра «" + v.paletteName + "»" + (v.palette < 0 ? " (смесь, новая)" : "");
  return t;
}

// A name for a new pattern made of the variant's: at most the characters the table takes.
std::string NewPatternName(const Variant& v) {
  const std::string tail = " — вариант";
  std::string base = v.name;
  const auto characters = [](const std::string& s) {
    size_t n = 0;
    // Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: "Узор"
    // is 8 bytes and counts as 4.
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  while (!base.empty() && characters(base + tail) > static_cast<size_t>(kMaxNameLength)) {
    base.pop_back();
    while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80) base.pop_back();
    if (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0xC0) base.pop_back();
  }
  std::string name = base + tail;
  // If the table's rules for names still reject the result, a plain name with the pattern's number
  // takes its place.
  if (!NameFault(name).empty()) name = "Вариант узора " + std::to_string(v.pattern);
  return name;
}

}  // namespace

// alive_ carries no value. Paint hands out weak pointers to it, and a lock that fails tells a
// finished task that the controller is gone.
VariantsController::VariantsController(MainWindow& window, platform::Services& services)
    : w_(window), sys_(services), alive_(std::make_shared<int>(0)) {}

// The view comes from the services and its handlers capture this controller, so they are taken off
// here; painting is cancelled first.
VariantsController::~VariantsController() {
  CancelPainting();
  if (view_) {
    view_->onCellClicked = nullptr;
    view_->onLockChanged = nullptr;
    view_->onOptionsChanged = nullptr;
    view_->onStrengthChanged = nullptr;
    view_->onSizeChanged = nullptr;
    view_->onSeedEntered = nullptr;
    view_->onBack = view_->onForward = view_->onApply = view_->onNewPattern = nullptr;
    view_->onSavePicture = view_->onResized = view_->onClosed = nullptr;
  }
}

// The window's present pattern as a variant, or nullopt when the pattern or palette index lies
// outside the table. The indexes are tested against the last used entry and against the table's
// size before they are used below.
std::optional<Variant> VariantsController::CurrentVariant() const {
  const Snapshot s = w_.TakeSnapshot();
  if (s.InxFn < 0 || s.InxFn > s.patterns.InxFns || s.InxFn >= kTableSlots || s.InxSpectr < 0 ||
      s.InxSpectr > s.palettes.InxSpectrs || s.InxSpectr >= kTableSlots) {
    return std::nullopt;
  }
  Variant v;
  v.pattern = s.InxFn;
  v.name = s.patterns.StrNameFn[v.pattern];
  if (s.program) {
    v.text = w_.formulas().text[v.pattern];
    v.program = s.program;
    // Program and text go together: without the text the program is dropped as well, so that the
    // variant does not carry a formula it cannot write down.
    if (v.text.empty()) v.program = nullptr;
  }
  // A scale of zero, a negative one or NaN fails the comparison and becomes the smallest scale a
  // variant may have.
  v.M = s.patterns.M[v.pattern] > 0 ? s.patterns.M[v.pattern] : kMinVariantScale;
  v.Mz = s.patterns.Mz[v.pattern] > 0 ? s.patterns.Mz[v.pattern] : kMinVariantScale;
  v.Up = s.patterns.Up[v.pattern];
  v.range = s.InxRange;
  // An infinite or NaN T2 would carry over into the variants bred from this one, so it becomes 0.
  v.T2 = std::isfinite(s.T2) ? s.T2 : 0;
  std::copy_n(s.palettes.Pal[s.InxSpectr].begin(), kStoredColours, v.colours.begin());
  v.palette = s.InxSpectr;
  v.paletteName = s.palettes.StrNameSps[s.InxSpectr];
  return v;
}

// What mutations may draw on: copies of both tables, the numbers of the built-in patterns, and the
// formula texts, first the built-in ones and then those of user patterns that have a text.
MutationContext VariantsController::ContextNow() const {
  MutationContext c;
  const Database& db = w_.tables();
  c.palettes = db.palettes;
  c.patterns = db.patterns;
  // Built-in patterns end before kFirstUserPattern, even when the table goes on past it.
  const int last = std::min<int>(db.patterns.InxFns, kFirstUserPattern - 1);
  for (int n = 0; n <= last; ++n) c.builtIns.push_back(static_cast<int16_t>(n));
  for (const auto& [n, text] : notation::BuiltInFormulaTexts(w_.edition().name)) {
    c.formulaTexts.push_back(text);
  }
  for (int n = kFirstUserPattern; n <= db.patterns.InxFns && n <= kLastPattern; ++n) {
    if (!w_.formulas().text[n].empty()) c.formulaTexts.push_back(w_.formulas().text[n]);
  }
  return c;
}

// A window already showing a grid is just brought forward, with its history and parent as they
// were. Otherwise the current pattern becomes the first parent of a new grid.
void VariantsController::Open() {
  if (!view_) {
    // Fetched and wired once; later openings use the same view.
    view_ = sys_.variantsView();
    if (!view_) return;
    Wire();
  }
  if (view_->visible() && grid_) {
    view_->Show();
    return;
  }
  const std::optional<Variant> current = CurrentVariant();
  if (!current) {
    Tell(sys_, kTitle, "Текущего узора или его палитры нет в таблицах: вариантам не из чего взяться.");
    return;
  }
  base_ = w_.TakeSnapshot();
  // The choices of the last grid outlive it: reopening keeps the options, strength and size, while
  // the first opening takes the defaults and a strength of 0.3.
  const unsigned what = grid_ ? grid_->what() : kVaryDefault;
  const double strength = grid_ ? grid_->strength() : 0.3;
  const int size = grid_ ? grid_->size() : VariantGrid::kDefaultSize;
  grid_ = std::make_unique<VariantGrid>(ContextNow());
  grid_->SetSize(size);
  grid_->SetWhat(what);
  grid_->SetStrength(strength);
  // From the clock, not from the window's generator: the random slides go on as they would.
  const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The count of openings goes into the mix, so two openings at the same clock reading still get
  // different input. The upper half of the 64-bit result is the seed.
  const auto seed = static_cast<uint32_t>(MixSeed(ticks, ++opened_) >> 32);
  grid_->Start(*current, seed);
  marked_ = -1;
  // Rounded, not cut off: 0.29 * 100 comes out just below 29 in a double, and truncation would
  // show 28.
  view_->SetStrength(static_cast<int>(std::lround(strength * 100)));
  view_->Show();
  // With no pictures kept, the count differs from the grid's, which makes Refresh lay the cells
  // out anew.
  pictures_.clear();
  Status(
      "Щелчок по картинке делает её родителем, Ctrl и щелчок по двум скрещивают их; флажок под "
      "картинкой её закрепляет.");
  Refresh();
}

// The handlers test grid_ because the view is wired before the first grid exists, and Open can
// return in between when there is no current pattern.
void VariantsController::Wire() {
  view_->onCellClicked = [this](int k, bool ctrl) { ClickCell(k, ctrl); };
  view_->onLockChanged = [this](int k, bool locked) {
    if (grid_) grid_->SetLocked(k, locked);
    // The state shown is read back from the grid, so the check box follows what the grid holds and
    // not just what was clicked.
    if (grid_) view_->SetCellLocked(k, grid_->locked(k));
  };
  view_->onOptionsChanged = [this](unsigned checked) {
    // An unchanged value ends here, before anything is refreshed or repainted.
    if (!grid_ || checked == grid_->what()) return;
    grid_->SetWhat(checked);
    Refresh();
  };
  view_->onStrengthChanged = [this](int percent) {
    if (!grid_) return;
    // The view speaks in percent and the grid in fractions: 45 becomes 0.45, and 130 is held at 1.
    const double s = std::clamp(percent, 0, 100) / 100.0;
    if (s == grid_->strength()) return;
    grid_->SetStrength(s);
    Refresh();
  };
  view_->onSizeChanged = [this](int n) {
    if (!grid_ || n == grid_->size()) return;
    marked_ = -1;
    grid_->SetSize(n);
    Refresh();
  };
  view_->onSeedEntered = [this](uint32_t seed) {
    if (!grid_) return;
    grid_->SetSeed(seed);
    Refresh();
  };
  view_->onBack = [this] {
    if (grid_ && grid_->Back()) Refresh();
  };
  view_->onForward = [this] {
    if (grid_ && grid_->Forward()) Refresh();
  };
  view_->onApply = [this] { Apply(); };
  view_->onNewPattern = [this] { NewPattern(); };
  view_->onSavePicture = [this] { SavePicture(); };
  view_->onResized = [this] {
    if (!grid_) return;
    // Empty pictures fail Paint's size test, so the cells are painted again, although the variants
    // in them are the same.
    std::fill(pictures_.begin(), pictures_.end(), platform::Image{});
    Paint();
  };
  // The grid stays, so the next Open can take its settings over.
  view_->onClosed = [this] { CancelPainting(); };
}

void VariantsController::Status(const std::string& text) {
  if (view_) view_->SetStatus(text);
}

// A plain click makes cell k the parent. With Ctrl the first click marks a cell and the second
// breeds: Ctrl on 2 and then on 5 calls Breed(2, 5), while Ctrl on 2 twice lifts the mark.
void VariantsController::ClickCell(int k, bool withCtrl) {
  if (!grid_ || k < 0 || k >= grid_->cellCount()) return;
  if (withCtrl) {
    // No mark, or one beyond the grid's cells, counts as a first click.
    if (marked_ < 0 || marked_ >= grid_->cellCount()) {
      marked_ = k;
      view_->SetCellMarked(k, true);
      Status("Выберите с Ctrl вторую картинку, чтобы скрестить их.");
      return;
    }
    if (marked_ == k) {
      view_->SetCellMarked(k, false);
      marked_ = -1;
      Status("");
      return;
    }
    const int first = marked_;
    marked_ = -1;
    view_->SetCellMarked(first, false);
    CancelPainting();  // at once: the cells still painting are of the grid that goes
    grid_->Breed(first, k);
    Refresh();
    Status("Родитель — помесь двух картинок.");
    return;
  }
  if (marked_ >= 0) view_->SetCellMarked(marked_, false);
  marked_ = -1;
  CancelPainting();
  grid_->Choose(k);
  Refresh();
  Status("");
}

// Running tasks hold their own pointer to the flag, so dropping it here is harmless to them. Paint
// makes a new flag instead of clearing this one, which keeps the cancelled tasks cancelled.
void VariantsController::CancelPainting() {
  if (cancel_) cancel_->store(true);
  cancel_.reset();
}

// Brings the view in line with the grid after a change: texts, locks, options, seed and history,
// and then the pictures.
void VariantsController::Refresh() {
  if (!grid_ || !view_) return;
  // A mark for breeding was of the cell at its place in the grid that goes.
  marked_ = -1;
  const int n = grid_->cellCount();
  // A new number of cells drops the kept pictures and lays the grid out again. With the same
  // number they stay, and Paint decides cell by cell.
  if (static_cast<int>(pictures_.size()) != n) {
    pictures_.assign(static_cast<size_t>(n), platform::Image{});
    view_->SetGrid(grid_->size(), grid_->centre());
  }
  for (int k = 0; k < n; ++k) {
    view_->SetCellText(k, Describe(grid_->cell(k)));
    view_->SetCellLocked(k, grid_->locked(k));
    view_->SetCellMarked(k, k == marked_);
  }
  std::vector<platform::VariantsOption> options = Options();
  const Variant& parent = grid_->parent();
  for (platform::VariantsOption& o : options) {
    if (o.flag == kVaryNumbers) o.enabled = parent.composed();
    // InxSpectrs is the index of the last palette, so 1 means two palettes, the fewest between
    // which a choice exists.
    if (o.flag == kVaryPalette) o.enabled = grid_->context().palettes.InxSpectrs >= 1;
  }
  view_->SetOptions(options, grid_->what());
  view_->SetSeed(grid_->seed());
  view_->SetHistory(grid_->canGoBack(), grid_->canGoForward(),
                    std::to_string(grid_->historyPlace()) + " из " +
                        std::to_string(grid_->historyLength()));
  Paint();
}

// Puts the variant into a copy of base_ at its own pattern number; the window's tables are not
// touched. The result holds what a background task needs, whatever the user edits meanwhile.
Snapshot VariantsController::SnapshotOf(const Variant& v) const {
  Snapshot s = base_;
  const int16_t n = std::clamp<int16_t>(v.pattern, 0, kLastPattern);
  s.InxFn = n;
  s.patterns.StrNameFn[n] = v.name;
  s.patterns.M[n] = v.M;
  s.patterns.Mz[n] = v.Mz;
  s.patterns.Up[n] = v.Up;
  // Pattern n has to count as present in the copy, even if base_ ends before it.
  s.patterns.InxFns = std::max(s.patterns.InxFns, n);
  // A blend the table does not hold is painted from a slot of the copy's own.
  const bool inTable = v.palette >= 0 && v.palette <= s.palettes.InxSpectrs &&
                       std::equal(v.colours.begin(), v.colours.end(), s.palettes.Pal[v.palette].begin());
  // The number alone is not enough: the palette in the table may have other colours than the
  // variant. In that case the copy's last slot is overwritten with the variant's colours.
  const int16_t p = inTable ? v.palette : static_cast<int16_t>(kTableSlots - 1);
  if (!inTable) {
    std::copy(v.colours.begin(), v.colours.end(), s.palettes.Pal[p].begin());
    // The variant brings kStoredColours colours; the last entry is set here so that nothing of the
    // slot's former palette remains in it.
    s.palettes.Pal[p][kPaletteSlots - 1] = RGB(0, 0, 0);
    s.palettes.StrNameSps[p] = v.paletteName;
    s.palettes.InxSpectrs = std::max(s.palettes.InxSpectrs, p);
  }
  s.InxSpectr = p;
  s.patterns.Spectr[n] = p;
  s.InxRange = v.range;
  s.T2 = v.T2;
  // Set to null for a variant without its own formula, since base_ may carry the program of the
  // pattern it was taken from.
  s.program = v.composed() ? v.program : nullptr;
  return s;
}

// Queues the cells that need painting, first as sketches and then whole. The earlier run is
// cancelled first, and this one gets its own flag.
void VariantsController::Paint() {
  if (!grid_ || !view_) return;
  CancelPainting();
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  cancel_ = cancel;
  int width = view_->cellWidth(), height = view_->cellHeight();
  if (width < 1 || height < 1) {
    width = kDefaultCellWidth;
    height = kDefaultCellHeight;
  }
  const uint64_t generation = grid_->generation();
  // The parent first, then the others in order; every rough picture before the first
  // whole one, so that the grid fills at once and then sharpens.
  std::vector<int> order{grid_->centre()};
  for (int k = 0; k < grid_->cellCount(); ++k) {
    if (k != grid_->centre()) order.push_back(k);
  }
  struct Cell {
    Snapshot snapshot;
    platform::Image picture;
    bool painted = false;
  };
  std::vector<std::pair<int, std::shared_ptr<Cell>>> cells;
  for (int k : order) {
    const bool have = pictures_[static_cast<size_t>(k)].width == width &&
                      pictures_[static_cast<size_t>(k)].height == height;
    // A picture is kept if its size fits and the grid does not call the cell fresh. A new parent
    // at the same cell size thus repaints the fresh cells and those without a whole picture yet.
    if (have && !grid_->fresh()[static_cast<size_t>(k)]) continue;
    pictures_[static_cast<size_t>(k)] = platform::Image{};
    view_->ClearCell(k);
    // Shared by the cell's two tasks and their completions, so it lives until the last of them is
    // done, even if the grid has gone.
    auto cell = std::make_shared<Cell>();
    cell->snapshot = SnapshotOf(grid_->cell(k));
    cells.emplace_back(k, cell);
  }
  std::weak_ptr<int> alive = alive_;
  const auto current = [this, alive, cancel, generation] {
    // alive has to be tested first: the other tests read members of the controller, which may be
    // gone by then. The generation catches a grid that has changed without a cancel.
    return alive.lock() && !*cancel && grid_ && grid_->generation() == generation;
  };
  for (const auto& [k, cell] : cells) {
    auto rough = std::make_shared<platform::Image>();
    auto made = std::make_shared<bool>(false);
    sys_.PaintInBackground(
        [cell = cell, rough, made, cancel, width, height] {
          // Tasks still waiting when the run is cancelled end here without painting.
          if (*cancel) return;
          *made = PaintSketch(cell->snapshot, width, height, kSketchStep, *cancel, *rough);
        },
        [this, current, k = k, cell = cell, rough, made] {
          // A whole picture there already is not covered by its sketch.
          if (!current() || !*made || cell->painted) return;
          view_->SetCellPicture(k, *rough, false);
        });
  }
  for (const auto& [k, cell] : cells) {
    auto made = std::make_shared<bool>(false);
    sys_.PaintInBackground(
        [cell = cell, made, cancel, width, height] {
          if (*cancel) return;
          *made = PaintCoarseToFine(cell->snapshot, width, height, *cancel, nullptr, cell->picture);
        },
        [this, current, k = k, cell = cell, made] {
          if (!current() || !*made) return;
          // Tells a sketch that finishes late that the whole picture is already shown.
          cell->painted = true;
          pictures_[static_cast<size_t>(k)] = cell->picture;
          view_->SetCellPicture(k, cell->picture, true);
        });
  }
}

// The palette number for a variant: its own number if the colours there still match, else a
// palette with the same colours, else a new entry. A negative result means the table is full and
// the user has been told, so callers just return.
int16_t VariantsController::PaletteFor(const Variant& v, const std::string& title) {
  const PaletteTable& t = w_.tables().palettes;
  if (v.palette >= 0 && v.palette <= t.InxSpectrs &&
      std::equal(v.colours.begin(), v.colours.end(), t.Pal[v.palette].begin())) {
    return v.palette;
  }
  const int found = FindPalette(t, v.colours);
  if (found >= 0) return static_cast<int16_t>(found);
  const int16_t added = w_.AddPalette(UsablePaletteName(v.paletteName, "Смесь палитр"), v.colours);
  if (added < 0) {
    Tell(sys_, title,
         "Палитры варианта в таблице нет, а места для новой не осталось: в таблице уже " +
             CountOf(kTableSlots, "палитра", "палитры", "палитр") + ". Ничего не изменено.");
  }
  return added;
}

// Writes the parent's values to the pattern it came from. The steps that can fail, the pattern's
// number and the palette, come before the pattern itself is touched.
void VariantsController::Apply() {
  if (!grid_) return;
  const Variant v = grid_->parent();
  const Database& db = w_.tables();
  const int16_t n = v.pattern;
  if (n < 0 || n > db.patterns.InxFns) {
    Tell(sys_, kTitle, "Узора номер " + std::to_string(n) + " в таблице больше нет. Ничего не изменено.");
    return;
  }
  // Kept to notice whether PaletteFor adds an entry, which counts as a change even if the
  // pattern's values are equal.
  const int palettesBefore = db.palettes.InxSpectrs;
  const int16_t palette = PaletteFor(v, kTitle);
  if (palette < 0) return;
  w_.SelectPattern(n);
  const PatternTable& t = db.patterns;
  const bool formulaChanged = v.composed() && w_.formulas().text[n] != v.text;
  // Has to be worked out before the writes below: t refers to the live table, and afterwards its
  // values would equal the variant's.
  const bool changed = db.palettes.InxSpectrs != palettesBefore || t.M[n] != v.M ||
                       t.Mz[n] != v.Mz || t.Up[n] != v.Up || t.Spectr[n] != palette ||
                       formulaChanged;
  if (formulaChanged) w_.SetPatternFormula(n, v.text, v.program);
  w_.ReplacePatternValues(n, v.M, v.Mz, v.Up);
  w_.SelectPalette(palette);
  w_.ChooseRange(v.range);
  if (changed) w_.MarkPatternEdited(n);
  w_.ShowCurrentNames();
  w_.RedrawGraph(MainWindow::GraphRow::Middle);
  // After the graph, whose sweep runs the formula on the same working variables.
  w_.SetStartT2(v.T2);
  // Mutations from now on may take the palette added.
  base_ = w_.TakeSnapshot();
  Status(changed ? "Значения варианта отданы узору " + std::to_string(n) + " «" + t.StrNameFn[n] +
                       "»."
                 : "У узора " + std::to_string(n) + " уже эти значения.");
}

// Adds the parent as a new composed pattern. The free slot, the user's consent and the formula's
// text are settled before PaletteFor, so a refusal at one of them leaves no new palette behind.
void VariantsController::NewPattern() {
  if (!grid_) return;
  const Variant v = grid_->parent();
  Composer& composer = w_.composer();
  const int16_t slot = composer.NextSlot();
  if (slot < 0) {
    Tell(sys_, kNewPatternTitle,
         "Все места для сочинённых узоров, с 101 по 150, заняты: новый узор добавить некуда.\n"
         "Отдайте вариант одному из них: выберите его в списке узоров и нажмите «Применить».");
    Status("Места для нового узора нет.");
    return;
  }
  if (!composer.AskToFillTheTable(kNewPatternTitle)) return;
  // A built-in formula goes in as its text in the notation, which paints the same.
  std::string text = v.text;
  if (text.empty()) {
    // A user pattern without a text of its own takes the text of the default formula; a built-in
    // one takes the text listed under its number.
    const int number = v.pattern < kFirstUserPattern ? v.pattern : notation::kDefaultFormulaNumber;
    for (const auto& [k, written] : notation::BuiltInFormulaTexts(w_.edition().name)) {
      if (k == number) text = written;
    }
  }
  if (text.empty()) {
    Tell(sys_, kNewPatternTitle, "Формулы этого узора нет в записи формул. Узор не добавлен.");
    return;
  }
  const int16_t palette = PaletteFor(v, kNewPatternTitle);
  if (palette < 0) return;
  platform::ComposeResult r;
  r.text = text;
  r.name = NewPatternName(v);
  r.params.palette = palette;
  r.params.M = v.M;
  r.params.Mz = v.Mz;
  r.params.Up = v.Up;
  if (!composer.Apply(r, -1)) return;
  // The range mode and T2 are not among the parameters handed to the composer, so they are set on
  // the window afterwards.
  w_.ChooseRange(v.range);
  w_.ShowCurrentNames();
  w_.RedrawGraph(MainWindow::GraphRow::Middle);
  w_.SetStartT2(v.T2);
  base_ = w_.TakeSnapshot();
  // The grid goes on from the new pattern, so that "Применить" changes it and not the
  // pattern it came from.
  if (const std::optional<Variant> added = CurrentVariant()) {
    CancelPainting();
    grid_->TakeParent(*added);
    Refresh();
  }
  Status("Добавлен узор " + std::to_string(slot) + " «" + r.name + "».");
}

void VariantsController::SavePicture() {
  if (!grid_) return;
  const Variant& v = grid_->parent();
  // One branch is a temporary, so the conditional yields a copy of the centre picture, which the
  // reference keeps alive to the end of the function. The picture is empty while the parent's
  // whole picture is not ready, since sketches are not stored in pictures_.
  const platform::Image& shown = pictures_.empty()
                                     ? platform::Image{}
                                     : pictures_[static_cast<size_t>(grid_->centre())];
  w_.workshop().SavePictureOf(SnapshotOf(v), v.name, shown);
}

}  // namespace tess
