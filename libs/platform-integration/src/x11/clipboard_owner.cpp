/*
 * Runs the clipboard's thread: one loop takes X events, then queued jobs, then drops expired
 * transfers, and rests in poll() until the X socket, wake_fd_ or a timeout ends the rest. Callers
 * reach the connection through on_owner_thread(), which queues a job and waits, so once the thread
 * runs the Owner's fields are used there without a lock; only the members shared with callers need
 * mutex_. A publish stores the converted values in `served`, from which requests are answered
 * until another owner appears. Small values go out in one property, large ones chunk by chunk as
 * the requestor deletes the property.
 */
#include "x11/clipboard_owner.hpp"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>

#include "platform_integration/error.hpp"
#include "x11/selection_io.hpp"
#include "x11/targets.hpp"

namespace platform_integration::x11 {

X11Clipboard::Owner::Owner(const std::string& display_name) : conn(display_name) {
  Display* d = conn.get();
  int error_base = 0;
  if (!XFixesQueryExtension(d, &xfixes_event_base, &error_base)) {
    throw PlatformError(PlatformError::Kind::Unavailable,
                        "the X server lacks the XFIXES extension needed to follow the clipboard");
  }
  int major = 0;
  int minor = 0;
  XFixesQueryVersion(d, &major, &minor);
  window = XCreateSimpleWindow(d, conn.root(), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(d, window, PropertyChangeMask);
  track = OwnerTrack(window);
  clipboard = conn.atom("CLIPBOARD");
  targets = conn.atom("TARGETS");
  timestamp = conn.atom("TIMESTAMP");
  multiple = conn.atom("MULTIPLE");
  incr = conn.atom("INCR");
  atom_pair = conn.atom("ATOM_PAIR");
  XFixesSelectSelectionInput(d, conn.root(), clipboard,
                             XFixesSetSelectionOwnerNotifyMask |
                                 XFixesSelectionWindowDestroyNotifyMask |
                                 XFixesSelectionClientCloseNotifyMask);
  // Read after the selection above: a later change comes as a notice.
  track.known(XGetSelectionOwner(d, clipboard));
  watch();
  long units = XExtendedMaxRequestSize(d);
  if (units == 0) units = XMaxRequestSize(d);
  // The server counts request length in units of 4 bytes, and 1024 bytes are kept back for the
  // request's own header. With 65535 units that is 262140 bytes and a chunk of 261116; with larger
  // limits kMaxChunk decides.
  const auto request_bytes = static_cast<std::size_t>(units) * 4;
  chunk = std::min(kMaxChunk, request_bytes > 1024 ? request_bytes - 1024 : 1024);
  XSync(d, False);
}

bool X11Clipboard::Owner::answer(Window requestor, Atom target, Atom property,
                                 bool allow_multiple) {
  Display* d = conn.get();
  if (target == targets) {
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, hence the
    // element type here and below.
    std::vector<long> atoms = {static_cast<long>(targets), static_cast<long>(timestamp),
                               static_cast<long>(multiple)};
    for (const auto& [atom, bytes] : served) atoms.push_back(static_cast<long>(atom));
    XChangeProperty(d, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    return true;
  }
  if (target == timestamp) {
    long time = static_cast<long>(owned_at);
    XChangeProperty(d, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&time), 1);
    return true;
  }
  if (target == multiple) {
    // The pairs are answered with allow_multiple false, so a MULTIPLE inside a MULTIPLE is refused
    // and the recursion stops at one level.
    if (!allow_multiple || property == None) return false;
    Property pairs = read_property(d, requestor, property, 64 * 1024, false);
    if (pairs.format != 32 || pairs.items % 2 != 0) return false;
    std::vector<long> items(pairs.items);
    // read_property hands over 4 bytes per item, which are widened to the long that Xlib expects
    // when the list is written back.
    for (unsigned long i = 0; i < pairs.items; ++i) {
      std::uint32_t v = 0;
      std::memcpy(&v, pairs.bytes.data() + 4 * i, 4);
      items[i] = static_cast<long>(v);
    }
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
      // A pair that cannot be answered gets None for its property, which tells the requestor which
      // ones failed: {A, P, B, Q} goes back as {A, P, B, None} when only B is not offered.
      if (!answer(requestor, static_cast<Atom>(items[i]), static_cast<Atom>(items[i + 1]), false)) {
        items[i + 1] = None;
      }
    }
    XChangeProperty(d, requestor, property, atom_pair, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(items.data()), static_cast<int>(items.size()));
    return true;
  }
  for (const auto& [atom, bytes] : served) {
    if (atom != target) continue;
    if (bytes->size() > chunk) {
      // Selected before the announcement is written, so that the requestor's deletion of it, which
      // asks for the first chunk, is not missed.
      XSelectInput(d, requestor, PropertyChangeMask);
      long size = static_cast<long>(bytes->size());
      XChangeProperty(d, requestor, property, incr, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&size), 1);
      // Shares ownership of the bytes, so the transfer can go on after drop_offer() or a new
      // publish has replaced `served`.
      transfers.push_back({requestor, property, target, bytes, 0, Clock::now() + kTransferIdle});
    } else {
      XChangeProperty(d, requestor, property, target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bytes->data()),
                      static_cast<int>(bytes->size()));
    }
    return true;
  }
  return false;
}

