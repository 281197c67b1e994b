#include "render/scheduler.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <tuple>
#ifdef __linux__
#include <sched.h>
#endif

#include "render/workers.h"

namespace tess {

namespace {

thread_local Priority currentPriority = Priority::Export;
// Set when a helper leaves its section for a job of a higher priority.
thread_local bool leftEarly = false;
constexpr int kNoneWaiting = 1 << 20;

}  // namespace

int ThreadCount() {
#ifdef __linux__
  // The cores this process may run on: a process held to some of them (taskset, a
  // container's share) gains nothing from more threads than that.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    const int n = CPU_COUNT(&allowed);
    if (n > 0) return n;
  }
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

struct Scheduler::Section {
  const std::function<void(int)>* task = nullptr;
  int room = 0;  // helpers it may still take
  int joined = 0, running = 0;
  bool open = true;
  bool queued = true;  // its room is on the queue
  uint64_t order = 0;
  std::exception_ptr failure;  // of a helper, thrown again on the thread that asked
  std::condition_variable done;
};

Scheduler::Scheduler(int threads) {
  for (int t = 0; t < std::max(1, threads); ++t) threads_.emplace_back(&Scheduler::Loop, this);
}

Scheduler::~Scheduler() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    for (const Job& job : running_) job->cancelled_ = true;
    for (const Waiting& w : queue_) {
      if (!w.job) continue;
      w.job->cancelled_ = true;
      w.job->finished_ = true;
    }
    std::erase_if(queue_, [](const Waiting& w) { return w.job != nullptr; });
    Refresh();
    posted_.fetch_add(1);
  }
  wake_.notify_all();
  finished_.notify_all();
  for (auto& t : threads_) t.join();
}

Scheduler& Scheduler::Shared() {
  static Scheduler shared(ThreadCount());
  return shared;
}

Priority Scheduler::CurrentPriority() {
  return currentPriority;
}

Job Scheduler::Submit(Priority priority, Work work) {
  auto job = std::make_shared<JobHandle>();
  {
    std::lock_guard lock(mutex_);
    if (quit_) {
      job->cancelled_ = true;
      job->finished_ = true;
      return job;
    }
    queue_.push_back({priority, order_++, job, nullptr, std::move(work)});
    Refresh();
    posted_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_one();
  return job;
}

void Scheduler::Cancel(const Job& job) {
  if (!job) return;
  std::lock_guard lock(mutex_);
  job->cancelled_ = true;
  if (job->started_ || job->finished_) return;
  std::erase_if(queue_, [&](const Waiting& w) { return w.job == job; });
  Refresh();
  job->finished_ = true;
  finished_.notify_all();
}

void Scheduler::Wait(const Job& job) {
  if (!job) return;
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return job->finished_.load(); });
}

