// Paints previews as jobs of the program's scheduler, the newest request first: a new
// request cancels the one in progress and takes its place, so that requests that came in
// between are never painted. A preview's rough sketches and the finished preview go to the
// receiver through the event queue; the window's thread never waits for a painting but
// when the previewer goes, and then the painting is already cancelled and returns within a
// point. Shared by the dialogs that show a live preview.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/services.h"
#include "render/scheduler.h"

namespace tess::platform::qt {

template <typename Job>
class Previewer {
 public:
  using Sketch = std::function<void(const Image&)>;
  // Paints `job` into `out`, telling rough versions to `sketch` meanwhile; false (or a
  // cancel meanwhile) shows nothing more.
  using Paint = std::function<bool(const Job& job, const std::atomic<bool>& cancelled, Image& out,
                                   const Sketch& sketch)>;
  // Runs on the receiver's thread with a picture of request `id`: a sketch, or with
  // `finished` the preview itself.
  using Deliver = std::function<void(uint64_t id, const Image&, bool finished)>;

  // Without `paint` requests are dropped.
  Previewer(Paint paint, QObject* receiver, Deliver deliver,
            Scheduler& scheduler = Scheduler::Shared())
      : paint_(std::make_shared<Paint>(std::move(paint))),
        receiver_(receiver),
        deliver_(std::make_shared<Deliver>(std::move(deliver))),
        scheduler_(scheduler) {}
  ~Previewer() {
    // What is painting must not outlive what it reports to.
    for (const tess::Job& job : jobs_) scheduler_.Cancel(job);
    for (const tess::Job& job : jobs_) scheduler_.Wait(job);
  }
  Previewer(const Previewer&) = delete;
  Previewer& operator=(const Previewer&) = delete;

  void Request(uint64_t id, Job job) {
    if (!*paint_) return;
    for (const tess::Job& old : jobs_) scheduler_.Cancel(old);
    std::erase_if(jobs_, [](const tess::Job& j) { return j->finished(); });
    QObject* receiver = receiver_;
    std::shared_ptr<Paint> paint = paint_;
    std::shared_ptr<Deliver> deliver = deliver_;
    jobs_.push_back(scheduler_.Submit(
        Priority::Interactive,
        [paint, deliver, receiver, id, job = std::move(job)](const std::atomic<bool>& cancelled) {
          const auto post = [&](Image image, bool finished) {
            if (cancelled) return;
            QMetaObject::invokeMethod(
                receiver,
                [deliver, id, image = std::move(image), finished] {
                  (*deliver)(id, image, finished);
                },
                Qt::QueuedConnection);
          };
          Image out;
          const Sketch sketch = [&](const Image& rough) { post(rough, false); };
          if ((*paint)(job, cancelled, out, sketch)) post(std::move(out), true);
        }));
  }

 private:
  std::shared_ptr<Paint> paint_;
  QObject* receiver_;
  std::shared_ptr<Deliver> deliver_;
  Scheduler& scheduler_;
  std::vector<tess::Job> jobs_;  // the newest last; the older ones cancelled
};

}  // namespace tess::platform::qt
