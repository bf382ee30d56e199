// Copies that cannot be saved because the data folder's file system is full.
//
// The first save refused for want of room tells the user once: AppState::storage_full goes up,
// the pages hear "monitor-changed" (monitor_status then answers "storageFull": true) and the
// tray's title says that copies are not saved. Between copies the monitor asks room_again();
// once the file system has room again the flag goes down the same ways. Nothing stored is
// touched: SQLite refuses a write it cannot finish whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "app/state.hpp"
#include "capture/diagnostic_limiter.hpp"
#include "shell/shell.hpp"

namespace vorlix::capture {

// Free space below which a failed save counts as a full disk, and the room a full disk needs
// again before saving resumes (so one small write does not bring the notice back at once).
inline constexpr std::uint64_t kLowRoomBytes = 1ull << 20;
inline constexpr std::uint64_t kRoomAgainBytes = 8ull << 20;
// Bytes an unprivileged writer may still use on the file system holding `path`; nothing when it
// cannot be told.
std::optional<std::uint64_t> free_bytes(const std::string& path);

class StorageWatch {
 public:
  // All three must outlive the watch.
  StorageWatch(AppState& state, shell::Shell& shell, DiagnosticLimiter& log)
      : state_(state), shell_(shell), log_(log) {}

  // After a failed save: true when it failed for want of room (the user is told on the first).
  bool failed(const std::exception& e);
  // After a save that went through: a full disk is over.
  void saved();
  // Between copies while the disk is full: true, and the user told, once there is room again.
  bool room_again();

 private:
  void set_full(bool full);

  AppState& state_;
  shell::Shell& shell_;
  DiagnosticLimiter& log_;
};

}  // namespace vorlix::capture
