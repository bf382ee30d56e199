// Starting background threads. Code that must be tested without real threads takes a Spawner;
// the fake one runs the body at once or keeps it for the test to run.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform_integration {

class Spawner {
 public:
  virtual ~Spawner() = default;

  // Runs `body` on a new detached thread named `name` (cut by thread_name; empty leaves the
  // thread unnamed). Throws PlatformError::Failed when no thread can be created.
  virtual void spawn(std::string name, std::function<void()> body) = 0;
};

// `name` cut to the 15 bytes a Linux thread name holds, never inside a UTF-8 sequence.
std::string thread_name(std::string_view name);

// Real threads. An exception escaping a body ends the program with one line naming the thread
// (not the exception's text, which may quote user data).
class ThreadSpawner final : public Spawner {
 public:
  void spawn(std::string name, std::function<void()> body) override;
};

}  // namespace platform_integration
