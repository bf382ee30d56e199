// The clipboard: one offer and its change count.
#include "fake/state.hpp"

namespace platform_integration::fake {
namespace {

// Throws while Op::Clipboard is refused. Each call uses up one of a limited number of refusals, so
// call it once per attempt.
void check_reachable_locked(State& s) {
  if (auto message = s.failing_locked(Op::Clipboard)) {
    throw PlatformError(PlatformError::Kind::Unavailable, *message);
  }
}

// Lists the types in the offer's order, separated by spaces, for the log.
std::string joined_types(const Offer& offer) {
  std::string out;
  for (const TypedData& entry : offer.entries) {
    if (!out.empty()) out += ' ';
    out += entry.type;
  }
  return out;
}

const char* outcome(Fetched::Status status) {
  switch (status) {
    case Fetched::Status::Ok:
      return "";
    case Fetched::Status::Missing:
      return "missing";
    case Fetched::Status::TooLarge:
      return "too large";
    case Fetched::Status::Timeout:
      return "timeout";
  }
  return "";
}

}  // namespace

std::int64_t FakeClipboard::change_count() {
  std::lock_guard lock(s_.mutex);
  check_reachable_locked(s_);
  return s_.count;
}

// Time is virtual here, so a copy does not cut the wait short: the caller sleeps the whole
// timeout on the fake clock unless the count had moved already, as with a polling backend.
std::int64_t FakeClipboard::wait_for_change(std::int64_t seen, std::chrono::milliseconds timeout) {
  {
    // This lock ends before the sleep, which may block until another thread advances the clock;
    // that thread can still use the desktop meanwhile.
    std::lock_guard lock(s_.mutex);
    check_reachable_locked(s_);
    // A count that has already moved is answered at once, and no virtual time passes.
    if (s_.count != seen) return s_.count;
  }
  s_.clock.sleep(timeout);
  std::lock_guard lock(s_.mutex);
  // Checked again because the clipboard may have become unreachable during the sleep.
  check_reachable_locked(s_);
  return s_.count;
}

std::vector<std::string> FakeClipboard::targets() {
  std::lock_guard lock(s_.mutex);
  check_reachable_locked(s_);
  return s_.offer.types();
}

Fetched FakeClipboard::fetch(std::string_view type, std::size_t max_bytes,
                             std::chrono::milliseconds timeout) {
  Fetched result;
  // The hook is copied under the lock and run after its release, so it can call back into the
  // desktop, for instance to make an external copy. The result is settled by then and does not
  // change.
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(s_.mutex);
    check_reachable_locked(s_);
    const std::string* bytes = s_.offer.find(type);
    // A delay equal to the timeout is already too slow: with a delay of 300, a timeout of 300
    // gives Timeout and one of 301 gives Ok. Without a delay no fetch is slow, even with a timeout
    // of 0.
    const bool slow = s_.fetch_delay.count() > 0 && s_.fetch_delay >= timeout;
    // A refusal is consumed only by a fetch that would otherwise have reached the owner.
    if (bytes == nullptr) {
      result.status = Fetched::Status::Missing;
    } else if (slow || s_.failing_locked(Op::Fetch)) {
      // A timeout costs the caller the whole timeout in virtual time, whether it came from the
      // delay or from a refusal.
      s_.clock.advance(timeout);
      result.status = Fetched::Status::Timeout;
    } else {
      s_.clock.advance(s_.fetch_delay);
      // The size is checked after the delay has been charged, so a value that is too large costs
      // as much time as one that fits.
      if (bytes->size() > max_bytes) {
        result.status = Fetched::Status::TooLarge;
      } else {
        result.status = Fetched::Status::Ok;
        result.bytes = *bytes;
      }
    }
    s_.note_locked(Event::Kind::Fetch, std::string(type), outcome(result.status));
    hook = s_.fetch_hook;
  }
  if (hook) hook(std::string(type));
  return result;
}

std::int64_t FakeClipboard::publish(Offer offer) {
  std::lock_guard lock(s_.mutex);
  // Reachability comes first, so an unreachable clipboard does not use up a refusal meant for
  // Op::Publish. Either failure leaves the offer and the count as they were.
  if (auto message = s_.failing_locked(Op::Clipboard)) {
    s_.note_locked(Event::Kind::Publish, joined_types(offer), "unavailable");
    throw PlatformError(PlatformError::Kind::Unavailable, *message);
  }
  if (auto message = s_.failing_locked(Op::Publish)) {
    s_.note_locked(Event::Kind::Publish, joined_types(offer), "refused");
    throw PlatformError(PlatformError::Kind::Failed, *message);
  }
  // The new count is remembered as our own. external_copy() raises the same count without this,
  // which is how own_change() tells the two apart.
  s_.own.add(++s_.count);
  std::string subject = "#" + decimal(s_.count);
  // The types must be read before the offer is moved away. The subject becomes, for example, "#5
  // text/plain text/html", or just "#5" for an empty offer.
  if (!offer.entries.empty()) subject += " " + joined_types(offer);
  s_.offer = std::move(offer);
  s_.note_locked(Event::Kind::Publish, std::move(subject));
  return s_.count;
}

// Looks only at the remembered counts, so it answers even while the clipboard is unreachable.
bool FakeClipboard::own_change(std::int64_t count) {
  std::lock_guard lock(s_.mutex);
  return s_.own.contains(count);
}

std::int64_t FakeDesktop::external_copy(Offer offer) {
  std::lock_guard lock(state_->mutex);
  state_->offer = std::move(offer);
  return ++state_->count;
}

Offer FakeDesktop::offer() const {
  std::lock_guard lock(state_->mutex);
  return state_->offer;
}

void FakeDesktop::set_fetch_delay(std::chrono::milliseconds delay) {
  std::lock_guard lock(state_->mutex);
  // A negative delay becomes zero, so fetch() never has a negative time to charge.
  state_->fetch_delay = delay.count() > 0 ? delay : std::chrono::milliseconds(0);
}

void FakeDesktop::set_fetch_hook(std::function<void(const std::string& type)> hook) {
  std::lock_guard lock(state_->mutex);
  state_->fetch_hook = std::move(hook);
}

}  // namespace platform_integration::fake
