// Texts of 2,000,000 bytes captured one after another into a history at its limit, retention
// applied every 21st capture as the capture thread asks for it, copies 60 ms apart. The oldest
// entries, which retention removes, are texts of the same size, so each retention run zeroes
// tens of megabytes and resets the write-ahead log.
//
// Measured per capture, as the capture thread sees it: the wait for the store's lock plus the
// save, and the retention run too where it is inline. Two ways:
//   inline      retention and its log reset on the capture thread (the earlier monitor)
//   background  retention on another thread (the worker pool), the capture only saves
// Goal: median < 10 ms, p99 < 15 ms. Reference before this change: median 31-45 ms, the
// retention ticks 357-648 ms (the desktop measurement of the running program).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clipboard_core/test_access.hpp"
#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "history_gen.hpp"

namespace {

using clipboard_core::Capture;
using clipboard_core::Store;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSmall = 4'880;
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

struct Figures {
  double median, p99, max;
};

Figures run(bool background) {
  vorlix_bench::ScratchDir dir;
  Store store = Store::open(dir.file("vorlix.db"));
  vorlix_bench::HistoryGen gen{7};
  vorlix_bench::populate(store, gen, kSmall);
  {
    Capture c;
    for (std::size_t i = 0; i < kBigOld; ++i) {
      c.text = big_text(1'000'000 + i);
      store.save_capture(c);
    }
    // The large texts become the oldest entries, the first that retention removes.
    clipboard_core::test_connection(store).exec("UPDATE items SET used_at = id, created_at = id WHERE char_count > 1000000");
    store.enforce_retention(kLimit, 0);
    store.scrub();
  }

  std::mutex store_mutex;
  std::vector<std::thread> workers;
  auto retention = [&] {
    std::lock_guard lock(store_mutex);
    store.enforce_retention(kLimit, 0);
    store.scrub();
  };
  std::vector<double> ms;
  Capture c;
  for (std::size_t i = 0; i < kCaptures; ++i) {
    c.text = big_text(i);
    auto t0 = Clock::now();
    {
      std::lock_guard lock(store_mutex);
      store.save_capture(c);
    }
    if ((i + 1) % kRetentionEvery == 0) {
      if (background) {
        workers.emplace_back(retention);
      } else {
        retention();
      }
    }
    ms.push_back(ms_since(t0));
    std::this_thread::sleep_for(kApart);
  }
  for (std::thread& t : workers) t.join();
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
  return {at(0.5), at(0.99), ms.back()};
}

}  // namespace

int main() {
  std::printf("%zu captures of %zu-byte texts at a limit of %u entries, retention every %zu\n",
              kCaptures, kTextBytes, kLimit, kRetentionEvery);
  for (bool background : {false, true}) {
    Figures f = run(background);
    std::printf("%-10s median %.1f ms, p99 %.1f ms, max %.1f ms (goal median < 10, p99 < 15; "
                "reference before: median 31-45, retention ticks 357-648)\n",
                background ? "background" : "inline", f.median, f.p99, f.max);
  }
  return 0;
}
