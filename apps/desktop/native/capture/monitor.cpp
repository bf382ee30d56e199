#include "capture/monitor.hpp"

#include <iostream>
#include <string>
#include <utility>

#include "app/front_app.hpp"
#include "capture/peek_notice.hpp"
#include "capture/store_image.hpp"
#include "clipboard_core/sensitive.hpp"
#include "foundation/error.hpp"
#include "foundation/utf8.hpp"

namespace vorlix::capture {

namespace pi = platform_integration;

namespace {

void diagnostic(std::string line) {
  line += '\n';
  std::cerr << line << std::flush;
}

}  // namespace

ClipboardMonitor::ClipboardMonitor(AppState& state, shell::Shell& shell, pi::Platform platform)
    : state_(state), shell_(shell), platform_(platform) {}

bool ClipboardMonitor::start() {
  try {
    last_ = platform_.clipboard.change_count();
    return true;
  } catch (const pi::PlatformError&) {
    diagnostic("clipboard unavailable: " + std::string(kUnsupportedClipboard));
    return false;
  }
}

void ClipboardMonitor::run(std::stop_token stop) {
  if (!start()) return;
  std::chrono::milliseconds wait = kPollPeriod;
  while (!stop.stop_requested()) {
    try {
      platform_.clipboard.wait_for_change(last_, wait);
    } catch (const pi::PlatformError&) {
      platform_.clock.sleep(kPollPeriod);  // no clipboard for the moment: poll until it is back
    }
    if (stop.stop_requested()) break;
    const std::int64_t seen = last_;
    tick();
    if (last_ == seen && !retry_) {
      idle();
      // While the disk is full the idle step is what notices room again, so it keeps polling.
      wait = state_.storage_full.load() ? kPollPeriod : rest_wait_;
    } else {
      wait = kPollPeriod;
    }
  }
}

void ClipboardMonitor::idle() {
  if (state_.storage_full.load()) {
    if (!storage_.room_again()) return;
    // The copy refused for want of room is saved now if it is still on the clipboard.
    if (refused_ && *refused_ == last_) last_ = *refused_ - 1;
    refused_.reset();
  }
  try {
    auto store = state_.lock_store();
    if (store->checkpoint_due()) store->checkpoint();
  } catch (const std::exception& e) {
    storage_.failed(e);
    log_.write(std::string("checkpoint failed: ") + e.what());
  }
}

void ClipboardMonitor::tick() {
  std::int64_t count = 0;
  try {
    count = platform_.clipboard.change_count();
  } catch (const pi::PlatformError&) {
    return;  // the display went away for a moment; the next poll asks again
  }
  const bool again = retry_ && retry_->count == count;
  if (count == last_ && !again) return;
  if (!again) retry_.reset();
  // Taken before the pause test, so copies made while paused are never recorded later.
  last_ = count;
  if (state_.paused.load() || platform_.clipboard.own_change(count)) {
    retry_.reset();
    return;
  }

  std::optional<Captured> captured;
  const int tries = retry_ ? retry_->tries + 1 : 1;
  retry_.reset();
  try {
    captured = capture(count, tries == kReadTries);
  } catch (const Unanswered& e) {
    if (tries < kReadTries) {
      retry_ = Retry{count, tries};
    } else {
      log_.write(std::string("capture skipped: ") + e.what());
    }
    return;
  } catch (const std::exception& e) {
    if (storage_.failed(e)) refused_ = count;
    log_.write(std::string("capture skipped: ") + e.what());
    return;
  }
  if (!captured) return;
  storage_.saved();

  shell_.emit("history-changed");
  show_peek(state_, shell_, captured->front, captured->id);
  if (state_.capture_count.fetch_add(1) + 1 >= kRetentionEvery) {
    state_.capture_count.store(0);
    state_.enforce_retention_soon();
  }
}

std::optional<ClipboardMonitor::Captured> ClipboardMonitor::capture(std::int64_t count,
                                                                    bool last_try) {
  const Settings settings = state_.settings();

  // An excluded application's copy is never read, not even to be dropped. Asked afresh: the
  // remembered answer may still name the palette that the user has just left.
  const std::optional<pi::FrontApp> front = platform_.apps.front_now();
  if (front && (settings.is_excluded(front->app_id) || is_own_app(*front))) return std::nullopt;

  pi::Clipboard& clipboard = platform_.clipboard;
  std::vector<std::string> types;
  try {
    types = offered_types(clipboard);
  } catch (const pi::PlatformError& e) {
    if (e.kind() == pi::PlatformError::Kind::Failed) throw Unanswered(e.what());
    throw;
  }
  if (settings.skip_concealed && is_concealed(types)) return std::nullopt;

  const std::uint64_t image_limit =
      settings.capture_images ? std::uint64_t{settings.max_image_mb} * 1'048'576 : 0;
  ClipboardSnapshot snapshot = read(clipboard, types, image_limit);
  if (clipboard.change_count() != count) return std::nullopt;
  // The last try keeps what did arrive, if anything.
  const bool nothing = snapshot.files.empty() && !snapshot.text && !snapshot.text_too_large &&
                       !snapshot.image && !snapshot.image_too_large;
  if (snapshot.timed_out && (!last_try || nothing)) {
    throw Unanswered("the clipboard's owner did not deliver its contents within 3 s");
  }

  clipboard_core::Capture record;
  record.files = std::move(snapshot.files);
  record.text = std::move(snapshot.text);
  record.html = std::move(snapshot.html);
  if (front) {
    std::string name = to_app_record(*front).name;
    if (!name.empty()) record.source_app = std::move(name);
  }

  if (record.text || snapshot.text_too_large) {
    // A text too large to read is skipped whatever it holds.
    if (snapshot.text_too_large) return std::nullopt;
    if (settings.skip_secrets && record.files.empty() &&
        clipboard_core::looks_like_secret(*record.text)) {
      return std::nullopt;
    }
    if (record.text->size() > kMaxTextBytes) return std::nullopt;
    if (record.files.empty() && foundation::utf8::is_blank(*record.text)) return std::nullopt;
  } else if (snapshot.image) {
    record.image = store_image(state_, std::move(*snapshot.image));
  } else if (record.files.empty()) {
    return std::nullopt;
  }

  std::optional<std::int64_t> id;
  bool log_due = false;
  {
    auto store = state_.lock_store();
    id = store->save_capture(record).item_id();
    log_due = store->checkpoint_due();
  }
  if (log_due) state_.copy_log_soon();
  if (!id) return std::nullopt;
  return Captured{*id, front};
}

void spawn_monitor(std::shared_ptr<AppState> state, shell::Shell& shell, pi::Platform platform) {
  try {
    platform.spawner.spawn("clipboard-monitor", [state, &shell, platform] {
      ClipboardMonitor monitor(*state, shell, platform);
      monitor.set_rest_wait(kRestWait);
      monitor.run();
    });
  } catch (const pi::PlatformError& e) {
    foundation::fatal(std::string("monitor thread: ") + e.what());
  }
}

}  // namespace vorlix::capture
