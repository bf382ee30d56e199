// The CLIPBOARD selection.
//
// Two connections. The owner connection lives on the thread "x11-clipboard": it counts owner
// changes from XFixes (and asks who owns the clipboard after a rest and whenever the owner's
// window is destroyed, for a notice that never came), holds our published offer and answers
// other programs' requests for it
// (INCR for large values), so a slow requestor never blocks a caller. The reader connection is
// used by the calling thread, one fetch at a time, and reads other owners' values (our own too).
// When the server goes away every call throws Unavailable until the thread has reconnected.
//
// The owner side is in clipboard_owner.cpp, the reader side in clipboard_reader.cpp, and the
// reader's abandoned transfers in transfer_drain.cpp.
#pragma once

#include "x11/xlib.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform_integration/clipboard.hpp"
#include "x11/display.hpp"

namespace platform_integration::x11 {

class X11Clipboard final : public Clipboard {
 public:
  // Connects both connections; throws PlatformError::Unavailable when it cannot.
  explicit X11Clipboard(std::string display_name);
  ~X11Clipboard() override;

  std::int64_t change_count() override;
  std::int64_t wait_for_change(std::int64_t seen, std::chrono::milliseconds timeout) override;
  std::vector<std::string> targets() override;
  Fetched fetch(std::string_view type, std::size_t max_bytes,
                std::chrono::milliseconds timeout) override;
  std::int64_t publish(Offer offer) override;
  bool own_change(std::int64_t count) override;

 private:
  struct Owner;   // everything the owner thread touches
  struct Reader;  // the reader connection and its window
  using Clock = std::chrono::steady_clock;

  // A selection value as the reader received it.
  struct Received {
    Fetched::Status status = Fetched::Status::Missing;
    std::string type;  // the property's type
    int format = 0;
    std::string bytes;  // format 32: one 32-bit item per 4 bytes, in host order
  };

  void run();
  void reconnect();
  // Counts an owner change whose notice never came: the server names an owner other than the one
  // known, or any owner once the known one's window was destroyed (owner thread, after a rest:
  // kOwnerCheckMs, or kTransferCheckMs while a transfer is under way; at once after such a
  // destruction).
  void check_owner(Owner& owner);
  // Moves the change count for another program's copy and wakes its waiters.
  void count_change();
  void check_available();
  // Runs `job` on the owner thread and waits for it.
  void on_owner_thread(std::function<void(Owner&)> job);
  // The owner's TARGETS, cached per change count; nothing when it did not answer by `deadline`.
  std::optional<std::vector<Atom>> target_atoms(Reader& reader, Clock::time_point deadline);
  Received receive(Reader& reader, Atom target, std::size_t max_bytes, bool cut,
                   Clock::time_point deadline);

  const std::string display_name_;
  std::unique_ptr<Owner> owner_;  // replaced on reconnect, under reader_mutex_ and mutex_
  std::unique_ptr<Reader> reader_;

  std::mutex reader_mutex_;  // one fetch at a time; taken before mutex_
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t count_ = 0;
  OwnChanges own_;  // the counts our publishes produced
  bool available_ = true;
  bool stopping_ = false;
  std::deque<std::function<void(Owner&)>> jobs_;
  int wake_fd_ = -1;
  std::thread thread_;

  // The TARGETS of the owner at change count `targets_count_`, to avoid asking twice.
  std::optional<std::int64_t> targets_count_;
  std::vector<Atom> targets_cache_;
};

}  // namespace platform_integration::x11
