#include "commands/run_flag.hpp"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace vorlix::commands {

namespace {

// The flags of the runs under way. Entries live exactly as long as their run, which ends before
// its state does, so a state's address names only its own runs.
struct Runs {
  std::mutex mutex;
  std::vector<std::pair<const AppState*, std::atomic<bool>*>> flags;
};

Runs& runs() {
  static Runs r;
  return r;
}

}  // namespace

RunFlag::RunFlag(AppState& state, std::uint64_t asked) : state_(state) {
  std::lock_guard lock(runs().mutex);
  if (asked < state_.cancelled_before.load()) flag_.store(true);
  runs().flags.emplace_back(&state_, &flag_);
}

RunFlag::~RunFlag() {
  std::lock_guard lock(runs().mutex);
  std::erase_if(runs().flags, [this](const auto& entry) { return entry.second == &flag_; });
}

void cancel_runs(AppState& state, std::uint64_t asked) {
  state.cancel->store(true);
  std::lock_guard lock(runs().mutex);
  if (asked > state.cancelled_before.load()) state.cancelled_before.store(asked);
  for (const auto& [owner, flag] : runs().flags) {
    if (owner == &state) flag->store(true);
  }
}

}  // namespace vorlix::commands
