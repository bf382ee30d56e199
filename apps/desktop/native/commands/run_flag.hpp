// The cancel flags of droplet, workflow and terminal runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/state.hpp"

namespace vorlix::commands {

// The cancel flag of one run, registered with the state while the run lasts. Each run has its
// own, so starting a run never clears the cancel of another one. `asked` is the order of the
// run's call (Call::order): a cancel that arrived after it but before the run's task started
// has set the flag already.
class RunFlag {
 public:
  RunFlag(AppState& state, std::uint64_t asked);
  ~RunFlag();
  RunFlag(const RunFlag&) = delete;
  RunFlag& operator=(const RunFlag&) = delete;

  const std::atomic<bool>& flag() const { return flag_; }

 private:
  AppState& state_;
  std::atomic<bool> flag_{false};
};

// Sets the flag of every run of `state` under way and of the runs asked for before the call of
// order `asked` that have yet to start, and the state's shared flag for the runs that still
// watch that one.
void cancel_runs(AppState& state, std::uint64_t asked);

}  // namespace vorlix::commands
