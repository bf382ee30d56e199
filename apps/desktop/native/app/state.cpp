#include "app/state.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "foundation/paths.hpp"

namespace vorlix {

namespace fs = std::filesystem;

AppState::AppState(std::string data_dir_in, clipboard_core::Store store, Settings settings)
    : data_dir(std::move(data_dir_in)),
      images_dir(foundation::paths::join(data_dir, "images")),
      store_(std::move(store)),
      reader_(store_.open_reader()),
      search_(store_.open_reader()),
      peer_(store_.open_peer()),
      settings_(std::move(settings)) {}

Locked<clipboard_core::Store> AppState::lock_store() {
  {
    std::lock_guard waiting(waiting_mutex_);
    ++store_waiting_;
  }
  std::unique_lock lock(store_mutex_);
  {
    std::lock_guard waiting(waiting_mutex_);
    --store_waiting_;
  }
  waiting_done_.notify_all();
  return {std::move(lock), store_};
}

Locked<clipboard_core::Store> AppState::lock_store_for_background() {
  for (;;) {
    {
      std::unique_lock waiting(waiting_mutex_);
      waiting_done_.wait(waiting, [&] { return store_waiting_ == 0; });
    }
    // The mutex does not queue its waiters: a step taking it again at once would overtake one
    // that waits, step after step, so the count is asked again once it is held.
    std::unique_lock lock(store_mutex_);
    std::lock_guard waiting(waiting_mutex_);
    if (store_waiting_ == 0) return {std::move(lock), store_};
  }
}

bool AppState::store_wanted() {
  std::lock_guard waiting(waiting_mutex_);
  return store_waiting_ > 0;
}

Locked<const clipboard_core::Store> AppState::read_store() {
  if (!reader_) return {store_mutex_, store_};
  return {reader_mutex_, *reader_};
}

Locked<const clipboard_core::Store> AppState::lock_search() {
  if (!search_) return {store_mutex_, store_};
  return {search_mutex_, *search_};
}

std::shared_ptr<clipboard_core::SearchTurns> AppState::search_turns() const {
  // Set when the store was opened and never replaced, so reading it needs no lock.
  return search_ ? search_->search_turns() : store_.search_turns();
}

Settings AppState::settings() const {
  std::shared_lock lock(settings_mutex_);
  return settings_;
}

void AppState::replace_settings(Settings settings) {
  std::unique_lock lock(settings_mutex_);
  settings_ = std::move(settings);
}

std::optional<AppRecord> AppState::previous_app() const {
  std::lock_guard lock(previous_app_mutex_);
  return previous_app_;
}

void AppState::set_previous_app(AppRecord app) {
  std::lock_guard lock(previous_app_mutex_);
  previous_app_ = std::move(app);
}

namespace {

// Entries removed while the store is held once: removing a large text zeroes megabytes.
constexpr std::uint32_t kRetentionBatch = 1;

}  // namespace

std::uint64_t AppState::enforce_retention() {
  const Settings current = settings();
  std::uint64_t count = 0;
  for (;;) {
    clipboard_core::DeletedItems removed;
    bool log_due = false;
    try {
      auto store = lock_store_for_background();
      removed =
          store->enforce_retention(current.history_limit, current.retention_days, kRetentionBatch);
      log_due = store->checkpoint_due();
    } catch (const std::exception&) {
      break;  // what was not removed is retried next time
    }
    delete_files(removed.files);
    count += removed.count;
    // The zeroed pages of large entries fill the log fast; copied as they come, the log starts
    // over instead of growing until a commit of a capture has to copy it.
    if (log_due) copy_log();
    if (removed.count < kRetentionBatch) break;
  }
  if (count > 0) scrub_soon();
  return count;
}

void AppState::copy_log() {
  if (!peer_) return;
  try {
    std::lock_guard lock(peer_mutex_);
    peer_->checkpoint();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write-ahead log copy: %s\n", e.what());
  }
}

void AppState::copy_log_soon() {
  if (copy_waiting_.exchange(true)) return;
  run_soon([this] {
    copy_waiting_.store(false);
    copy_log();
  });
}

void AppState::set_background_runner(Runner runner) {
  std::lock_guard lock(runner_mutex_);
  runner_ = std::move(runner);
}

void AppState::scrub_soon() {
  if (scrub_waiting_.exchange(true)) return;
  auto job = [this] {
    // Cleared first: a removal that commits while this scrub runs asks for another.
    scrub_waiting_.store(false);
    try {
      for (;;) {
        bool log_due = false;
        {
          auto store = lock_store_for_background();
          if (!store->scrub_step()) break;
          log_due = store->checkpoint_due();
        }
        // Copied as it fills, the log starts over instead of growing: its file keeps the size of
        // its longest stretch, and the reset under the lock takes longer the larger it is.
        if (log_due) copy_log();
      }
      // The long part of the log's reset, copying it into the database file, goes on while
      // captures write; the reset under the lock then has little left to copy.
      copy_log();
      auto store = lock_store_for_background();
      store->reset_log();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "search index rewrite: %s\n", e.what());
    }
  };
  run_soon(std::move(job));
}

void AppState::enforce_retention_soon() {
  if (retention_waiting_.exchange(true)) return;
  run_soon([this] {
    retention_waiting_.store(false);
    enforce_retention();
  });
}

void AppState::enforce_retention_soon(std::function<void(std::uint64_t)> done) {
  run_soon([this, done = std::move(done)] { done(enforce_retention()); });
}

void AppState::run_soon(std::function<void()> job) {
  {
    // Held while submitting, so the runner cannot be cleared and its pool destroyed meanwhile.
    std::lock_guard lock(runner_mutex_);
    if (runner_) {
      runner_(std::move(job));
      return;
    }
  }
  job();
}

namespace {

bool has_parent_component(const fs::path& p) {
  return std::any_of(p.begin(), p.end(), [](const fs::path& c) { return c == ".."; });
}

// True when `p` lies below `root` (both canonical), never `root` itself.
bool strictly_inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (q == p.end() || *r != *q) return false;
  }
  return q != p.end();
}

}  // namespace

void AppState::delete_files(const std::vector<std::string>& paths) const {
  std::error_code ec;
  const fs::path root = fs::canonical(images_dir, ec);
  if (ec) return;
  for (const std::string& text : paths) {
    const fs::path p(text);
    if (!p.is_absolute() || has_parent_component(p)) continue;
    if (fs::symlink_status(p, ec).type() != fs::file_type::regular || ec) continue;
    const fs::path real = fs::canonical(p, ec);
    if (ec || !strictly_inside(root, real)) continue;
    ::unlink(real.c_str());  // never removes a folder; a file already gone is fine
  }
}

}  // namespace vorlix