void X11Clipboard::Owner::serve(const XSelectionRequestEvent& request) {
  Display* d = conn.get();
  // Old clients may leave the property None; by convention the target's atom then names the
  // property.
  const Atom property = request.property != None ? request.property : request.target;
  ErrorTrap trap(d);  // the requestor's window may be gone already
  const bool ok = request.selection == clipboard && owning &&
                  answer(request.requestor, request.target, property, true);
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = d;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.property = ok ? property : None;
  reply.time = request.time;
  XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  trap.ok();
}

void X11Clipboard::Owner::next_chunk(const XPropertyEvent& event) {
  if (event.state != PropertyDelete) return;
  // With a chunk of 261116, a value of 600000 bytes goes out as 261116, 261116, 77768 and 0 bytes,
  // one piece per deletion.
  for (auto it = transfers.begin(); it != transfers.end(); ++it) {
    if (it->requestor != event.window || it->property != event.atom) continue;
    // Not trapped: a round trip per chunk would slow every transfer, and a requestor that
    // vanished costs one line on standard error before its transfer times out.
    const std::size_t n = std::min(chunk, it->data->size() - it->offset);
    XChangeProperty(conn.get(), it->requestor, it->property, it->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->data->data() + it->offset),
                    static_cast<int>(n));
    it->offset += n;
    it->deadline = Clock::now() + kTransferIdle;
    if (n == 0) transfers.erase(it);  // the empty chunk ends the transfer
    return;
  }
}

// Leaves `transfers` alone: those already started still finish.
void X11Clipboard::Owner::drop_offer() {
  owning = false;
  served.clear();
}

// Must not be called on the owner thread, which would wait for a job only it can run, nor with
// mutex_ held. What the job throws is rethrown here by result.get().
void X11Clipboard::on_owner_thread(std::function<void(Owner&)> job) {
  // Shared because std::function needs a copyable callable and a promise can only be moved.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> result = done->get_future();
  {
    std::lock_guard lock(mutex_);
    if (!available_ || stopping_) throw unavailable();
    jobs_.push_back([job = std::move(job), done](Owner& owner) {
      try {
        // Comes before the job itself: run() calls the jobs of a lost connection with mutex_ held,
        // and the job of publish() locks that mutex.
        if (owner.conn.lost()) throw unavailable();
        job(owner);
        done->set_value();
      } catch (...) {
        done->set_exception(std::current_exception());
      }
    });
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
  result.get();
}

void X11Clipboard::Owner::watch() {
  const Window target = track.watched();
  if (target == watching) return;
  Display* d = conn.get();
  if (watching != None) {
    ErrorTrap trap(d);  // gone already
    XSelectInput(d, watching, NoEventMask);
  }
  watching = None;
  if (target == None) return;
  // The window may be destroyed before the selection reaches the server; the failure then counts
  // as the destruction that would have been reported.
  ErrorTrap trap(d);
  XSelectInput(d, target, StructureNotifyMask);
  if (trap.ok()) {
    watching = target;
  } else {
    owner_gone(target);
  }
}

void X11Clipboard::Owner::owner_gone(Window destroyed) {
  if (destroyed == watching) watching = None;
  track.destroyed(destroyed);
  recheck = true;
}

void X11Clipboard::run() {
  pthread_setname_np(pthread_self(), "x11-clipboard");
  while (true) {
    // Fetched anew on each pass, since reconnect() replaces the object.
    Owner* owner = owner_.get();
    {
      std::unique_lock lock(mutex_);
      if (stopping_) break;
      if (owner == nullptr || owner->conn.lost()) {
        available_ = false;
        changed_.notify_all();
        for (auto& job : jobs_) {
          if (owner != nullptr) job(*owner);  // the job sees the lost connection and refuses
        }
        jobs_.clear();
        // Releases mutex_ while it waits, so callers meanwhile get Unavailable instead of
        // blocking. Only stopping cuts the second short.
        changed_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; });
        if (stopping_) break;
        // reconnect() locks mutex_ itself, after reader_mutex_.
        lock.unlock();
        reconnect();
        continue;
      }
    }
    Display* d = owner->conn.get();
    while (!owner->conn.lost() && XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == owner->xfixes_event_base + XFixesSelectionNotify) {
        const auto& e = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (e.selection != owner->clipboard) continue;
        // publish() has already moved the count, say to 7, and set expected_own to 1; its notice
        // brings that back to 0 and the count stays 7.
        if (e.subtype == XFixesSetSelectionOwnerNotify && e.owner == owner->window &&
            owner->expected_own > 0) {
          --owner->expected_own;  // our own publish, counted when it was made
        } else {
          count_change();
        }
        // The other two subtypes mean that the owner's window or client went away, so no owner is
        // known.
        owner->track.known(e.subtype == XFixesSetSelectionOwnerNotify ? e.owner : Window{None});
        if (e.owner != owner->window) owner->drop_offer();
        owner->watch();
      } else if (event.type == DestroyNotify) {
        if (event.xdestroywindow.window == owner->watching) {
          owner->owner_gone(event.xdestroywindow.window);
        }
      } else if (event.type == SelectionRequest) {
        owner->serve(event.xselectionrequest);
      } else if (event.type == SelectionClear) {
        if (event.xselectionclear.selection == owner->clipboard) owner->drop_offer();
      } else if (event.type == PropertyNotify) {
        owner->next_chunk(event.xproperty);
      }
    }
    // Taken out under the lock but run without it, because the job of publish() locks mutex_.
    std::deque<std::function<void(Owner&)>> jobs;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(jobs_);
    }
    for (auto& job : jobs) job(*owner);
    const auto now = Clock::now();
    std::erase_if(owner->transfers, [&](const Owner::Transfer& t) { return t.deadline < now; });
    // Jobs make round trips, during which Xlib may move events from the socket into its own queue.
    // poll() would not see those, so they are handled before resting.
    if (owner->conn.lost() || XPending(d) > 0) continue;
    if (owner->recheck) {
      check_owner(*owner);
      continue;
    }
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    // Without a transfer to time out the thread wakes for an event, a job, or the owner check.
    if (::poll(fds, 2, owner->transfers.empty() ? kOwnerCheckMs : kTransferCheckMs) == 0) {
      check_owner(*owner);
    }
    // Resets the counter so that the next poll can rest; the descriptor does not block when
    // nothing was written. A job queued after the swap above leaves the counter set, so poll
    // returns at once and the next pass runs it.
    std::uint64_t drained = 0;
    [[maybe_unused]] auto n = ::read(wake_fd_, &drained, sizeof drained);
  }
}

