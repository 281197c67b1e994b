#include "ui/show_controller.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <utility>

#include "image/export.h"
#include "image/recipe.h"
#include "platform/awake.h"
#include "render/frame.h"
#include "render/scheduler.h"
#include "show/keys.h"
#include "show/sequence.h"
#include "show/settings.h"
#include "store/location.h"
#include "ui/error_report.h"
#include "ui/main_window.h"
#include "ui/show_setup.h"
#include "ui/workshop.h"

namespace tess {

// One painting in the background: the pictures it paints, what they are painted from, and
// its cancel flag. Shared with the job, so that it outlives a show left while it paints.
struct ShowController::Work {
  struct Job {
    show::ShowStep step;
    size_t surface = 0;  // its place in surfaces_
    show::ShowPicture picture;
    std::shared_ptr<const notation::Program> program;
    int width = 0, height = 0;
    show::SlotPicture out;  // empty where the surface could take no picture
  };
  std::shared_ptr<const Snapshot> snapshot;
  uint64_t id = 0;  // the order painted, with its step
  show::ShowStep step;
  std::vector<Job> jobs;
  std::atomic<bool> cancel{false};
  bool done = false;
};

namespace {

// How long F1 shows the keys, in seconds.
constexpr double kHelpShown = 10;

// A surface whose monitor has gone has no size, and no monitor is beyond the painter.
bool Paintable(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxPicturePixels && height <= kMaxPicturePixels;
}

bool Fits(const show::SlotPicture& p, const platform::ShowSurface& s) {
  return p.width == s.width() && p.height == s.height();
}

// What the show's picture of `p` is painted from, at a surface's size.
show::SlotPictureRequest RequestOf(const Snapshot& snapshot, const show::ShowPicture& p,
                                   const notation::Program* program, int width, int height) {
  show::SlotPictureRequest q;
  q.library = snapshot.library;
  q.patterns = &snapshot.patterns;
  q.palettes = &snapshot.palettes;
  q.InxFn = p.InxFn;
  q.InxSpectr = p.InxSpectr;
  q.InxRange = snapshot.InxRange;
  q.T2 = snapshot.T2;
  if (program) q.userFormula = program->Ref();
  q.width = width;
  q.height = height;
  return q;
}

// A screen pixel as a colour of the tables.
Colour ColourOf(uint32_t pixel) {
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// A file in `folder` named after `stem` that is not there yet: "stem.png", else
// "stem (2).png" and on.
std::string FreeName(const std::string& folder, const std::string& stem) {
  for (int n = 1;; ++n) {
    const std::string path =
        folder + "/" + stem + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".png";
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return path;
  }
}

}  // namespace

ShowController::ShowController(MainWindow& window, platform::Services& services,
                               const show::Clock* clock)
    : window_(window), sys_(services), clock_(clock ? clock : &steady_),
      // The frames go before the next picture, which is painted meanwhile.
      framePool_(ThreadCount(), &Scheduler::Shared(), Priority::Interactive),
      alive_(std::make_shared<int>(0)) {}

ShowController::~ShowController() {
  if (running()) Leave();
}

bool ShowController::Enter() {
  if (running()) return true;
  platform::ShowSurfaces* screens = sys_.showSurfaces();
  if (!screens) return false;
  const std::vector<platform::Monitor> monitors = screens->Monitors();
  if (monitors.empty()) return false;

  settingsPath_ = show::ShowSettingsPath(window_.settingsPath());
  const show::ShowSettings settings =
      unwritten_ ? *unwritten_ : show::ReadShowSettings(settingsPath_).settings;
  std::vector<int> chosen;
  allMonitors_ = !(settings.monitors == show::MonitorChoice::One &&
                   settings.monitor < static_cast<int>(monitors.size()));
  if (allMonitors_) {
    for (const platform::Monitor& m : monitors) chosen.push_back(m.index);
  } else {
    chosen.push_back(settings.monitor);
  }
  surfaces_.clear();
  Adopt(screens->Open(chosen));
  if (surfaces_.empty()) return false;

  // The tables as they are now: the show paints from its own copy and never writes back.
  snapshot_ = std::make_shared<const Snapshot>(window_.TakeSnapshot());
  const Stage& stage = window_.showStage();
  show::ShowStart start;
  start.order = stage.lastSlide == Stage::SlideKind::Palettes ? show::ShowOrder::Palettes
                                                                : show::ShowOrder::Patterns;
  start.InxFn = snapshot_->InxFn;
  start.InxSpectr = snapshot_->InxSpectr;
  start.InxFnsRnd = stage.InxFnsRnd;
  start.InxSpsRnd = stage.InxSpsRnd;
  start.paletteStepBack = stage.sw.paletteStepBack && stage.db.edits.edited();
  picturesOfTheirOwn_ = settings.pictures == show::PictureChoice::Different;
  player_ = std::make_unique<show::ShowPlayer>(
      *clock_, settings,
      show::ShowSequence(snapshot_->patterns, snapshot_->palettes, start,
                         static_cast<uint64_t>(clock_->now()),
                         picturesOfTheirOwn_ ? OpenCount() : 1));
  started_ = false;

  screens->onFrame = [this](int64_t) { Frame(); };
  screens->onMonitorsChanged = [this] { MonitorsChanged(); };
  if (platform::AwakeKeeper* awake = sys_.awakeKeeper()) awake->Hold("Показ узоров");
  // The first picture is painted before anything is shown; its hold starts once it is.
  Order(0, player_->shown());
  return true;
}

void ShowController::Leave() {
  if (!running()) return;
  for (std::shared_ptr<Work>* w : {&work_, &refresh_}) {
    if (*w) (*w)->cancel = true;
    w->reset();
  }
  if (platform::ShowSurfaces* screens = sys_.showSurfaces()) {
    screens->onFrame = nullptr;
    screens->onMonitorsChanged = nullptr;
  }
  surfaces_.clear();
  if (platform::AwakeKeeper* awake = sys_.awakeKeeper()) awake->Release();
  if (player_->settingsChanged()) {
    const bool written = show::WriteShowSettings(settingsPath_, player_->settings()) == 0;
    unwritten_ = written ? std::nullopt : std::optional(player_->settings());
  }
  // The player goes after the surfaces: a key of a closing surface finds the show left.
  std::unique_ptr<show::ShowPlayer> player = std::move(player_);
  pictures_.clear();
  frames_.clear();
  snapshot_.reset();
}

int ShowController::FreePlace() const {
  int place = 0;
  const auto taken = [&](int p) {
    return std::any_of(surfaces_.begin(), surfaces_.end(),
                       [&](const Screen& o) { return o.surface->open() && o.place == p; });
  };
  while (taken(place)) ++place;
  return place;
}

// The places of the monitors shown on stay 0, 1, ... as monitors come and go: a new surface
// takes the first place no open one holds, and a monitor unplugged leaves its place to the
// one in the last place.
void ShowController::Adopt(std::vector<std::unique_ptr<platform::ShowSurface>> surfaces) {
  for (auto& s : surfaces) {
    const int place = FreePlace();
    const size_t index = surfaces_.size();  // closed surfaces keep their index
    s->onKey = [this, index](int code, int) { Key(code, index); };
    s->onCloseRequest = [this] { Leave(); };
    // The frame of the old size is stretched over the window until the pictures are
    // painted again for the new one.
    s->onResize = [this](int, int) {
      if (refresh_) refresh_->cancel = true;
      refresh_.reset();
      Refresh();
    };
    surfaces_.push_back(Screen{std::move(s), place});
  }
}

int ShowController::OpenCount() const {
  return static_cast<int>(std::count_if(surfaces_.begin(), surfaces_.end(),
                                        [](const Screen& s) { return s.surface->open(); }));
}

void ShowController::MonitorsChanged() {
  if (!running()) return;
  // A monitor unplugged has closed its surface already; with none left the show is over,
  // whatever monitor may come later.
  if (OpenCount() == 0) {
    Leave();
    return;
  }
  const int open = OpenCount();
  for (Screen& s : surfaces_) {
    if (s.surface->open() && s.place >= open) s.place = FreePlace();
  }
  // Shown on all monitors, a monitor plugged in gets a window of its own, and the step on
  // the screen painted for it; shown on one, the show stays on that one alone.
  platform::ShowSurfaces* screens = sys_.showSurfaces();
  if (allMonitors_ && screens) {
    std::vector<int> added;
    for (const platform::Monitor& m : screens->Monitors()) {
      const bool covered = std::any_of(surfaces_.begin(), surfaces_.end(), [&](const Screen& s) {
        return s.surface->open() && s.surface->monitor().name == m.name;
      });
      if (!covered) added.push_back(m.index);
    }
    if (!added.empty()) Adopt(screens->Open(added));
  }
  if (picturesOfTheirOwn_) player_->SetPicturesPerStep(OpenCount());
  Refresh();
}

void ShowController::Configure() {
  if (running()) return;
  const std::string path = show::ShowSettingsPath(window_.settingsPath());
  show::ShowSettingsRead read;
  if (unwritten_) {
    read.settings = *unwritten_;
  } else {
    read = show::ReadShowSettings(path);
  }
  // A file read only in part, or not at all, is written whole again on OK.
  const bool damaged = read.unreadable || !read.problems.empty();
  std::vector<platform::Monitor> monitors;
  if (platform::ShowSurfaces* screens = sys_.showSurfaces()) monitors = screens->Monitors();
  const ShowSetup setup(read.settings, monitors);
  const std::optional<platform::ShowSetupValues> answer = sys_.ShowSetupDialog(setup.Request());
  if (!answer) return;
  const std::optional<show::ShowSettings> settings = setup.SettingsOf(*answer);
  if (!settings) {
    Tell(sys_, kShowSetupTitle, setup.Check(*answer).message + "\nНичего не изменено.");
    return;
  }
  if (*settings == read.settings && !damaged && !unwritten_) return;
  std::string reason;
  if (const int e = show::WriteShowSettings(path, *settings, &reason)) {
    unwritten_ = *settings;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    ShowError(sys_,
              FailureOf(Problem{Problem::Kind::WriteFailed, e,
                                "Файл настроек показа " + path + " не записан: " + reason +
                                    ". До выхода из программы показ идёт с новыми настройками."}),
              "WriteShowSettings: " + name);
    return;
  }
  unwritten_.reset();
}

std::shared_ptr<ShowController::Work> ShowController::NewWork() const {
  auto work = std::make_shared<Work>();
  work->snapshot = snapshot_;
  return work;
}

void ShowController::AddJob(Work& work, const show::ShowStep& step, size_t surface,
                            const show::SlotPicture* before) const {
  const Screen& s = surfaces_[surface];
  Work::Job job;
  job.step = step;
  job.surface = surface;
  // One picture for all, or each monitor its own; painted again, the same picture (a
  // monitor that moved to another place keeps its pictures until the next step).
  job.picture = before && !before->slots.empty()
                    ? show::ShowPicture{before->InxFn, before->InxSpectr}
                    : show::PictureFor(step, s.place);
  job.program = window_.UserProgram(job.picture.InxFn);
  job.width = s.surface->width();
  job.height = s.surface->height();
  work.jobs.push_back(std::move(job));
}

void ShowController::Paint(const std::shared_ptr<Work>& work, void (ShowController::*done)(Work&)) {
  std::weak_ptr<int> alive = alive_;
  sys_.PaintInBackground(
      [work] {
        WorkerPool pool(ThreadCount(), &Scheduler::Shared());
        for (Work::Job& job : work->jobs) {
          // A surface that can take no picture holds up no other.
          if (!Paintable(job.width, job.height)) continue;
          show::SlotPictureRequest q = RequestOf(*work->snapshot, job.picture, job.program.get(),
                                                 job.width, job.height);
          q.cancel = &work->cancel;
          if (!show::PaintSlotPicture(q, pool, job.out)) return;
        }
        work->done = true;
      },
      [this, alive, work, done] {
        if (!alive.lock() || work->cancel || !work->done) return;
        (this->*done)(*work);
      });
}

void ShowController::Order(uint64_t id, const show::ShowStep& step) {
  if (work_) work_->cancel = true;
  work_ = NewWork();
  work_->id = id;
  work_->step = step;
  for (size_t i = 0; i < surfaces_.size(); ++i) AddJob(*work_, step, i);
  Paint(work_, &ShowController::Ordered);
}

void ShowController::Ordered(Work& work) {
  if (work_.get() != &work) return;
  const std::shared_ptr<Work> keep = std::move(work_);
  Painted painted{work.step, std::vector<show::SlotPicture>(work.jobs.size())};
  for (Work::Job& job : work.jobs) painted.pictures[job.surface] = std::move(job.out);
  Arrived(work.id, std::move(painted));
}

void ShowController::Arrived(uint64_t id, Painted painted) {
  if (!running()) return;
  // Keep only what the screen may still show: the step shown and the one it fades into.
  const show::ShowStep shown = player_->shown();
  std::erase_if(pictures_, [&](const Painted& p) { return !(p.step == shown); });
  pictures_.push_back(std::move(painted));
  if (!started_) {
    started_ = true;
    player_->Start();
    Present();
  } else {
    player_->Painted(id);
  }
  // Painted at the sizes of its order: a surface resized or opened since wants its own.
  Refresh();
}

// The pictures kept that do not fit their surface, painted again at its size in the
// background and put in the place of the old ones; the timeline knows nothing of it.
void ShowController::Refresh() {
  if (!running() || refresh_) return;
  std::shared_ptr<Work> work = NewWork();
  for (auto p = pictures_.begin(); p != pictures_.end(); ++p) {
    // A step kept twice (a table of one picture shows it again) is painted once.
    if (std::any_of(pictures_.begin(), p, [&](const Painted& o) { return o.step == p->step; })) {
      continue;
    }
    for (size_t i = 0; i < surfaces_.size(); ++i) {
      const platform::ShowSurface& s = *surfaces_[i].surface;
      if (!s.open() || !Paintable(s.width(), s.height())) continue;
      const show::SlotPicture* before = i < p->pictures.size() ? &p->pictures[i] : nullptr;
      if (before && Fits(*before, s)) continue;
      AddJob(*work, p->step, i, before);
    }
  }
  if (work->jobs.empty()) return;
  refresh_ = work;
  Paint(work, &ShowController::Refreshed);
}

void ShowController::Refreshed(Work& work) {
  if (refresh_.get() != &work) return;
  const std::shared_ptr<Work> keep = std::move(refresh_);
  for (const Work::Job& job : work.jobs) {
    // Resized again while it was painted: the next round paints it at the size it has now.
    if (!Fits(job.out, *surfaces_[job.surface].surface)) continue;
    for (Painted& p : pictures_) {
      if (!(p.step == job.step)) continue;
      if (p.pictures.size() <= job.surface) p.pictures.resize(job.surface + 1);
      p.pictures[job.surface] = job.out;
    }
  }
  Refresh();
}

const ShowController::Painted* ShowController::Find(const show::ShowStep& step) const {
  for (auto it = pictures_.rbegin(); it != pictures_.rend(); ++it) {
    if (it->step == step) return &*it;
  }
  return nullptr;
}

void ShowController::Frame() {
  if (!running() || !started_) return;
  player_->Frame();
  if (std::optional<show::PaintOrder> order = player_->TakeOrder()) Order(order->id, order->step);
  Present();
}

void ShowController::Present() {
  const Painted* shown = Find(player_->shown());
  if (!shown) return;
  const show::ShowStep* into = player_->fadingInto();
  const Painted* next = into ? Find(*into) : nullptr;
  for (size_t i = 0; i < surfaces_.size(); ++i) {
    platform::ShowSurface& s = *surfaces_[i].surface;
    if (frames_.size() <= i) frames_.resize(i + 1);
    platform::Image& frame = frames_[i];
    if (s.open() && FrameOf(i, shown, next, frame)) s.PresentTaking(frame);
  }
}

bool ShowController::FrameOf(size_t i, const Painted* shown, const Painted* next,
                             platform::Image& frame, const show::SlotPicture** alone) {
  const auto pictureOf = [](const Painted* p, size_t k) -> const show::SlotPicture* {
    return p && k < p->pictures.size() && !p->pictures[k].slots.empty() ? &p->pictures[k] : nullptr;
  };
  const platform::ShowSurface& s = *surfaces_[i].surface;
  const show::SlotPicture* from = pictureOf(shown, i);
  const show::SlotPicture* to = pictureOf(next, i);
  if (!from && !to) return false;
  // While a picture of a resized surface waits to be painted again the two differ in
  // size: the one that fits the surface is shown alone.
  if (from && to && (from->width != to->width || from->height != to->height)) {
    if (Fits(*from, s) && !Fits(*to, s)) {
      to = nullptr;
    } else {
      from = nullptr;
    }
  }
  const show::SlotPicture& base = from ? *from : *to;
  frame.width = base.width;
  frame.height = base.height;
  frame.pixels.resize(static_cast<size_t>(base.width) * base.height);
  const show::ScreenTable baseTable = show::CycleTable(base.palette, player_->cycle());
  if (from && to) {
    show::PaintFade(*from, baseTable, *to, show::CycleTable(to->palette, player_->cycle()),
                    player_->blend(), framePool_, frame.pixels.data());
  } else {
    show::PaintSlots(base, baseTable, framePool_, frame.pixels.data());
  }
  if (alone) *alone = from && to ? nullptr : &base;
  return true;
}

void ShowController::SavePicture(size_t i) {
  if (i >= surfaces_.size()) return;
  const show::ShowStep* into = player_->fadingInto();
  const Painted* next = into && player_->blend() > 0 ? Find(*into) : nullptr;
  platform::Image frame;
  const show::SlotPicture* picture = nullptr;
  if (!FrameOf(i, Find(player_->shown()), next, frame, &picture)) return;

  // One picture on the screen: the pixels go back to the slots of the colours they show,
  // and the recipe comes along where those are the palette's own, so that painting it again
  // gives these very pixels. Mid-fade they are a blend of two, and only their colours count.
  std::optional<std::array<Colour, kPaletteSlots>> slots;
  bool exact = false;
  show::ShowPicture p = show::PictureFor(player_->shown(), surfaces_[i].place);
  if (picture) {
    p = {picture->InxFn, picture->InxSpectr};
    const show::ScreenTable table = show::CycleTable(picture->palette, player_->cycle());
    slots.emplace();
    for (int k = 0; k < kPaletteSlots; ++k) (*slots)[k] = ColourOf(table[k]);
    exact = table == show::CycleTable(picture->palette, show::ColourCycle{});
  }
  std::vector<std::pair<std::string, std::string>> texts;
  const std::string pattern = player_->sequence().PatternName(p);
  if (!pattern.empty()) texts.emplace_back("Title", pattern);
  if (exact) {
    const std::shared_ptr<const notation::Program> program = window_.UserProgram(p.InxFn);
    const FrameRequest f = RequestOf(*snapshot_, p, program.get(), frame.width, frame.height);
    texts.emplace_back(kRecipeKeyword,
                       FormatRecipe(RecipeOf(f, window_.edition().name, Repeat::None)));
  }

  std::string folder = sys_.PicturesFolder();
  if (folder.empty()) folder = FolderOf(window_.settingsPath());
  const std::string path = FreeName(
      folder, FileNameOf(pattern + " — " + player_->sequence().PaletteName(p),
                         "Узор " + std::to_string(p.InxFn)));
  auto rgb = std::make_shared<std::vector<uint8_t>>(frame.pixels.size() * 3);
  for (size_t k = 0; k < frame.pixels.size(); ++k) {
    const uint32_t px = frame.pixels[k];
    (*rgb)[3 * k] = static_cast<uint8_t>(px >> 16);
    (*rgb)[3 * k + 1] = static_cast<uint8_t>(px >> 8);
    (*rgb)[3 * k + 2] = static_cast<uint8_t>(px);
  }
  auto written = std::make_shared<ExportResult>();
  const int width = frame.width, height = frame.height;
  std::weak_ptr<int> alive = alive_;
  sys_.PaintInBackground(
      [=] {
        *written = ExportShown(path, width, height, *rgb, slots ? slots->data() : nullptr,
                               kScreenDpi, texts, ThreadCount());
      },
      [this, alive, written, path, i] {
        if (!alive.lock() || !running() || i >= surfaces_.size()) return;
        const std::string said = written->problem
                                     ? "Картинка не сохранена: " + written->problem->text
                                     : "Картинка сохранена: " + path;
        surfaces_[i].surface->ShowText(said,
                                       static_cast<double>(show::kNamesShown) / show::kSecond);
      });
}

void ShowController::Key(int code, size_t surface) {
  if (!running()) return;
  // Until the first picture is on the screen there is nothing to hold, skip or name.
  if (!started_ && show::ShowActionOfKey(code) != show::ShowAction::Leave) return;
  const show::ShowAction a = player_->Key(code);
  if (a == show::ShowAction::Leave) {
    Leave();
    return;
  }
  if (a == show::ShowAction::SavePicture) SavePicture(surface);
  if (a == show::ShowAction::ShowHelp && surface < surfaces_.size()) {
    surfaces_[surface].surface->ShowText(show::ShowKeysHelp(), kHelpShown);
  }
  if (a == show::ShowAction::ShowNames) {
    // The names of the picture each monitor shows.
    const show::ShowStep& step = player_->shown();
    const Painted* painted = Find(step);
    for (size_t i = 0; i < surfaces_.size(); ++i) {
      const Screen& s = surfaces_[i];
      show::ShowPicture p = show::PictureFor(step, s.place);
      if (painted && i < painted->pictures.size() && !painted->pictures[i].slots.empty()) {
        p = {painted->pictures[i].InxFn, painted->pictures[i].InxSpectr};
      }
      s.surface->ShowText(
          player_->sequence().PatternName(p) + "\n" + player_->sequence().PaletteName(p),
          static_cast<double>(show::kNamesShown) / show::kSecond);
    }
  }
  if (std::optional<show::PaintOrder> order = player_->TakeOrder()) Order(order->id, order->step);
}

}  // namespace tess
