// The program's one pool of threads. Every painting and every task done in the background
// (the previews, the pictures written to files, the palette taken from a picture, the tools'
// work) runs as a job of this scheduler, and the painting of one job spreads over the threads
// that are free through parallel sections (WorkerPool). Nothing else in the program starts a
// thread.
//
// Jobs wait in the order of their priority (an interactive preview before an export, an
// export before background work), and in the order they came within one priority. A job is
// cancelled through its flag, which the painting checks at least once a band; a job cancelled
// before it started never starts. Jobs hand their results back themselves (the window's
// platform posts them to its event queue), so nothing here ever waits for the window.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tess {

// The threads to paint with: one per core the process may run on, one at least.
int ThreadCount();

enum class Priority { Interactive = 0, Export = 1, Background = 2 };

// A job as its owner holds it: its cancel flag, and whether it has returned.
class JobHandle {
 public:
  const std::atomic<bool>& cancelled() const { return cancelled_; }
  // True once the work has returned, or when it was cancelled before it started.
  bool finished() const { return finished_.load(std::memory_order_acquire); }

 private:
  friend class Scheduler;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  bool started_ = false;  // under the scheduler's lock
};
using Job = std::shared_ptr<JobHandle>;

class Scheduler {
 public:
  using Work = std::function<void(const std::atomic<bool>& cancelled)>;

  explicit Scheduler(int threads);
  // Cancels every job, lets the running ones return and ends the threads.
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // The program's scheduler, with ThreadCount() threads, started at its first use.
  static Scheduler& Shared();

  int threads() const { return static_cast<int>(threads_.size()); }

  // Queues work and returns at once.
  Job Submit(Priority priority, Work work);
  // Sets the job's flag; a job still waiting is taken off the queue and counts as finished.
  void Cancel(const Job& job);
  // Waits until the job has returned (at once for one cancelled before it started). Only
  // for the end of an owner that has cancelled its job, which then returns within a band.
  void Wait(const Job& job);

  // Runs task on the calling thread (as worker 0) and on up to `helpers` of the scheduler's
  // threads that come free meanwhile (as 1, 2, ...), and returns once all of them have
  // returned. The task takes its share from a counter of its own, so it must not rely on
  // how many threads join. A helper is taken only when no job or section of a higher
  // priority waits; sections may run side by side.
  void Parallel(Priority priority, int helpers, const std::function<void(int worker)>& task);

  // True when a job, or a section wanting helpers, of a higher priority than `priority`
  // waits: a helper of a section of that priority then leaves it between two pieces of work
  // (see WorkerPool::ShouldLeave).
  bool ShouldYield(Priority priority) const;

  // The priority of the job the calling thread runs (Export outside the scheduler's jobs):
  // the parallel sections of a job have its priority.
  static Priority CurrentPriority();

 private:
  struct Section;
  struct Waiting {
    Priority priority;
    uint64_t order;
    Job job;           // a job, or
    Section* section;  // a section's room for helpers
    Work work;
  };
  void Loop();
  // The best entry of the queue (the lock held); -1 when there is none.
  int Best() const;
  // Notes the most urgent job or section waiting (the lock held).
  void Refresh();

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<Waiting> queue_;
  std::vector<Job> running_;
  uint64_t order_ = 0;
  // Counts what was queued, so that a thread that has just come free can look out for the
  // next step of a painting a little while without taking the lock.
  std::atomic<uint64_t> posted_{0};
  std::atomic<int> urgent_{1 << 20};  // the priority of the most urgent job or section waiting
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tess
