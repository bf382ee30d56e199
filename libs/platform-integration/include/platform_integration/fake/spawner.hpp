// Threads without threads: each body runs on the caller's thread, at once or when the test says.
// Every spawn is logged with the name the system would show ("spawn clipboard-monit").
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "platform_integration/fake/event_log.hpp"
#include "platform_integration/spawner.hpp"

namespace platform_integration::fake {

class FakeSpawner final : public Spawner {
 public:
  enum class Mode {
    Inline,  // spawn() runs the body before it returns; its exceptions reach the caller
    Queue,   // spawn() keeps the body until run_next() or run_all()
  };

  explicit FakeSpawner(EventLog* log = nullptr, Mode mode = Mode::Inline);

  void spawn(std::string name, std::function<void()> body) override;

  std::size_t pending() const;
  // Runs the oldest kept body on the caller's thread; false when none is kept.
  bool run_next();
  // Runs kept bodies, those they spawn included, until none is left; answers how many ran.
  std::size_t run_all();

 private:
  EventLog* log_;
  Mode mode_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace platform_integration::fake
