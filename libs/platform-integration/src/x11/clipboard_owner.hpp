// The owner side of the CLIPBOARD selection: the connection of the thread "x11-clipboard", which
// follows owner changes and holds and serves our published offer.
#pragma once

#include "x11/xlib.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "x11/clipboard.hpp"
#include "x11/display.hpp"
#include "x11/owner_track.hpp"

namespace platform_integration::x11 {

// A requestor that stops taking the chunks of an incremental transfer is given up after this.
inline constexpr auto kTransferIdle = std::chrono::seconds(5);
// How long the owner thread may rest before it asks the server who owns the clipboard, for a
// change whose XFixes notice never came (seen under load: a copy's notice did not arrive). Each
// check is two wake-ups of the thread, so the period weighs the delay of such a copy against
// the program's wake-ups at rest.
inline constexpr int kOwnerCheckMs = 10000;
// The rest of the owner thread while a transfer is under way, so that an idle requestor is
// given up soon after kTransferIdle.
inline constexpr int kTransferCheckMs = 250;
// Largest value sent in one property; larger ones go in chunks of this size (INCR).
inline constexpr std::size_t kMaxChunk = 1 << 20;

struct X11Clipboard::Owner {
  // Connects and starts following the owner changes; throws PlatformError::Unavailable without
  // the XFIXES extension.
  explicit Owner(const std::string& display_name);

  // An incremental transfer of one of our values to a requestor.
  struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    std::shared_ptr<const std::string> data;
    std::size_t offset;
    Clock::time_point deadline;
  };

  // Writes the value of `target` to `property` of `requestor`; false when there is none.
  bool answer(Window requestor, Atom target, Atom property, bool allow_multiple);
  // Answers another program's request for our offer.
  void serve(const XSelectionRequestEvent& request);
  // The requestor deleted a property: the next chunk of an incremental transfer is due.
  void next_chunk(const XPropertyEvent& event);
  void drop_offer();
  // Follows the destruction of the owner known (track.watched()): its window id may go to the
  // next client, whose taking of the clipboard then cannot be told from the old owner by id.
  void watch();
  // The window of the owner known was destroyed: the clipboard has another owner or none, which
  // the server is asked at once.
  void owner_gone(Window destroyed);

  Connection conn;
  int xfixes_event_base = 0;
  Window window = None;
  Atom clipboard = None, targets = None, timestamp = None, multiple = None, incr = None,
       atom_pair = None;
  std::size_t chunk = kMaxChunk;

  bool owning = false;
  Time owned_at = CurrentTime;
  std::vector<std::pair<Atom, std::shared_ptr<const std::string>>> served;
  int expected_own = 0;  // owner changes of our own still to arrive from XFixes
  OwnerTrack track{None};
  Window watching = None;  // the owner's window whose destruction we follow
  bool recheck = false;    // ask the server for the owner once the queue is empty
  std::vector<Transfer> transfers;
};

}  // namespace platform_integration::x11
