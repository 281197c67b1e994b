#include "ui/show_controller.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <utility>

#include "image/export.h"
#include "image/recipe.h"
#include "platform/awake.h"
#include "render/scheduler.h"
#include "show/keys.h"
#include "show/sequence.h"
#include "show/settings.h"
#include "store/location.h"
#include "ui/main_window.h"
#include "ui/workshop.h"

namespace tess {
namespace {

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

// A file in `folder` named after `stem` that is not there yet: "stem.png", else "stem (2).png"
// and on.
std::string FreeName(const std::string& folder, const std::string& stem) {
  for (int n = 1;; ++n) {
    const std::string path =
        folder + "/" + stem + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".png";
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return path;
  }
}

}  // namespace

// One painting in the background: what it paints from, what it made, and its cancel flag.
// Shared with the job, so that it outlives a show left while it paints.
struct ShowController::Work {
  std::shared_ptr<const Snapshot> snapshot;
  std::vector<std::shared_ptr<const notation::Program>> programs;  // one per picture
  show::ShowStep step;
  std::vector<std::pair<int, int>> sizes;  // one per surface
  std::atomic<bool> cancel{false};
  bool done = false;
  Painted result;
};

ShowController::ShowController(MainWindow& window, platform::Services& services,
                               const show::Clock* clock)
    : window_(window), sys_(services), clock_(clock ? clock : &steady_),
      framePool_(ThreadCount(), &Scheduler::Shared()), alive_(std::make_shared<int>(0)) {}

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
  const show::ShowSettings settings = show::ReadShowSettings(settingsPath_).settings;
  std::vector<int> chosen;
  if (settings.monitors == show::MonitorChoice::One &&
      settings.monitor < static_cast<int>(monitors.size())) {
    chosen.push_back(settings.monitor);
  } else {
    for (const platform::Monitor& m : monitors) chosen.push_back(m.index);
  }
  surfaces_ = screens->Open(chosen);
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
  const int perStep = settings.pictures == show::PictureChoice::Different
                          ? static_cast<int>(surfaces_.size())
                          : 1;
  player_ = std::make_unique<show::ShowPlayer>(
      *clock_, settings,
      show::ShowSequence(snapshot_->patterns, snapshot_->palettes, start,
                         static_cast<uint64_t>(clock_->now()), perStep));
  started_ = false;

  for (size_t i = 0; i < surfaces_.size(); ++i) {
    auto& s = surfaces_[i];
    s->onKey = [this, i](int code, int) { Key(code, i); };
    s->onCloseRequest = [this] { Leave(); };
  }
  screens->onFrame = [this](int64_t) { Frame(); };
  // A monitor unplugged has closed its surface already; with none left the show is over.
  screens->onMonitorsChanged = [this] {
    for (const auto& s : surfaces_) {
      if (s->open()) return;
    }
    Leave();
  };
  if (platform::AwakeKeeper* awake = sys_.awakeKeeper()) awake->Hold("Показ узоров");
  // The first picture is painted before anything is shown; its hold starts once it is.
  Order(0, player_->shown());
  return true;
}

void ShowController::Leave() {
  if (!running()) return;
  if (work_) work_->cancel = true;
  work_.reset();
  if (platform::ShowSurfaces* screens = sys_.showSurfaces()) {
    screens->onFrame = nullptr;
    screens->onMonitorsChanged = nullptr;
  }
  surfaces_.clear();
  if (platform::AwakeKeeper* awake = sys_.awakeKeeper()) awake->Release();
  if (player_->settingsChanged()) show::WriteShowSettings(settingsPath_, player_->settings());
  // The player goes after the surfaces: a key of a closing surface finds the show left.
  std::unique_ptr<show::ShowPlayer> player = std::move(player_);
  pictures_.clear();
  snapshot_.reset();
}

