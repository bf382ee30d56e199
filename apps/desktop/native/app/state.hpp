// The one record the whole native side shares.
//
// Start-up builds it once and hands it out through a shared_ptr; it lives until the process ends
// and only its members change. Each member has its own guard, there is no lock over the whole:
//   store              mutex            lock_store(); background steps lock_store_for_background()
//   the reads' store   mutex            read_store(): the main thread's read-only connection
//   the searches' store mutex           lock_search(): read-only, one search at a time
//   current settings   read-write lock  settings() copies under the read lock, replace_settings()
//   paste stack        mutex            lock_stack()
//   previous app       mutex            previous_app(), set_previous_app()
//   flags, counters    atomics          relaxed loads and stores are enough: each stands alone
//   data_dir, images_dir                never change
//
// Lock rules: hold a lock only for the few reads and writes of its member and do slow work
// (deleting files, pasting, images, events) on copies after releasing it; the settings lock is
// never held with another; where the store and the stack are both needed the store is locked
// first, everywhere else they are taken one after the other; the previous-app lock is taken
// alone. No thread waits on the main thread while it holds a lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "app/front_app.hpp"
#include "app/paste_stack.hpp"
#include "app/settings.hpp"
#include "clipboard_core/store.hpp"

namespace vorlix {

// A member together with its held lock; the lock is released when this goes out of scope.
template <class T>
class Locked {
 public:
  Locked(std::mutex& mutex, T& value) : lock_(mutex), value_(&value) {}
  Locked(std::unique_lock<std::mutex> lock, T& value) : lock_(std::move(lock)), value_(&value) {}
  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  std::unique_lock<std::mutex> lock_;
  T* value_;
};

class AppState {
 public:
  // `data_dir` is the application data folder; the images folder is its "images".
  AppState(std::string data_dir, clipboard_core::Store store, Settings settings);
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  const std::string data_dir;
  const std::string images_dir;

  // The store for a caller someone waits for: a capture, a command.
  Locked<clipboard_core::Store> lock_store();
  // The store for one step of background work (a batch of retention, a step of the index
  // rewrite): taken only while no lock_store() caller waits, so such a caller waits for the step
  // in hand at most, however many steps follow.
  Locked<clipboard_core::Store> lock_store_for_background();
  // Whether a lock_store() caller waits for the store now.
  bool store_wanted();
  // The store for the main thread's reads: a read-only connection of its own, so a read never
  // waits while a removal, an index rewrite or a log reset holds the store. It sees what was
  // committed last. Taken by the main thread only, so its lock is never waited for; a store
  // without a file has no reader, and then this is the store itself under its lock.
  Locked<const clipboard_core::Store> read_store();
  // The store that history searches run on, off the main thread: read-only too, one search at a
  // time, each search stopping once a newer one has taken its turn (Store::list with a turn).
  Locked<const clipboard_core::Store> lock_search();
  // The turns of the searches on lock_search()'s store; taken without its lock.
  std::shared_ptr<clipboard_core::SearchTurns> search_turns() const;
  Locked<PasteStack> lock_stack() { return {stack_mutex_, stack_}; }

  // A copy of the current settings, taken under the read lock and released at once.
  Settings settings() const;
  // Makes `settings` current under the write lock. Only the settings command calls this.
  void replace_settings(Settings settings);

  // The application that was in front before the palette opened; never the program itself.
  std::optional<AppRecord> previous_app() const;
  void set_previous_app(AppRecord app);

  std::atomic<bool> paused{false};              // while true nothing is recorded
  std::atomic<bool> storage_full{false};        // copies are not saved: the disk is full
  std::atomic<bool> island_pinned{false};       // the island stays open after a paste
  std::atomic<std::uint64_t> capture_count{0};  // captures since retention last ran
  // Set by every cancel of the long runs (commands/run_flag.hpp); no run reads it.
  const std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  // The runs asked for before the call with this order (Call::order) are cancelled, also one
  // whose task has not started yet: its RunFlag (commands/run_flag.hpp) starts set.
  std::atomic<std::uint64_t> cancelled_before{0};

  // Applies the history limit and the retention days of the current settings to the store and
  // deletes the removed items' image files. Answers the number of removed items; 0 when the store
  // failed, and nothing is deleted then. Removes a few entries at a time, each time taking the
  // store's lock anew, so that a capture waiting for it waits for a few entries' removal only.
  std::uint64_t enforce_retention();
  // The same on the background runner (see scrub_soon), so that the thread asking, the capture
  // thread, goes on reading copies while the removal and its log reset run; one waiting run
  // serves every request made before it starts.
  void enforce_retention_soon();
  // The same for a caller that must hear when the run is over: `done` is called on the runner
  // with the number of removed items.
  void enforce_retention_soon(std::function<void(std::uint64_t removed)> done);

  // Rewrites the search index soon and resets the write-ahead log, so that no trace of removed or
  // replaced text stays on disk (clipboard_core::Store::scrub). Call after every removal and text
  // update. Runs on the background runner when one is set, else at once; one waiting scrub serves
  // every request made before it starts. The store's lock is held for one short step of the
  // rewrite at a time and for the log's reset, but not while the log is copied into the database
  // file. A failure is only reported on standard error.
  void scrub_soon();
  // Copies the write-ahead log into the database file on the background runner, without the
  // store's lock, as scrub_soon does between its steps. Captures call it once the log is due
  // (clipboard_core::Store::checkpoint_due): copied as it fills, the log starts over instead of
  // growing, and its file, which keeps the size of its longest stretch until the log's reset,
  // stays small, so that the reset under the lock is short. One waiting copy serves every request
  // made before it starts.
  void copy_log_soon();
  // Where scrub_soon runs its job: the command dispatcher sets its worker pool here, and
  // clears it (an empty function) before the pool goes away.
  using Runner = std::function<void(std::function<void()>)>;
  void set_background_runner(Runner runner);

  // Deletes each listed path that is a regular file inside the images folder (compared by
  // canonical path, whole components). Relative paths, paths with a ".." component, links,
  // folders and anything outside are left alone; failures are ignored.
  void delete_files(const std::vector<std::string>& paths) const;

 private:
  mutable std::mutex store_mutex_;
  clipboard_core::Store store_;
  std::mutex waiting_mutex_;
  std::condition_variable waiting_done_;
  int store_waiting_ = 0;  // lock_store() callers waiting for the store, under waiting_mutex_
  std::mutex reader_mutex_;
  std::optional<clipboard_core::Store> reader_;
  std::mutex search_mutex_;
  std::optional<clipboard_core::Store> search_;
  std::mutex peer_mutex_;
  std::optional<clipboard_core::Store> peer_;  // copies the log for scrub_soon, without the store
  mutable std::shared_mutex settings_mutex_;
  Settings settings_;
  mutable std::mutex stack_mutex_;
  PasteStack stack_;
  mutable std::mutex previous_app_mutex_;
  std::optional<AppRecord> previous_app_;
  std::mutex runner_mutex_;
  Runner runner_;
  std::atomic<bool> scrub_waiting_{false};
  std::atomic<bool> retention_waiting_{false};
  std::atomic<bool> copy_waiting_{false};
  // Runs `job` on the runner when one is set, else at once.
  void run_soon(std::function<void()> job);
  // Copies the write-ahead log into the database file on the peer connection, without the
  // store's lock. A failure is only reported on standard error.
  void copy_log();
};

}  // namespace vorlix
