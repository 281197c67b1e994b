// A stand-in for the show's monitors and windows: monitors a test sets up, plugs in or out
// and sets to other modes, surfaces that record every frame and text they are given, and keys,
// close requests, resizes and frame ticks a test sends when it likes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/show_surface.h"

namespace tess::testing {

class FakeShowSurfaces;

class FakeShowSurface : public platform::ShowSurface {
 public:
  struct Text {
    std::string text;
    double seconds = 0;
  };

  FakeShowSurface(FakeShowSurfaces& owner, platform::Monitor monitor)
      : owner_(&owner),
        monitor_(std::move(monitor)),
        width_(monitor_.width),
        height_(monitor_.height) {}
  inline ~FakeShowSurface() override;

  const platform::Monitor& monitor() const override { return monitor_; }
  bool open() const override { return open_; }
  int width() const override { return open_ ? width_ : 0; }
  int height() const override { return open_ ? height_ : 0; }
  void Present(const platform::Image& frame) override {
    if (open_) frames.push_back(frame);
  }
  void ShowText(const std::string& text, double seconds) override {
    if (open_) texts.push_back({text, seconds});
  }

  // What the user and the system do to the window.
  void Key(int code, int modifiers = 0) {
    if (const auto h = onKey) h(code, modifiers);
  }
  void RequestClose() {
    if (const auto h = onCloseRequest) h();
  }
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
    if (const auto h = onResize) h(width, height);
  }

  const platform::Image& lastFrame() const { return frames.back(); }

  std::vector<platform::Image> frames;  // every frame presented, the oldest first
  std::vector<Text> texts;

 private:
  friend class FakeShowSurfaces;
  FakeShowSurfaces* owner_;
  platform::Monitor monitor_;
  int width_, height_;
  bool open_ = true;
};

class FakeShowSurfaces : public platform::ShowSurfaces {
 public:
  // Monitors of the given sizes side by side, the first the primary one.
  explicit FakeShowSurfaces(std::vector<std::pair<int, int>> sizes = {{64, 48}}) {
    int x = 0;
    for (const auto& [w, h] : sizes) {
      Plug(w, h, x, 0);
      x += w;
    }
  }
  ~FakeShowSurfaces() override {
    for (FakeShowSurface* s : live_) s->owner_ = nullptr;
  }
  FakeShowSurfaces(const FakeShowSurfaces&) = delete;
  FakeShowSurfaces& operator=(const FakeShowSurfaces&) = delete;

  std::vector<platform::Monitor> Monitors() const override { return monitors_; }
  std::vector<std::unique_ptr<platform::ShowSurface>> Open(const std::vector<int>& which) override {
    ++opens;
    std::vector<std::unique_ptr<platform::ShowSurface>> out;
    for (const int i : which) {
      if (i < 0 || i >= static_cast<int>(monitors_.size())) continue;
      auto s = std::make_unique<FakeShowSurface>(*this, monitors_[i]);
      live_.push_back(s.get());
      out.push_back(std::move(s));
    }
    return out;
  }

  // A monitor plugged in, named "screen-N" in the order they come.
  void Plug(int width, int height, int x = 0, int y = 0, double ratio = 1) {
    platform::Monitor m;
    m.index = static_cast<int>(monitors_.size());
    m.name = "screen-" + std::to_string(++plugged_);
    m.x = x;
    m.y = y;
    m.width = width;
    m.height = height;
    m.ratio = ratio;
    monitors_.push_back(m);
    if (const auto h = onMonitorsChanged) h();
  }
  // The monitor at `index` set to another resolution or ratio: its surfaces follow it, as
  // full-screen windows do, and say so.
  void SetMode(int index, int width, int height, double ratio = 1) {
    platform::Monitor& m = monitors_.at(index);
    m.width = width;
    m.height = height;
    m.ratio = ratio;
    const std::vector<FakeShowSurface*> live = live_;
    for (FakeShowSurface* s : live) {
      if (s->monitor().name == m.name && s->open()) s->Resize(width, height);
    }
  }
  // The monitor at `index` unplugged: its surfaces close before the show is told.
  void Unplug(int index) {
    const std::string name = monitors_.at(index).name;
    monitors_.erase(monitors_.begin() + index);
    for (size_t i = 0; i < monitors_.size(); ++i) monitors_[i].index = static_cast<int>(i);
    for (FakeShowSurface* s : live_) {
      if (s->monitor().name == name) s->open_ = false;
    }
    if (const auto h = onMonitorsChanged) h();
  }

  // One frame of the display, at `microseconds` on the clock; false (and no tick) while no
  // surface is open, as the real clock stands still then.
  bool Tick(int64_t microseconds) {
    if (!running() || !onFrame) return false;
    const auto h = onFrame;
    h(microseconds);
    return true;
  }
  bool running() const {
    return std::any_of(live_.begin(), live_.end(),
                       [](const FakeShowSurface* s) { return s->open(); });
  }
  // The surfaces the show holds now, in the order they were opened.
  const std::vector<FakeShowSurface*>& surfaces() const { return live_; }

  int opens = 0;  // calls of Open

 private:
  friend class FakeShowSurface;
  std::vector<platform::Monitor> monitors_;
  std::vector<FakeShowSurface*> live_;
  int plugged_ = 0;
};

FakeShowSurface::~FakeShowSurface() {
  if (!owner_) return;
  auto& live = owner_->live_;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

}  // namespace tess::testing
