// Running applications, the one in front, and activation that may take a while.
#include <algorithm>

#include "fake/state.hpp"

namespace platform_integration::fake {

// No timer applies a delayed activation: it lands when a caller, holding the mutex, comes here at
// or after `due`. With a delay of 50 asked for at time 100, `due` is 150, so a read at 149 still
// sees the old app and one at 150 sees the new.
void State::settle_locked() {
  if (!activation || clock.now() < activation->due) return;
  front = activation->app;
  activation.reset();
}

std::optional<FrontApp> FakeApps::front() {
  std::lock_guard lock(s_.mutex);
  s_.settle_locked();
  return s_.front;
}

bool FakeApps::activate(std::string_view app_id) {
  std::lock_guard lock(s_.mutex);
  // An activation already due must land before a new one can overwrite it.
  s_.settle_locked();
  std::string id(app_id);
  if (s_.failing_locked(Op::Activate)) {
    s_.note_locked(Event::Kind::Activate, id, "refused");
    return false;
  }
  auto it = std::find_if(s_.running.begin(), s_.running.end(),
                         [&](const FrontApp& app) { return app.app_id == app_id; });
  // An empty id is refused even if an entry has one; of several processes with one id, the first
  // in the list is taken.
  if (app_id.empty() || it == s_.running.end()) {
    s_.note_locked(Event::Kind::Activate, id, "not running");
    return false;
  }
  if (s_.activation_delay.count() > 0) {
    s_.activation = State::Activation{*it, s_.clock.now() + s_.activation_delay};
  } else {
    s_.front = *it;
  }
  s_.note_locked(Event::Kind::Activate, id);
  return true;
}

void FakeDesktop::set_front(std::optional<FrontApp> app) {
  std::lock_guard lock(state_->mutex);
  state_->activation.reset();  // the user's own switch wins over a pending one
  if (app) {
    auto& running = state_->running;
    // Id and pid must both match, so a second process of one app gets an entry of its own.
    auto it = std::find_if(running.begin(), running.end(), [&](const FrontApp& a) {
      return a.app_id == app->app_id && a.pid == app->pid;
    });
    if (it == running.end()) {
      running.push_back(*app);
    } else {
      *it = *app;
    }
  }
  state_->front = std::move(app);
}

void FakeDesktop::quit(std::string_view app_id) {
  std::lock_guard lock(state_->mutex);
  std::erase_if(state_->running, [&](const FrontApp& app) { return app.app_id == app_id; });
  if (state_->front && state_->front->app_id == app_id) state_->front.reset();
  // A pending activation would otherwise bring an app to the front after it has quit.
  if (state_->activation && state_->activation->app.app_id == app_id) {
    state_->activation.reset();
  }
}

// Counts for later activations; a pending one keeps the `due` it was given.
void FakeDesktop::set_activation_delay(std::chrono::milliseconds delay) {
  std::lock_guard lock(state_->mutex);
  state_->activation_delay = delay;
}

}  // namespace platform_integration::fake
