// The show entered from the window: the window's tables and slides as they are, one
// full-screen surface per chosen monitor (shown on all, the monitors plugged in meanwhile
// too), the screen held awake, and every picture painted off the screen while the one
// before is held, and again when its surface changes size. Nothing of the window is
// touched while the show runs, so leaving it finds the window exactly as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/show_surface.h"
#include "render/workers.h"
#include "show/clock.h"
#include "show/player.h"
#include "show/settings.h"
#include "show/slots.h"
#include "ui/snapshot.h"

namespace tess {

class MainWindow;

class ShowController {
 public:
  // `clock`: the show's time; the steady clock when none is given.
  ShowController(MainWindow& window, platform::Services& services,
                 const show::Clock* clock = nullptr);
  ~ShowController();
  ShowController(const ShowController&) = delete;
  ShowController& operator=(const ShowController&) = delete;

  // Starts the show; false (and nothing changed) where there is no screen to show on.
  bool Enter();
  // Ends it: the surfaces close, the screen may blank again and changed settings are kept.
  void Leave();
  bool running() const { return player_ != nullptr; }
  // "Настройка показа…": the settings the next show runs with, in their dialog; OK writes
  // them to NAME.show, and a failed write is reported.
  void Configure();
  // The time the next show runs on (the tests turn a clock of their own).
  void UseClock(const show::Clock& clock) { clock_ = &clock; }

  const show::ShowPlayer* player() const { return player_.get(); }

 private:
  // A step's pictures, one per surface (in the order of surfaces_), at that surface's size;
  // a surface opened since the step was painted has none yet.
  struct Painted {
    show::ShowStep step;
    std::vector<show::SlotPicture> pictures;
  };
  // One window of the show, and the place among the monitors whose picture it shows.
  struct Screen {
    std::unique_ptr<platform::ShowSurface> surface;
    int place = 0;
  };
  struct Work;

  void Adopt(std::vector<std::unique_ptr<platform::ShowSurface>> surfaces);
  void MonitorsChanged();
  int OpenCount() const;
  std::shared_ptr<Work> NewWork() const;
  int FreePlace() const;
  // The picture of `step` for a surface, painted at its size; `before`: the one it had.
  void AddJob(Work& work, const show::ShowStep& step, size_t surface,
              const show::SlotPicture* before = nullptr) const;
  void Paint(const std::shared_ptr<Work>& work, void (ShowController::*done)(Work&));
  void Order(uint64_t id, const show::ShowStep& step);
  void Ordered(Work& work);
  void Arrived(uint64_t id, Painted painted);
  void Refresh();
  void Refreshed(Work& work);
  void Frame();
  void Key(int code, size_t surface);
  void Present();
  // The frame surface i shows now, from the step shown and the one it fades into.
  // `alone`: the one picture it was made of, or nullptr for a blend of two.
  bool FrameOf(size_t i, const Painted* shown, const Painted* next, platform::Image& frame,
               const show::SlotPicture** alone = nullptr);
  // S: the picture as surface i shows it, written into the pictures folder.
  void SavePicture(size_t i);
  const Painted* Find(const show::ShowStep& step) const;

  MainWindow& window_;
  platform::Services& sys_;
  show::SteadyClock steady_;
  const show::Clock* clock_;
  WorkerPool framePool_;

  std::shared_ptr<const Snapshot> snapshot_;
  std::string settingsPath_;
  bool allMonitors_ = true;          // follows the monitors plugged in during the show
  bool picturesOfTheirOwn_ = false;  // each monitor its own picture
  // Settings that could not be written to NAME.show: the shows and the dialog of this run go
  // on with them rather than with the file's.
  std::optional<show::ShowSettings> unwritten_;
  std::vector<Screen> surfaces_;     // in the order they opened, closed ones too
  std::unique_ptr<show::ShowPlayer> player_;
  bool started_ = false;  // the first picture is on the screen
  std::vector<Painted> pictures_;  // the shown, the one faded into and the next
  // Each surface's next frame, made in the memory of an earlier one that the surface handed
  // back: fresh memory each time would cost a large monitor's worth of new pages 60 times a
  // second, and a copy on the way to the screen as much again.
  std::vector<platform::Image> frames_;
  std::shared_ptr<Work> work_;     // what paints now; cancelled by the next order or leaving
  // The pictures of those steps painted again for surfaces whose size changed or that
  // opened since; cancelled by the next change of size or leaving.
  std::shared_ptr<Work> refresh_;
  std::shared_ptr<int> alive_;  // a painting that reports after we have gone is dropped
};

}  // namespace tess
