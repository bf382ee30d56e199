// Texts of 2,000,000 bytes captured one after another into a history at its limit, retention
// applied every 21st capture as the capture thread asks for it, copies 60 ms apart. The oldest
// entries, which retention removes, are texts of the same size, so each retention run zeroes
// tens of megabytes, and the index rewrite and the log's reset that follow it carry that out of
// the files.
//
// Measured per capture, as the capture thread sees it: the wait for the store's lock plus the
// save; beside it the processor time the capture thread spent, which a machine busy with other
// work does not stretch. Three ways:
//   inline      the store's whole retention, index rewrite and log reset on the capture thread,
//               under the store's lock (the earliest monitor)
//   unyielding  the same steps as background, each taking the store's lock as any caller does:
//               the lock does not queue its waiters, so a step taking it again at once may go
//               before a capture that waits (the program before the steps gave way)
//   background  the program's own way: AppState::enforce_retention_soon on a background runner,
//               which removes a few entries per hold of the lock, rewrites the index and gives
//               up the freed pages in short steps and copies the log on a connection of its own,
//               each step giving way to a capture that waits; the capture thread asks for the
//               log's copy on the runner once it is due
//   old file    the same on a database made before incremental auto-vacuum, as users' existing
//               files are: there each removal zeroes the freed pages of its texts itself
// After the run, no removed text is left in the database's files.
// Goal: median < 10 ms, p99 < 15 ms. Reference before this change: median 31-45 ms, the
// retention ticks 357-648 ms (the desktop measurement of the running program).
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.hpp"
#include "app/state.hpp"
#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "clipboard_core/test_access.hpp"
#include "history_gen.hpp"

