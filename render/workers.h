// A painting's share of the program's threads: its bands and the compression of its rows
// use the scheduler's threads, which stay for the whole run, so that no step of a painting
// starts threads of its own (that costs a few milliseconds each time, as much as
// compressing a screen's picture takes).
#pragma once

#include <functional>
#include <optional>

#include "render/scheduler.h"

namespace tess {

// A parallel section's view of the scheduler for the painters and the encoder: up to
// `threads` threads in all, the calling thread among them, at the priority of the job that
// paints (see Scheduler::CurrentPriority) unless one is given.
class WorkerPool {
 public:
  explicit WorkerPool(int threads, Scheduler* scheduler = nullptr,
                      std::optional<Priority> priority = std::nullopt);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int size() const { return threads_; }

  // Runs task on the calling thread (as worker 0) and on the threads free to join (as 1,
  // 2, ...), and returns when every one of them has returned. The task takes its share of
  // the work itself, from a counter shared by all, so it must not rely on how many threads
  // join.
  void Run(const std::function<void(int worker)>& task);

  // Asked by a worker between two pieces of work: true when it should return from the task
  // at once, leaving the rest to the others, since a more urgent job waits for a thread.
  // Never for worker 0, which finishes whatever is left.
  bool ShouldLeave(int worker) const;

 private:
  Priority priority() const;

  int threads_;
  Scheduler* scheduler_;
  std::optional<Priority> priority_;
};

}  // namespace tess
