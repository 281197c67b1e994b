// The scheduler: jobs start in the order of their priority, a job cancelled before it
// starts never runs, a running one sees its flag, a parallel section shares its work among
// the threads that are free and never waits for one that is busy.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "render/scheduler.h"
#include "render/workers.h"

namespace tess {
namespace {

// A gate a job waits at until the test opens it.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false, reached = false;
  void Pass() {
    std::unique_lock lock(m);
    reached = true;
    cv.notify_all();
    cv.wait(lock, [&] { return open; });
  }
  void WaitReached() {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return reached; });
  }
  void Open() {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
};

TEST(Scheduler, JobsStartByPriorityThenInTheOrderTheyCame) {
  Scheduler s(1);
  Gate gate;
  const Job busy = s.Submit(Priority::Background, [&](const std::atomic<bool>&) { gate.Pass(); });
  gate.WaitReached();
  std::mutex m;
  std::string order;
  std::vector<Job> jobs;
  for (const auto& [p, name] : {std::pair{Priority::Background, 'b'},
                                {Priority::Export, 'e'},
                                {Priority::Interactive, 'i'},
                                {Priority::Export, 'f'},
                                {Priority::Interactive, 'j'}}) {
    jobs.push_back(s.Submit(p, [&, name = name](const std::atomic<bool>&) {
      std::lock_guard lock(m);
      order += name;
    }));
  }
  gate.Open();
  for (const Job& j : jobs) s.Wait(j);
  EXPECT_EQ(order, "ijefb");
  EXPECT_TRUE(busy->finished());
}

TEST(Scheduler, ACancelledJobNeverStartsOrSeesItsFlag) {
  Scheduler s(1);
  Gate gate;
  std::atomic<bool> sawFlag{false};
  const Job running = s.Submit(Priority::Export, [&](const std::atomic<bool>& cancelled) {
    gate.Pass();
    sawFlag = cancelled.load();
  });
  gate.WaitReached();
  std::atomic<bool> ran{false};
  const Job waiting =
      s.Submit(Priority::Interactive, [&](const std::atomic<bool>&) { ran = true; });
  s.Cancel(waiting);
  EXPECT_TRUE(waiting->finished());  // at once: it was only waiting
  s.Wait(waiting);
  s.Cancel(running);
  EXPECT_FALSE(running->finished());
  gate.Open();
  s.Wait(running);
  EXPECT_TRUE(sawFlag);
  EXPECT_FALSE(ran);
}

TEST(Scheduler, AJobThatThrowsStillEndsAndAHelperThatThrowsIsHeardOf) {
  Scheduler s(2);
  const Job failing =
      s.Submit(Priority::Export, [](const std::atomic<bool>&) { throw std::runtime_error("x"); });
  s.Wait(failing);
  std::atomic<bool> ran{false};
  const Job next = s.Submit(Priority::Export, [&](const std::atomic<bool>&) { ran = true; });
  s.Wait(next);
  EXPECT_TRUE(ran);
  // Whichever thread throws, the one that asked hears of it once the section is closed.
  for (int thrower : {0, 1}) {
    std::atomic<bool> joined{false};
    EXPECT_THROW(WorkerPool(2, &s).Run([&](int worker) {
      if (worker == 1) joined = true;
      while (!joined) std::this_thread::yield();
      if (worker == thrower) throw std::runtime_error("x");
    }),
                 std::runtime_error);
  }
}

// The work of a section is all done, each share once, whether the pool's threads are free
// or all busy with other jobs (then the calling thread does it alone).
TEST(Scheduler, AParallelSectionDoesAllItsWorkWithTheThreadsThatAreFree) {
  for (const bool othersBusy : {false, true}) {
    SCOPED_TRACE(othersBusy);
    Scheduler s(3);
    Gate gate;
    std::vector<Job> busy;
    if (othersBusy) {
      for (int k = 0; k < 3; ++k) {
        busy.push_back(
            s.Submit(Priority::Background, [&](const std::atomic<bool>&) { gate.Pass(); }));
      }
      gate.WaitReached();
    }
    std::vector<std::atomic<int>> done(10000);
    std::atomic<int> next{0}, maxWorker{0};
    WorkerPool pool(4, &s);
    pool.Run([&](int worker) {
      for (int k; (k = next.fetch_add(1)) < static_cast<int>(done.size());) ++done[k];
      int seen = maxWorker.load();
      while (worker > seen && !maxWorker.compare_exchange_weak(seen, worker)) {
      }
    });
    for (const auto& d : done) ASSERT_EQ(d.load(), 1);
    EXPECT_LE(maxWorker.load(), 3);
    gate.Open();
    for (const Job& j : busy) s.Wait(j);
  }
}

