// Recording every copy made anywhere on the desktop.
//
// The thread "clipboard-monitor" waits for the clipboard's change count to move, at most 350 ms
// at a time, and at rest as long as set_rest_wait says (a backend told of owner changes wakes it
// at once; others amount to a poll).
// When the count moved, it skips the change while capture is paused or when the clipboard knows
// the change as the program's own write (Clipboard::own_change); otherwise it captures, in this
// order, each step able to skip the copy silently:
//   1. a copy of the settings;
//   2. the application in front, as the desktop has it now: excluded by the settings, or the
//      program itself; nothing has been read yet;
//   3. the offered types carry a marker type (setting skipConcealed); nothing has been read yet;
//   4. the snapshot (clipboard_read.hpp);
//   5. a text: it looks like a secret (setting skipSecrets, only when no files came with it), it
//      is longer than 2,000,000 bytes, or it is blank and no files came with it; an image beside
//      a text is ignored;
//   6. else an image: kept when images are captured (captureImages) and its pixels fit
//      maxImageMb MiB, stored as files (store_image);
//   7. else files alone, or nothing (HTML alone is never saved);
// then it saves the capture in the store. A saved copy sends "history-changed", shows the copy
// notice, and every twenty-first saved copy has the retention settings applied on the
// background runner, so the next copy is read meanwhile. A save refused for a full disk is told
// once (storage_watch.hpp); once there is room again, the copy still on the clipboard is
// captured. Lines on standard error come at most once a minute per kind.
//
// The snapshot is kept only when the count is still the one that started the capture, so the
// marker test and the contents cannot come from two different copies; a copy that moved the
// count during the read is read again at the next poll.
//
// An owner that does not answer in time (a busy desktop: its list of types within 2 s, a value
// within 3 s) has its copy read again at the next poll, kReadTries times in all. Should the types
// still not come, or none of its values, the copy is skipped with "capture skipped: {reason}" on
// standard error; on the last try a value still missing beside one that came is left out, as
// one not offered.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>

#include "app/state.hpp"
#include "capture/clipboard_read.hpp"
#include "capture/diagnostic_limiter.hpp"
#include "capture/storage_watch.hpp"
#include "clipboard_core/model.hpp"
#include "platform_integration/platform.hpp"
#include "shell/shell.hpp"

namespace vorlix::capture {

inline constexpr std::chrono::milliseconds kPollPeriod{350};
// The wait at rest of the program's monitor: its X11 backend is woken by every owner change, so
// a wait that found nothing to do need not end on a timer.
inline constexpr std::chrono::milliseconds kRestWait{std::chrono::hours(1)};
// Readings of one copy whose owner does not answer in time.
inline constexpr int kReadTries = 3;
// Saved captures before retention runs again.
inline constexpr std::uint64_t kRetentionEvery = 21;

class ClipboardMonitor {
 public:
  // All three must outlive the monitor.
  ClipboardMonitor(AppState& state, shell::Shell& shell, platform_integration::Platform platform);

  // Takes the current change count as seen, so what is on the clipboard now is never recorded.
  // False, with "clipboard unavailable: …" on standard error, when there is no clipboard.
  bool start();
  // One poll: captures when the count moved. Failures go to standard error as
  // "capture skipped: {message}"; nothing here throws.
  void tick();
  // Between copies: lets the store copy its grown write-ahead log into the database
  // (Store::checkpoint_due), so that no capture waits for it, and while the disk is full looks
  // for room again. Failures go to standard error.
  void idle();
  // start(), then a tick whenever the change count moved and at least every kPollPeriod, until
  // `stop` is requested (which the program never does); idle() after each wake that found no
  // copy.
  void run(std::stop_token stop = {});
  // How long a wait lasts once a wake found no copy and idle() has run (kPollPeriod unless set):
  // the wait right after a copy stays kPollPeriod, so the checkpoint still follows the copies.
  void set_rest_wait(std::chrono::milliseconds wait) { rest_wait_ = wait; }

 private:
  struct Captured {
    std::int64_t id;                                      // the saved entry
    std::optional<platform_integration::FrontApp> front;  // in front at the copy
  };
  // The owner did not answer in time; the copy may be read again.
  struct Unanswered : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  // A copy to read again at the next poll, and the tries made so far.
  struct Retry {
    std::int64_t count;
    int tries;
  };
  // The saved entry, or nothing when the copy was skipped or held nothing to save. Throws
  // Unanswered when the owner did not answer in time (on the last try: when nothing came).
  std::optional<Captured> capture(std::int64_t count, bool last_try);

  AppState& state_;
  shell::Shell& shell_;
  platform_integration::Platform platform_;
  std::int64_t last_ = 0;
  std::chrono::milliseconds rest_wait_ = kPollPeriod;
  DiagnosticLimiter log_{platform_.clock};
  StorageWatch storage_{state_, shell_, log_};
  // The count of a copy refused for a full disk, captured again once there is room.
  std::optional<std::int64_t> refused_;
  std::optional<Retry> retry_;
};

// Starts the detached thread "clipboard-monitor" running ClipboardMonitor::run; ends the program
// when no thread can be started.
void spawn_monitor(std::shared_ptr<AppState> state, shell::Shell& shell,
                   platform_integration::Platform platform);

}  // namespace vorlix::capture
