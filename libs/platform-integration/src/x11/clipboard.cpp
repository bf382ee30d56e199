/*
 * Starts and stops the clipboard's thread and keeps the change count that callers read or wait on.
 * The count, the availability and the stop flag share mutex_, and changed_ announces their
 * changes. After the server is lost the thread calls reconnect(), which swaps in new connections.
 */
#include "x11/clipboard.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform_integration/error.hpp"
#include "x11/clipboard_owner.hpp"
#include "x11/clipboard_reader.hpp"
#include "x11/selection_io.hpp"

namespace platform_integration::x11 {

X11Clipboard::X11Clipboard(std::string display_name) : display_name_(std::move(display_name)) {
  owner_ = std::make_unique<Owner>(display_name_);
  reader_ = std::make_unique<Reader>(display_name_);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) {
    throw PlatformError(PlatformError::Kind::Failed, "cannot create the clipboard's wake-up file");
  }
  // Started last, since run() uses owner_ and wake_fd_ at once.
  thread_ = std::thread([this] { run(); });
}

X11Clipboard::~X11Clipboard() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The thread may rest in two places: the condition variable ends its pause between reconnect
  // attempts, the write to wake_fd_ ends its poll.
  changed_.notify_all();
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
  thread_.join();
  ::close(wake_fd_);
}

void X11Clipboard::check_available() {
  std::lock_guard lock(mutex_);
  if (!available_) throw unavailable();
}

std::int64_t X11Clipboard::change_count() {
  std::lock_guard lock(mutex_);
  if (!available_) throw unavailable();
  return count_;
}

std::int64_t X11Clipboard::wait_for_change(std::int64_t seen, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return count_ != seen || !available_ || stopping_; });
  if (!available_) throw unavailable();
  return count_;
}

// Opens both connections afresh after the server went away; on success the clipboard is
// available again and the count moves once, since the clipboard may have changed meanwhile.
void X11Clipboard::reconnect() {
  std::unique_ptr<Owner> owner;
  std::unique_ptr<Reader> reader;
  try {
    owner = std::make_unique<Owner>(display_name_);
    reader = std::make_unique<Reader>(display_name_);
  } catch (const PlatformError&) {
    return;
  }
  // Waits for a running fetch, which holds a reference to the old reader.
  std::lock_guard reading(reader_mutex_);
  std::lock_guard lock(mutex_);
  owner_ = std::move(owner);
  reader_ = std::move(reader);
  // Atom numbers belong to one run of the server, so the cached list is void.
  targets_count_.reset();
  ++count_;
  available_ = true;
  changed_.notify_all();
}

bool X11Clipboard::own_change(std::int64_t count) {
  std::lock_guard lock(mutex_);
  return own_.contains(count);
}

}  // namespace platform_integration::x11
