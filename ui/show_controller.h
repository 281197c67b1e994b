// The show entered from the window: the window's tables and slides as they are, one
// full-screen surface per chosen monitor, the screen held awake, and every picture painted
// off the screen while the one before is held. Nothing of the window is touched while the
// show runs, so leaving it finds the window exactly as it was.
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
  // The time the next show runs on (the tests turn a clock of their own).
  void UseClock(const show::Clock& clock) { clock_ = &clock; }

  const show::ShowPlayer* player() const { return player_.get(); }

 private:
  // A step's pictures, one per surface, at that surface's size.
  struct Painted {
    show::ShowStep step;
    std::vector<show::SlotPicture> pictures;
  };
  struct Work;

  void Order(uint64_t id, const show::ShowStep& step);
  void Arrived(uint64_t id, Painted painted);
  void Frame();
  void Key(int code);
  void Present();
  const Painted* Find(const show::ShowStep& step) const;

  MainWindow& window_;
  platform::Services& sys_;
  show::SteadyClock steady_;
  const show::Clock* clock_;
  WorkerPool framePool_;

  std::shared_ptr<const Snapshot> snapshot_;
  std::string settingsPath_;
  std::vector<std::unique_ptr<platform::ShowSurface>> surfaces_;
  std::unique_ptr<show::ShowPlayer> player_;
  bool started_ = false;  // the first picture is on the screen
  std::vector<Painted> pictures_;  // the shown, the one faded into and the next
  // Each surface's next frame, made in the memory of an earlier one that the surface handed
  // back: fresh memory each time would cost a large monitor's worth of new pages 60 times a
  // second, and a copy on the way to the screen as much again.
  std::vector<platform::Image> frames_;
  std::shared_ptr<Work> work_;     // what paints now; cancelled by the next order or leaving
  std::shared_ptr<int> alive_;     // a painting that reports after we have gone is dropped
};

}  // namespace tess
