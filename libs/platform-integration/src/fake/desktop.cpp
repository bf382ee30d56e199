// The desktop's construction, its failure switches and the permission.
#include "platform_integration/fake/desktop.hpp"

#include "fake/state.hpp"

namespace platform_integration::fake {
namespace {

// The default text for refuse() without a message. The operations that share "refused" are those
// whose callers drop the text and report the failure through their result.
std::string usual_message(Op op) {
  switch (op) {
    case Op::Clipboard:
      return "the X display cannot be reached";
    case Op::Publish:
      return "the clipboard could not be taken over";
    case Op::Keys:
      return "the key has no keycode in the current layout";
    case Op::KeyTap:
      return "the key tap could not be created";
    case Op::Launch:
      return "No such file or directory (os error 2)";
    case Op::SecretService:
      return "the Secret Service is not available";
    case Op::SecretWrite:
      return "the secret store refused the change";
    case Op::Fetch:
    case Op::Activate:
    case Op::Accessibility:
      break;
  }
  return "refused";
}

}  // namespace

// The log and the clock are used, not copied, so both must outlive the desktop.
FakeDesktop::FakeDesktop(EventLog& log, FakeClock& clock)
    : state_(std::make_unique<State>(log, clock)) {}

// Defined here, where State is a complete type, as unique_ptr needs in order to delete it.
FakeDesktop::~FakeDesktop() = default;

// This and the accessors below return parts of the one State, so their references last only as
// long as the desktop and all see the same data.
Clipboard& FakeDesktop::clipboard() {
  return state_->clipboard_api;
}
Apps& FakeDesktop::apps() {
  return state_->apps_api;
}
Keys& FakeDesktop::keys() {
  return state_->keys_api;
}
KeyTap& FakeDesktop::key_tap() {
  return state_->key_tap_api;
}
Accessibility& FakeDesktop::accessibility() {
  return state_->accessibility_api;
}
Permission& FakeDesktop::permission() {
  return state_->permission_api;
}
SecretStore& FakeDesktop::secrets() {
  return state_->secrets_api;
}
Launcher& FakeDesktop::launcher() {
  return state_->launcher_api;
}

// Makes the next `times` attempts at `op` fail. A new refusal replaces the earlier one rather than
// adding to it, and zero or less lifts it.
void FakeDesktop::refuse(Op op, std::string message, int times) {
  std::lock_guard lock(state_->mutex);
  if (times <= 0) {
    state_->faults.erase(op);
    return;
  }
  if (message.empty()) message = usual_message(op);
  state_->faults[op] = State::Fault{std::move(message), times};
}

void FakeDesktop::allow(Op op) {
  std::lock_guard lock(state_->mutex);
  state_->faults.erase(op);
}

void FakeDesktop::set_trusted(bool trusted) {
  std::lock_guard lock(state_->mutex);
  state_->trusted = trusted;
}

// Asking counts as an attempt: with `times` at 2, the first call leaves 1, the second removes the
// fault and the third finds none. Call it only where the operation would really be tried. kAlways
// is not counted down.
std::optional<std::string> State::failing_locked(Op op) {
  auto it = faults.find(op);
  if (it == faults.end()) return std::nullopt;
  // Copied first, because the erase below destroys the fault and its text.
  std::string message = it->second.message;
  if (it->second.times != kAlways && --it->second.times == 0) faults.erase(it);
  return message;
}

// The log has a lock of its own, taken here inside the desktop's; adding under both keeps the log
// in the order of the state changes.
void State::note_locked(Event::Kind kind, std::string subject, std::string outcome) {
  log.add(Event{kind, std::move(subject), std::move(outcome)});
}

bool FakePermission::trusted() {
  std::lock_guard lock(s_.mutex);
  return s_.trusted;
}

}  // namespace platform_integration::fake
