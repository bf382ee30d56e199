// The threads that task commands run on.
//
// A job that blocks for long (an archive, a shell command, a paste that waits) must not hold up
// the ones behind it, so the pool starts another thread whenever a job arrives and no thread is
// idle, up to `max_threads`; only beyond that do jobs wait in line. Threads stay for the life of
// the pool. The destructor runs every job already submitted and then joins the threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorlix::commands {

class WorkerPool {
 public:
  static constexpr std::size_t kDefaultMaxThreads = 64;

  explicit WorkerPool(std::size_t max_threads = kDefaultMaxThreads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs `job` on a pool thread. A job must not throw (one that does ends the program).
  void submit(std::function<void()> job);

 private:
  void work();

  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace vorlix::commands
