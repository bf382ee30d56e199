// Incoming transfers the reader gave up while their owner may still be sending.
//
// Each keeps the window it was received in: the owner's later chunks are deleted unread as they
// come, so an owner that plays by the rules finishes and can serve again, while the reader
// takes a new window for its next transfer. A transfer ends with the owner's empty chunk, the
// owner's destruction, or once kMaxDrainedBytes came; at most kMaxOpenDrains are drained at a
// time, the oldest given up first.
#pragma once

#include "x11/xlib.hpp"

#include <cstddef>
#include <vector>

#include "x11/display.hpp"

namespace platform_integration::x11 {

inline constexpr std::size_t kMaxOpenDrains = 4;
inline constexpr std::size_t kMaxDrainedBytes = std::size_t{64} << 20;

class TransferDrain {
 public:
  // Drains writes to `property` on the connection `conn`, which must outlive the drain.
  TransferDrain(Connection& conn, Atom property) : conn_(conn), property_(property) {}

  // Leaves `window`, whose transfer was given up, to `owner`; the caller takes a new window.
  void abandon(Window window, Window owner);
  // Handles an event that belongs to an abandoned transfer; false for any other event.
  bool drain(const XEvent& event);
  // Whether an abandoned transfer still watches `owner`.
  bool watched(Window owner) const;

 private:
  struct Drain {
    Window window;
    Window owner;
    std::size_t drained;
  };

  // Gives the window up: its properties go with it, and the owner's next write fails.
  std::vector<Drain>::iterator end_drain(std::vector<Drain>::iterator it);

  Connection& conn_;
  Atom property_;
  std::vector<Drain> draining_;
};

}  // namespace platform_integration::x11