void ShowController::Order(uint64_t id, const show::ShowStep& step) {
  if (work_) work_->cancel = true;
  auto work = std::make_shared<Work>();
  work->snapshot = snapshot_;
  work->step = step;
  for (const show::ShowPicture& p : step) work->programs.push_back(window_.UserProgram(p.InxFn));
  for (const auto& s : surfaces_) work->sizes.emplace_back(s->width(), s->height());
  work_ = work;
  std::weak_ptr<int> alive = alive_;
  sys_.PaintInBackground(
      [work] {
        WorkerPool pool(ThreadCount(), &Scheduler::Shared());
        work->result.step = work->step;
        for (size_t i = 0; i < work->sizes.size(); ++i) {
          // One picture for all, or each monitor its own.
          const size_t k = work->step.size() > i ? i : 0;
          show::SlotPictureRequest q =
              RequestOf(*work->snapshot, work->step[k], work->programs[k].get(),
                        work->sizes[i].first, work->sizes[i].second);
          q.cancel = &work->cancel;
          show::SlotPicture out;
          // A surface whose monitor has gone takes no picture, and holds up no other.
          const bool gone = q.width <= 0 || q.height <= 0;
          if (!gone && !show::PaintSlotPicture(q, pool, out)) return;
          work->result.pictures.push_back(std::move(out));
        }
        work->done = true;
      },
      [this, alive, work, id] {
        if (!alive.lock() || work->cancel || !work->done || work_ != work) return;
        work_.reset();
        Arrived(id, std::move(work->result));
      });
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
    platform::Image frame;
    if (surfaces_[i]->open() && FrameOf(i, *shown, next, frame)) surfaces_[i]->Present(frame);
  }
}

bool ShowController::FrameOf(size_t i, const Painted& shown, const Painted* next,
                             platform::Image& frame) {
  if (i >= shown.pictures.size()) return false;
  const show::SlotPicture& from = shown.pictures[i];
  if (from.slots.empty()) return false;
  frame.width = from.width;
  frame.height = from.height;
  frame.pixels.resize(static_cast<size_t>(from.width) * from.height);
  const show::ScreenTable fromTable = show::CycleTable(from.palette, player_->cycle());
  if (next && i < next->pictures.size()) {
    const show::SlotPicture& to = next->pictures[i];
    show::PaintFade(from, fromTable, to, show::CycleTable(to.palette, player_->cycle()),
                    player_->blend(), framePool_, frame.pixels.data());
  } else {
    show::PaintSlots(from, fromTable, framePool_, frame.pixels.data());
  }
  return true;
}

void ShowController::SavePicture(size_t i) {
  const Painted* shown = Find(player_->shown());
  const show::ShowStep* into = player_->fadingInto();
  const Painted* next = into && player_->blend() > 0 ? Find(*into) : nullptr;
  platform::Image frame;
  if (!shown || i >= surfaces_.size() || !FrameOf(i, *shown, next, frame)) return;
  const show::SlotPicture& picture = shown->pictures[i];
  const show::ShowStep& step = player_->shown();
  const show::ShowPicture& p = step[step.size() > i ? i : 0];

  // Held or cut, the pixels go back to the slots of the colours they show; the recipe only
  // where those are the palette's own, so that painting it again gives these very pixels.
  std::optional<std::array<Colour, kPaletteSlots>> slots;
  bool exact = false;
  if (!next) {
    const show::ScreenTable table = show::CycleTable(picture.palette, player_->cycle());
    slots.emplace();
    for (int k = 0; k < kPaletteSlots; ++k) (*slots)[k] = ColourOf(table[k]);
    exact = table == show::CycleTable(picture.palette, show::ColourCycle{});
  }
  std::vector<std::pair<std::string, std::string>> texts;
  const std::string pattern = player_->sequence().PatternName(p);
  if (!pattern.empty()) texts.emplace_back("Title", pattern);
  if (exact) {
    const std::shared_ptr<const notation::Program> program = window_.UserProgram(p.InxFn);
    const FrameRequest f =
        RequestOf(*snapshot_, p, program.get(), picture.width, picture.height);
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
        const std::string said =
            written->problem ? "Картинка не сохранена: " + written->problem->text
                             : "Картинка сохранена: " + path;
        surfaces_[i]->ShowText(said, static_cast<double>(show::kNamesShown) / show::kSecond);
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
  if (a == show::ShowAction::ShowNames) {
    const show::ShowStep& step = player_->shown();
    for (size_t i = 0; i < surfaces_.size(); ++i) {
      const show::ShowPicture& p = step[step.size() > i ? i : 0];
      surfaces_[i]->ShowText(player_->sequence().PatternName(p) + "\n" +
                                 player_->sequence().PaletteName(p),
                             static_cast<double>(show::kNamesShown) / show::kSecond);
    }
  }
  if (std::optional<show::PaintOrder> order = player_->TakeOrder()) Order(order->id, order->step);
}

}  // namespace tess