namespace {

using clipboard_core::Capture;
using clipboard_core::Store;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSmall = 9'880;
constexpr std::size_t kBigOld = 120;
constexpr std::uint32_t kLimit = kSmall + kBigOld;
constexpr std::size_t kCaptures = 105;
constexpr std::size_t kRetentionEvery = 21;
constexpr std::size_t kTextBytes = 2'000'000;
constexpr auto kApart = std::chrono::milliseconds(60);

std::string big_text(std::size_t n) {
  std::string line = "capture " + std::to_string(n) + " of a long document, line ";
  std::string text;
  text.reserve(kTextBytes + 64);
  for (std::size_t i = 0; text.size() < kTextBytes; ++i) text += line + std::to_string(i) + '\n';
  text.resize(kTextBytes);
  return text;
}

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Processor time of the calling thread, in milliseconds.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One background thread running jobs in order, as the worker pool would.
class Runner {
 public:
  Runner() : thread_([this] { loop(); }) {}
  ~Runner() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void submit(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

// Whether any file of the database holds the marker of a removed text.
bool files_hold(const std::string& db, const std::string& marker) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::ifstream in(db + suffix, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.find(marker) != std::string::npos) return true;
  }
  return false;
}

struct Figures {
  double median, p99, max;
  double cpu_median, cpu_p99;
  // The two parts of a capture's time: waiting for the store's lock, and the save under it.
  double wait_median, wait_p99, save_median, save_p99;
  bool left_behind;
};

enum class Way { Inline, Unyielding, Background, OldFile };

// Retention and the scrub after it, step by step under lock_store(), as the program ran them
// before its steps gave way to waiting captures.
void unyielding_retention(vorlix::AppState& state, Store& peer, std::uint32_t limit) {
  for (;;) {
    clipboard_core::DeletedItems removed;
    bool log_due = false;
    {
      auto s = state.lock_store();
      removed = s->enforce_retention(limit, 0, 1);
      log_due = s->checkpoint_due();
    }
    if (log_due) peer.checkpoint();
    if (removed.count < 1) break;
  }
  for (;;) {
    auto s = state.lock_store();
    if (!s->scrub_step()) break;
  }
  peer.checkpoint();
  state.lock_store()->reset_log();
}

Figures run(Way way) {
  vorlix_bench::ScratchDir dir;
  const std::string path = dir.file("vorlix.db");
  if (way == Way::OldFile) {
    // A file whose first page was written before the store chose its auto-vacuum mode.
    clipboard_core::sqlite::Connection old(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    old.exec("PRAGMA auto_vacuum = NONE; CREATE TABLE made_before (x); DROP TABLE made_before");
  }
  Store store = Store::open(path);
  vorlix_bench::HistoryGen gen{7};
  vorlix_bench::populate(store, gen, kSmall);
  {
    Capture c;
    for (std::size_t i = 0; i < kBigOld; ++i) {
      c.text = big_text(1'000'000 + i);
      store.save_capture(c);
    }
    // The large texts become the oldest entries, the first that retention removes.
    clipboard_core::test_connection(store).exec(
        "UPDATE items SET used_at = id, created_at = id WHERE char_count > 1000000");
    store.enforce_retention(kLimit, 0);
    store.scrub();
  }
  vorlix::Settings settings;
  settings.history_limit = kLimit;
  settings.retention_days = 0;
  vorlix::AppState state(std::filesystem::path(path).parent_path().string(), std::move(store),
                         settings);
  std::vector<double> ms;
  std::vector<double> cpu;
  std::vector<double> wait;
  std::vector<double> save;
  std::optional<Store> peer = state.lock_store()->open_peer();
  {
    Runner runner;
    if (way == Way::Background || way == Way::OldFile) {
      state.set_background_runner(
          [&](std::function<void()> job) { runner.submit(std::move(job)); });
    }
    Capture c;
    for (std::size_t i = 0; i < kCaptures; ++i) {
      c.text = big_text(i);
      auto t0 = Clock::now();
      const double cpu0 = thread_cpu_ms();
      bool log_due = false;
      {
        auto s = state.lock_store();
        const auto held = Clock::now();
        wait.push_back(std::chrono::duration<double, std::milli>(held - t0).count());
        s->save_capture(c);
        save.push_back(ms_since(held));
        log_due = s->checkpoint_due();
      }
      if (log_due && (way == Way::Background || way == Way::OldFile)) state.copy_log_soon();
      if ((i + 1) % kRetentionEvery == 0) {
        if (way == Way::Background || way == Way::OldFile) {
          state.enforce_retention_soon();
        } else if (way == Way::Unyielding) {
          runner.submit([&] { unyielding_retention(state, *peer, kLimit); });
        } else {
          auto s = state.lock_store();
          s->enforce_retention(kLimit, 0);
          s->scrub();
        }
      }
      ms.push_back(ms_since(t0));
      cpu.push_back(thread_cpu_ms() - cpu0);
      std::this_thread::sleep_for(kApart);
    }
    // The runner finishes what was asked before it goes.
    if (way == Way::Background || way == Way::OldFile) state.set_background_runner({});
  }
  for (auto* v : {&ms, &cpu, &wait, &save}) std::sort(v->begin(), v->end());
  auto at = [](const std::vector<double>& v, double q) {
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
  };
  // The first big entries (capture 1000000 onwards) have all been removed by now.
  return {at(ms, 0.5),    at(ms, 0.99),
          ms.back(),      at(cpu, 0.5),
          at(cpu, 0.99),  at(wait, 0.5),
          at(wait, 0.99), at(save, 0.5),
          at(save, 0.99), files_hold(path, "capture 1000000 of a long")};
}

}  // namespace

int main() {
  std::printf("%zu captures of %zu-byte texts at a limit of %u entries, retention every %zu\n",
              kCaptures, kTextBytes, kLimit, kRetentionEvery);
  for (Way way : {Way::Inline, Way::Unyielding, Way::OldFile, Way::Background}) {
    Figures f = run(way);
    std::printf(
        "%-10s median %.1f ms, p99 %.1f ms, max %.1f ms (goal median < 10, p99 < 15; "
        "reference before: median 31-45, retention ticks 357-648); processor time of "
        "the capture thread: median %.1f ms, p99 %.1f ms; waiting for the store: median %.1f "
        "ms, p99 %.1f ms; the save: median %.1f ms, p99 %.1f ms; removed text %s\n",
        way == Way::Inline       ? "inline"
        : way == Way::Unyielding ? "unyielding"
        : way == Way::OldFile    ? "old file"
                                 : "background",
        f.median, f.p99, f.max, f.cpu_median, f.cpu_p99, f.wait_median, f.wait_p99, f.save_median,
        f.save_p99, f.left_behind ? "LEFT IN THE FILES" : "gone from the files");
  }
  return 0;
}