void Scheduler::Parallel(Priority priority, int helpers, const std::function<void(int)>& task) {
  helpers = std::min(helpers, threads());
  if (helpers <= 0) {
    task(0);
    return;
  }
  Section section;
  section.task = &task;
  section.room = helpers;
  {
    std::lock_guard lock(mutex_);
    section.order = order_++;
    queue_.push_back({priority, section.order, nullptr, &section, {}});
    Refresh();
    posted_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
  // A thread that comes later finds the section closed; the work is done already. The
  // section lives on this stack: it is closed and its helpers gone before it goes, also
  // when the task throws.
  const auto close = [&] {
    std::unique_lock lock(mutex_);
    section.open = false;
    std::erase_if(queue_, [&](const Waiting& w) { return w.section == &section; });
    Refresh();
    section.done.wait(lock, [&] { return section.running == 0; });
  };
  try {
    task(0);
  } catch (...) {
    close();
    throw;
  }
  close();
  if (section.failure) std::rethrow_exception(section.failure);
}

int Scheduler::Best() const {
  int best = -1;
  for (int k = 0; k < static_cast<int>(queue_.size()); ++k) {
    const Waiting& w = queue_[k];
    if (best < 0) {
      best = k;
      continue;
    }
    const Waiting& b = queue_[best];
    // A section belongs to a job already under way: at the same priority, helping it finish
    // comes before starting another.
    const auto rank = [](const Waiting& x) {
      return std::tuple(static_cast<int>(x.priority), x.section ? 0 : 1, x.order);
    };
    if (rank(w) < rank(b)) best = k;
  }
  return best;
}

void Scheduler::Refresh() {
  // A section waiting for helpers counts as much as a job: the frames of the show colour
  // themselves in a section, and must not wait for the next picture's painting.
  int most = kNoneWaiting;
  for (const Waiting& w : queue_) most = std::min(most, static_cast<int>(w.priority));
  urgent_.store(most, std::memory_order_relaxed);
}

bool Scheduler::ShouldYield(Priority priority) const {
  return urgent_.load(std::memory_order_relaxed) < static_cast<int>(priority);
}

void Scheduler::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!quit_ && Best() < 0) {
      // The steps of a painting follow each other within a millisecond or so: a thread that
      // looks out for the next one a little while finds it without being woken.
      const uint64_t seen = posted_.load(std::memory_order_acquire);
      lock.unlock();
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
      while (posted_.load(std::memory_order_acquire) == seen &&
             std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
      }
      lock.lock();
      wake_.wait(lock, [&] { return quit_ || Best() >= 0; });
    }
    if (quit_) return;
    const int k = Best();
    Waiting& w = queue_[k];
    if (w.section) {
      Section& s = *w.section;
      const Priority priority = w.priority;
      const int index = ++s.joined;
      ++s.running;
      if (--s.room == 0) {
        queue_.erase(queue_.begin() + k);
        s.queued = false;
        Refresh();
      }
      lock.unlock();
      currentPriority = priority;
      leftEarly = false;
      std::exception_ptr failure;
      try {
        (*s.task)(index);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure && !s.failure) s.failure = failure;
      if (leftEarly && s.open) {
        // It left for a more urgent job: its place waits for the next thread that is free.
        ++s.room;
        if (!s.queued) {
          queue_.push_back({priority, s.order, nullptr, &s, {}});
          s.queued = true;
          Refresh();
        }
      }
      if (--s.running == 0 && !s.open) s.done.notify_all();
      continue;
    }
    Waiting taken = std::move(w);
    queue_.erase(queue_.begin() + k);
    Refresh();
    taken.job->started_ = true;
    running_.push_back(taken.job);
    lock.unlock();
    currentPriority = taken.priority;
    try {
      taken.work(taken.job->cancelled_);
    } catch (...) {
      // The job's owner finds it finished without a result: a job hands back what it made
      // itself, and a failure it did not catch leaves nothing to hand back.
    }
    taken.work = nullptr;  // what it holds goes before the job counts as finished
    lock.lock();
    std::erase(running_, taken.job);
    taken.job->finished_.store(true, std::memory_order_release);
    finished_.notify_all();
  }
}

WorkerPool::WorkerPool(int threads, Scheduler* scheduler, std::optional<Priority> priority)
    : threads_(std::max(1, threads)), scheduler_(scheduler), priority_(priority) {}

Priority WorkerPool::priority() const {
  return priority_ ? *priority_ : Scheduler::CurrentPriority();
}

void WorkerPool::Run(const std::function<void(int)>& task) {
  if (threads_ <= 1) {
    task(0);
    return;
  }
  Scheduler& s = scheduler_ ? *scheduler_ : Scheduler::Shared();
  s.Parallel(priority(), threads_ - 1, task);
}

bool WorkerPool::ShouldLeave(int worker) const {
  if (worker == 0 || threads_ <= 1) return false;
  const Scheduler& s = scheduler_ ? *scheduler_ : Scheduler::Shared();
  if (!s.ShouldYield(priority())) return false;
  leftEarly = true;
  return true;
}

}  // namespace tess
