/*
 * Keeps a virtual time that moves only through advance() or, in Advance mode, through sleep()
 * itself. In the other mode a sleeper records its wake time and blocks until advance() reaches it,
 * while another thread can use wait_for_sleepers() to learn that it is blocked. One mutex and one
 * condition variable serve both kinds of waiting.
 */
#include "platform_integration/fake/clock.hpp"

#include <charconv>
#include <iterator>
#include <string>

namespace platform_integration::fake {

FakeClock::FakeClock(EventLog* log, Mode mode) : log_(log), mode_(mode) {}

std::chrono::milliseconds FakeClock::now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void FakeClock::sleep(std::chrono::milliseconds duration) {
  if (duration.count() < 0) duration = std::chrono::milliseconds(0);
  std::unique_lock lock(mutex_);
  // Logged under the clock's lock so that the log's order of sleeps is the order of their ends.
  if (log_ != nullptr) {
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, duration.count()).ptr;
    log_->add({Event::Kind::Sleep, std::string(digits, end), {}});
  }
  if (mode_ == Mode::Advance) {
    now_ += duration;
    changed_.notify_all();
    return;
  }
  const std::chrono::milliseconds wake = now_ + duration;
  auto entry = wakes_.insert(wake);
  // Wakes wait_for_sleepers(), whose count has just grown.
  changed_.notify_all();
  changed_.wait(lock, [&] { return now_ >= wake; });
  // Erasing by iterator removes this sleeper's entry alone, even if others share its wake time.
  wakes_.erase(entry);
}

void FakeClock::advance(std::chrono::milliseconds duration) {
  if (duration.count() <= 0) return;
  std::lock_guard lock(mutex_);
  now_ += duration;
  changed_.notify_all();
}

// Leaves out sleepers whose time has come but whose threads have not yet run: at time 100, wake
// times 100 and 150 count as one.
std::size_t FakeClock::sleepers_locked() const {
  return static_cast<std::size_t>(std::distance(wakes_.upper_bound(now_), wakes_.end()));
}

std::size_t FakeClock::sleepers() const {
  std::lock_guard lock(mutex_);
  return sleepers_locked();
}

// `limit` is real time, since virtual time may be standing still; false means it ran out.
bool FakeClock::wait_for_sleepers(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return sleepers_locked() >= count; });
}

}  // namespace platform_integration::fake
