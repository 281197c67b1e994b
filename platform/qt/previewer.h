// Paints previews on a thread of its own, the newest request first: a new request cancels
// the one in progress, and requests that came in between are never painted. A finished
// preview goes to its receiver through the event queue; the window's thread never waits for
// the painting thread but when the previewer goes, and then the painting is already
// cancelled. Shared by the dialogs that show a live preview.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/services.h"

namespace tess::platform::qt {

template <typename Job>
class Previewer {
 public:
  // Paints `job` into `out`; false (or a cancel meanwhile) shows nothing.
  using Paint = std::function<bool(const Job& job, const std::atomic<bool>& cancelled, Image& out)>;
  // Runs on the receiver's thread with the preview of request `id`.
  using Deliver = std::function<void(uint64_t id, const Image&)>;

  // Without `paint` there is no thread and requests are dropped.
  Previewer(Paint paint, QObject* receiver, Deliver deliver)
      : paint_(std::move(paint)), receiver_(receiver), deliver_(std::move(deliver)) {
    if (paint_) worker_ = std::thread([this] { Loop(); });
  }
  ~Previewer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      cancelled_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
  }
  Previewer(const Previewer&) = delete;
  Previewer& operator=(const Previewer&) = delete;

  void Request(uint64_t id, Job job) {
    if (!paint_) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      next_.emplace(id, std::move(job));
      cancelled_ = true;
    }
    wake_.notify_one();
  }

 private:
  void Loop() {
    for (;;) {
      std::pair<uint64_t, Job> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || next_; });
        if (stop_) return;
        job = std::move(*next_);
        next_.reset();
        cancelled_ = false;
      }
      Image image;
      if (!paint_(job.second, cancelled_, image) || cancelled_) continue;
      QMetaObject::invokeMethod(
          receiver_, [this, id = job.first, image = std::move(image)] { deliver_(id, image); },
          Qt::QueuedConnection);
    }
  }

  Paint paint_;
  QObject* receiver_;
  Deliver deliver_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::pair<uint64_t, Job>> next_;
  bool stop_ = false;
  std::atomic<bool> cancelled_{false};
  std::thread worker_;
};

}  // namespace tess::platform::qt
