// The cancel flags of the long runs: droplets, workflows, terminal commands and ZIP extraction.
// This is the one way to stop them: a run creates a RunFlag and hands flag() to the code that
// runs, which stops once it is set; the cancel commands call cancel_runs.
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
// order `asked` that have yet to start (AppState::cancelled_before), and AppState::cancel.
void cancel_runs(AppState& state, std::uint64_t asked);

}  // namespace vorlix::commands
