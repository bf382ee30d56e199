/*
 * Judges from a failed save whether the disk is full, and keeps the shared flag, the tray tooltip
 * and the pages in step with the verdict. failed() raises the flag, saved() and room_again() lower
 * it, and all three change it through set_full().
 */
#include "capture/storage_watch.hpp"

#include <sys/statvfs.h>

#include <cerrno>
#include <iostream>

#include "app/tray.hpp"
#include "clipboard_core/error.hpp"
#include "image_tools/error.hpp"

namespace vorlix::capture {

std::optional<std::uint64_t> free_bytes(const std::string& path) {
  struct statvfs fs {};
  if (::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
  // The block count is in units of f_frsize and is widened before multiplying: 1000 blocks of 4096
  // give 4096000 bytes.
  return std::uint64_t{fs.f_bavail} * fs.f_frsize;
}

bool StorageWatch::failed(const std::exception& e) {
  const auto* store_error = dynamic_cast<const clipboard_core::StoreError*>(&e);
  bool full = store_error != nullptr && store_error->is_disk_full();
  // An image file that could not be written carries the system's error number.
  if (const auto* image_error = dynamic_cast<const image_tools::ImageError*>(&e)) {
    full = full || image_error->os_error() == ENOSPC;
  }
  // An error that does not itself report a full disk still counts as one with under 1 MiB free; if
  // the free space cannot be read, the answer stays false.
  if (!full) {
    const std::optional<std::uint64_t> room = free_bytes(state_.data_dir);
    full = room && *room < kLowRoomBytes;
  }
  if (full && !state_.storage_full.load()) {
    std::cerr << "copies are not saved: the disk holding " + state_.data_dir + " is full\n"
              << std::flush;
    set_full(true);
  }
  return full;
}

void StorageWatch::saved() {
  if (state_.storage_full.load()) {
    std::cerr << "copies are saved again\n" << std::flush;
    set_full(false);
  }
}

bool StorageWatch::room_again() {
  const std::optional<std::uint64_t> room = free_bytes(state_.data_dir);
  // With 5 MiB free the flag stays up, although failed() would not raise it for that amount.
  if (!room || *room < kRoomAgainBytes) return false;
  std::cerr << "copies are saved again: the disk has room\n" << std::flush;
  set_full(false);
  return true;
}

void StorageWatch::set_full(bool full) {
  // Stored before the event, so a page that asks for the status on hearing it gets the new value.
  state_.storage_full.store(full);
  shell_.set_tray_tooltip(tray_title(state_.paused.load(), state_.settings().german(), full));
  shell_.emit("monitor-changed");
}

}  // namespace vorlix::capture
