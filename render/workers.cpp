#include "render/workers.h"

#include <algorithm>
#include <chrono>

namespace tess {

WorkerPool::WorkerPool(int threads) : workers_(static_cast<size_t>(std::max(threads - 1, 0))) {
  if (workers_.empty()) return;
  starter_ = std::thread([this] {
    for (size_t t = 0; t < workers_.size(); ++t) {
      workers_[t] = std::thread(&WorkerPool::Loop, this, static_cast<int>(t) + 1);
    }
  });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    generation_.fetch_add(1);
  }
  wake_.notify_all();
  // Threads started after this see the pool closed and return at once.
  if (starter_.joinable()) starter_.join();
  for (auto& t : workers_) t.join();
}

void WorkerPool::Run(const std::function<void(int)>& task) {
  if (workers_.empty()) {
    task(0);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    task_ = &task;
    open_ = true;
    generation_.fetch_add(1);
  }
  wake_.notify_all();
  task(0);
  // A thread that comes later finds the work taken and the task closed.
  std::unique_lock lock(mutex_);
  open_ = false;
  done_.wait(lock, [&] { return running_ == 0; });
  task_ = nullptr;
}

void WorkerPool::Loop(int index) {
  unsigned seen = 0;
  for (;;) {
    // Steps of a painting follow each other within a millisecond or so: a thread that
    // looks out for the next one a little while finds it without being woken.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (generation_.load(std::memory_order_acquire) == seen &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return generation_.load() != seen; });
    seen = generation_.load();
    if (quit_) return;
    if (!open_) continue;
    const std::function<void(int)>* task = task_;
    ++running_;
    lock.unlock();
    (*task)(index);
    lock.lock();
    if (--running_ == 0 && !open_) done_.notify_one();
  }
}

}  // namespace tess