// A job's sections have the job's priority, and a job may run sections of its own.
TEST(Scheduler, SectionsInsideJobs) {
  Scheduler s(4);
  std::atomic<int> sum{0};
  Priority seen = Priority::Background;
  const Job job = s.Submit(Priority::Interactive, [&](const std::atomic<bool>&) {
    seen = Scheduler::CurrentPriority();
    std::atomic<int> next{0};
    WorkerPool(4, &s).Run([&](int) {
      for (int k; (k = next.fetch_add(1)) < 1000;) sum += k;
    });
  });
  s.Wait(job);
  EXPECT_EQ(seen, Priority::Interactive);
  EXPECT_EQ(sum.load(), 999 * 1000 / 2);
}

// An export that holds every thread gives one up between two pieces of its work when a
// preview comes, and takes it back once the preview has its thread: the export's driver
// waits here until the preview has run, which it could not without a helper leaving.
TEST(Scheduler, AHelperLeavesItsSectionForAMoreUrgentJob) {
  Scheduler s(2);
  WorkerPool pool(3, &s);
  std::atomic<bool> previewRan{false}, helping{false};
  std::atomic<int> helpersLeft{0}, shares{0};
  Job preview;
  const Job exportJob = s.Submit(Priority::Export, [&](const std::atomic<bool>&) {
    std::atomic<int> next{0};
    pool.Run([&](int worker) {
      if (worker == 0) {
        while (!helping) std::this_thread::yield();
        preview =
            s.Submit(Priority::Interactive, [&](const std::atomic<bool>&) { previewRan = true; });
        while (!previewRan) std::this_thread::yield();
      } else {
        helping = true;
      }
      for (;;) {
        if (pool.ShouldLeave(worker)) {
          ++helpersLeft;
          return;
        }
        if (next.fetch_add(1) >= 1000 && previewRan) return;
        ++shares;
      }
    });
  });
  s.Wait(exportJob);
  s.Wait(preview);
  EXPECT_TRUE(previewRan);
  EXPECT_GE(helpersLeft.load(), 1);
  EXPECT_FALSE(pool.ShouldLeave(0));
}

// So it does for a more urgent section outside the jobs, as the show's frames are coloured
// on the window's thread while the next picture paints on every thread: the frame's section
// gets its helper, and the export's driver carries on alone meanwhile.
TEST(Scheduler, AHelperLeavesItsSectionForAMoreUrgentSection) {
  Scheduler s(2);
  WorkerPool exportPool(3, &s);
  std::atomic<bool> helping{false}, helped{false}, givenUp{false};
  const Job exportJob = s.Submit(Priority::Export, [&](const std::atomic<bool>&) {
    exportPool.Run([&](int worker) {
      if (worker != 0) helping = true;
      while (!helped && !givenUp) {
        if (exportPool.ShouldLeave(worker)) return;
        std::this_thread::yield();
      }
    });
  });
  while (!helping) std::this_thread::yield();
  WorkerPool frame(2, &s, Priority::Interactive);
  frame.Run([&](int worker) {
    if (worker != 0) {
      helped = true;
      return;
    }
    // A bound, so that a scheduler that never lends the helper fails instead of hanging.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!helped && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    givenUp = !helped;
  });
  s.Wait(exportJob);
  EXPECT_FALSE(givenUp);
}

TEST(Scheduler, GoingCancelsWhatWaitsAndEndsWhatRuns) {
  std::atomic<bool> sawFlag{false}, ran{false};
  Gate gate;
  Job waiting;
  {
    Scheduler s(1);
    s.Submit(Priority::Export, [&](const std::atomic<bool>& cancelled) {
      gate.Pass();
      while (!cancelled) std::this_thread::yield();
      sawFlag = true;
    });
    gate.WaitReached();
    waiting = s.Submit(Priority::Export, [&](const std::atomic<bool>&) { ran = true; });
    gate.Open();
  }
  EXPECT_TRUE(sawFlag);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(waiting->finished());
  EXPECT_TRUE(waiting->cancelled());
}

}  // namespace
}  // namespace tess
