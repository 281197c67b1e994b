// Threads that stay for a whole painting, so that its bands and the compression of its rows
// use threads already running: starting threads anew for every step costs a few
// milliseconds each time, as much as compressing a screen's picture takes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tess {

class WorkerPool {
 public:
  // threads in all, the calling thread of Run among them.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int size() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs task on the calling thread (as worker 0) and on the pool's threads that are free
  // to join (as 1, 2, ...), and returns when every one of them has returned. The task takes
  // its share of the work itself, from a counter shared by all, so it must not rely on how
  // many threads join. One Run at a time.
  void Run(const std::function<void(int worker)>& task);

 private:
  void Loop(int index);

  // Started by a thread of their own, so that the first Run begins at once and the threads
  // join it as they come up: starting fourteen threads one after the other takes about a
  // millisecond, a sixtieth of a screen's picture on all cores.
  std::thread starter_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::atomic<unsigned> generation_{0};
  const std::function<void(int)>* task_ = nullptr;
  bool open_ = false, quit_ = false;
  int running_ = 0;
};

}  // namespace tess
