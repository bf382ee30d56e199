/*
 * Keeps given-up transfers moving by deleting each chunk unread, which tells the owner to send the
 * next one. abandon() adds a window, drain() is fed the connection's events, and end_drain() is
 * the one way out of the list.
 */
#include "x11/transfer_drain.hpp"

#include <algorithm>

#include "x11/selection_io.hpp"

namespace platform_integration::x11 {

void TransferDrain::abandon(Window window, Window owner) {
  draining_.push_back(Drain{window, owner, 0});
  // New entries go to the back, so a fifth one pushes out the first.
  if (draining_.size() > kMaxOpenDrains) end_drain(draining_.begin());
}

bool TransferDrain::drain(const XEvent& event) {
  if (event.type == DestroyNotify) {
    bool any = false;
    for (auto it = draining_.begin(); it != draining_.end();) {
      if (it->owner != event.xdestroywindow.window) {
        ++it;
        continue;
      }
      it = end_drain(it);
      any = true;
    }
    return any;
  }
  if (event.type != PropertyNotify) return false;
  for (auto it = draining_.begin(); it != draining_.end(); ++it) {
    if (event.xproperty.window != it->window) continue;
    if (event.xproperty.state != PropertyNewValue || event.xproperty.atom != property_) {
      // Still this transfer's event, for instance the notice of our own deletion, so it counts as
      // handled.
      return true;
    }
    // The size must be taken before the deletion, which destroys it.
    const Property size = peek_property(conn_.get(), it->window, property_);
    if (size.type == None) return true;  // gone again
    XDeleteProperty(conn_.get(), it->window, property_);
    XFlush(conn_.get());
    it->drained += size.after;
    // The empty chunk ends the transfer; an owner that sends on and on is cut off.
    if (size.after == 0 || it->drained > kMaxDrainedBytes) end_drain(it);
    return true;
  }
  return false;
}

bool TransferDrain::watched(Window owner) const {
  return std::any_of(draining_.begin(), draining_.end(),
                     [&](const Drain& drain) { return drain.owner == owner; });
}

std::vector<TransferDrain::Drain>::iterator TransferDrain::end_drain(
    std::vector<Drain>::iterator it) {
  Display* d = conn_.get();
  const Drain ended = *it;
  // Erased before watched() is asked, or this entry itself would keep the owner watched.
  it = draining_.erase(it);
  ErrorTrap trap(d);
  XDestroyWindow(d, ended.window);
  if (!watched(ended.owner)) XSelectInput(d, ended.owner, NoEventMask);
  trap.ok();
  return it;
}

}  // namespace platform_integration::x11
