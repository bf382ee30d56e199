/*
 * Stands in for real threads: a body is either run on the caller's thread inside spawn, or queued
 * until run_next or run_all takes it out in the order it was spawned.
 */
#include "platform_integration/fake/spawner.hpp"

#include <utility>

namespace platform_integration::fake {

FakeSpawner::FakeSpawner(EventLog* log, Mode mode) : log_(log), mode_(mode) {}

void FakeSpawner::spawn(std::string name, std::function<void()> body) {
  {
    std::lock_guard lock(mutex_);
    if (log_ != nullptr) log_->add({Event::Kind::Spawn, thread_name(name), {}});
    if (mode_ == Mode::Queue) {
      queue_.push_back(std::move(body));
      return;
    }
  }
  // Called with the mutex released, so the body may itself use this spawner.
  body();
}

std::size_t FakeSpawner::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

bool FakeSpawner::run_next() {
  std::function<void()> body;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    body = std::move(queue_.front());
    queue_.pop_front();
  }
  body();
  return true;
}

std::size_t FakeSpawner::run_all() {
  // A body queued by another body during this loop is run and counted too.
  std::size_t ran = 0;
  while (run_next()) ++ran;
  return ran;
}

}  // namespace platform_integration::fake