void X11Clipboard::check_owner(Owner& owner) {
  Display* d = owner.conn.get();
  owner.recheck = false;
  const Window now = XGetSelectionOwner(d, owner.clipboard);
  if (owner.conn.lost()) return;
  // The server sends a notice before answering a later request, so a notice of this owner is in
  // the queue by now: the loop handles it first, then asks again.
  if (XPending(d) > 0) {
    owner.recheck = true;
    return;
  }
  const bool changed = owner.track.named(now);
  // Done even when nothing is to be counted, as the window to follow may differ after the answer.
  owner.watch();
  if (!changed) return;
  owner.drop_offer();
  count_change();
}

void X11Clipboard::count_change() {
  {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  changed_.notify_all();
}

std::int64_t X11Clipboard::publish(Offer offer) {
  std::int64_t produced = 0;
  on_owner_thread([&](Owner& owner) {
    Display* d = owner.conn.get();
    std::vector<std::pair<Atom, std::shared_ptr<const std::string>>> served;
    for (const std::string& target : offered_targets(offer)) {
      if (std::optional<std::string> bytes = to_target(offer, target)) {
        served.emplace_back(owner.conn.atom(target),
                            std::make_shared<const std::string>(std::move(*bytes)));
      }
    }
    // A real server time rather than CurrentTime, because it is also the answer to TIMESTAMP
    // requests.
    const Time time = server_time(owner.conn, owner.window);
    XSetSelectionOwner(d, owner.clipboard, owner.window, time);
    // The server ignores a request older than the last change of owner without an error, so only
    // asking shows the result. The fields below are set after this check, and a failed publish
    // leaves the previous offer as it was.
    if (XGetSelectionOwner(d, owner.clipboard) != owner.window) {
      throw PlatformError(PlatformError::Kind::Failed,
                          "could not take the clipboard: the X server kept the previous owner");
    }
    owner.served = std::move(served);
    owner.owning = true;
    owner.owned_at = time;
    ++owner.expected_own;
    {
      std::lock_guard lock(mutex_);
      // Both under one lock, so whoever sees the new count also finds it in own_.
      produced = ++count_;
      own_.add(produced);
    }
    changed_.notify_all();
  });
  return produced;
}

}  // namespace platform_integration::x11
