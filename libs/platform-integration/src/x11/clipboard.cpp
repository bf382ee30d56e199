#include "x11/clipboard.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <future>

#include "platform_integration/error.hpp"
#include "x11/targets.hpp"

namespace platform_integration::x11 {

namespace {

using Clock = std::chrono::steady_clock;

// A requestor that stops taking the chunks of an incremental transfer is given up after this.
constexpr auto kTransferIdle = std::chrono::seconds(5);
// How long the owner thread may rest before it asks the server who owns the clipboard, for a
// change whose XFixes notice never came (seen under load: a copy's notice did not arrive). Each
// check is two wake-ups of the thread, so the period weighs the delay of such a copy against
// the program's wake-ups at rest (5 s added 24 a minute).
constexpr int kOwnerCheckMs = 10000;
// How long targets() waits for the owner's TARGETS.
constexpr auto kTargetsTimeout = std::chrono::seconds(2);
// Largest value sent in one property; larger ones go in chunks of this size (INCR).
constexpr std::size_t kMaxChunk = 1 << 20;
// Abandoned incoming transfers drained at a time, and how much of one is drained before its
// owner is cut off.
constexpr std::size_t kMaxDrains = 4;
constexpr std::size_t kMaxDrained = std::size_t{64} << 20;

PlatformError unavailable() {
  return PlatformError(PlatformError::Kind::Unavailable,
                       "the X display is not reachable (the clipboard is unavailable)");
}

int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count() + 1, 0, 60'000));
}

// The next event of `display`, waiting until `deadline`; false on time-out or a lost connection.
bool next_event(Connection& conn, Clock::time_point deadline, XEvent& event) {
  Display* d = conn.get();
  while (!conn.lost()) {
    if (XPending(d) > 0) {
      XNextEvent(d, &event);
      return true;
    }
    const int wait = milliseconds_until(deadline);
    if (Clock::now() >= deadline) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    ::poll(&fd, 1, wait);
  }
  return false;
}

// Appends the property's value: format 8 as is, 16 and 32 as 2- and 4-byte host-order items.
void append_property(std::string& out, const unsigned char* data, int format,
                     unsigned long items) {
  if (data == nullptr) return;
  if (format == 8) {
    out.append(reinterpret_cast<const char*>(data), items);
    return;
  }
  if (format == 16) {
    const auto* shorts = reinterpret_cast<const short*>(data);
    for (unsigned long i = 0; i < items; ++i) {
      const auto v = static_cast<std::uint16_t>(shorts[i]);
      out.append(reinterpret_cast<const char*>(&v), 2);
    }
  } else if (format == 32) {
    const auto* longs = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items as long
    for (unsigned long i = 0; i < items; ++i) {
      const auto v = static_cast<std::uint32_t>(longs[i]);
      out.append(reinterpret_cast<const char*>(&v), 4);
    }
  }
}

struct Property {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;  // bytes left unread
  std::string bytes;
};

// Reads at most `max_bytes` of a property (all of it when it is shorter); deletes the property
// when it was read whole and `remove` is set.
Property read_property(Display* d, Window w, Atom property, std::size_t max_bytes, bool remove) {
  Property out;
  unsigned char* data = nullptr;
  const long units = static_cast<long>(std::min<std::size_t>((max_bytes + 3) / 4, 0x7fffffff));
  if (XGetWindowProperty(d, w, property, 0, units, remove ? True : False, AnyPropertyType,
                         &out.type, &out.format, &out.items, &out.after, &data) != Success) {
    return Property{};
  }
  append_property(out.bytes, data, out.format, out.items);
  if (data != nullptr) XFree(data);
  return out;
}

// The size of a property in bytes, without reading it.
Property peek_property(Display* d, Window w, Atom property) {
  return read_property(d, w, property, 0, false);
}

}  // namespace

struct X11Clipboard::Owner {
  explicit Owner(const std::string& display_name) : conn(display_name) {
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
    noticed_owner = XGetSelectionOwner(d, clipboard);
    long units = XExtendedMaxRequestSize(d);
    if (units == 0) units = XMaxRequestSize(d);
    const auto request_bytes = static_cast<std::size_t>(units) * 4;
    chunk = std::min(kMaxChunk, request_bytes > 1024 ? request_bytes - 1024 : 1024);
    XSync(d, False);
  }

  struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    std::shared_ptr<const std::string> data;
    std::size_t offset;
    Clock::time_point deadline;
  };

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
  Window noticed_owner = None;  // the owner the last notice named (or found at the start)
  std::vector<Transfer> transfers;

  // Writes the value of `target` to `property` of `requestor`; false when there is none.
  bool answer(Window requestor, Atom target, Atom property, bool allow_multiple) {
    Display* d = conn.get();
    if (target == targets) {
      std::vector<long> atoms = {static_cast<long>(targets), static_cast<long>(timestamp),
                                 static_cast<long>(multiple)};
      for (const auto& [atom, bytes] : served) atoms.push_back(static_cast<long>(atom));
      XChangeProperty(d, requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(atoms.data()),
                      static_cast<int>(atoms.size()));
      return true;
    }
    if (target == timestamp) {
      long time = static_cast<long>(owned_at);
      XChangeProperty(d, requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&time), 1);
      return true;
    }
    if (target == multiple) {
      if (!allow_multiple || property == None) return false;
      Property pairs = read_property(d, requestor, property, 64 * 1024, false);
      if (pairs.format != 32 || pairs.items % 2 != 0) return false;
      std::vector<long> items(pairs.items);
      for (unsigned long i = 0; i < pairs.items; ++i) {
        std::uint32_t v = 0;
        std::memcpy(&v, pairs.bytes.data() + 4 * i, 4);
        items[i] = static_cast<long>(v);
      }
      for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        if (!answer(requestor, static_cast<Atom>(items[i]), static_cast<Atom>(items[i + 1]),
                    false)) {
          items[i + 1] = None;
        }
      }
      XChangeProperty(d, requestor, property, atom_pair, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(items.data()),
                      static_cast<int>(items.size()));
      return true;
    }
    for (const auto& [atom, bytes] : served) {
      if (atom != target) continue;
      if (bytes->size() > chunk) {
        XSelectInput(d, requestor, PropertyChangeMask);
        long size = static_cast<long>(bytes->size());
        XChangeProperty(d, requestor, property, incr, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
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

  void serve(const XSelectionRequestEvent& request) {
    Display* d = conn.get();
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

  // The requestor deleted a property: the next chunk of an incremental transfer is due.
  void next_chunk(const XPropertyEvent& event) {
    if (event.state != PropertyDelete) return;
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

  void drop_offer() {
    owning = false;
    served.clear();
  }
};

struct X11Clipboard::Reader {
  explicit Reader(const std::string& display_name) : conn(display_name) {
    Display* d = conn.get();
    window = new_window();
    clipboard = conn.atom("CLIPBOARD");
    property = conn.atom("_VORLIX_SELECTION");
    incr = conn.atom("INCR");
    targets = conn.atom("TARGETS");
    XSync(d, False);
  }

  Window new_window() {
    Display* d = conn.get();
    const Window w = XCreateSimpleWindow(d, conn.root(), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(d, w, PropertyChangeMask);
    return w;
  }

  // A transfer given up while its owner may still be sending: its window is left to the owner,
  // whose later chunks are deleted unread as they come (so an owner that plays by the rules
  // finishes and can serve again), and the next transfer gets a window of its own.
  void abandon(Window owner) {
    Display* d = conn.get();
    XDeleteProperty(d, window, property);  // the owner may be waiting for this to go on
    draining.push_back(Drain{window, owner, 0});
    if (draining.size() > kMaxDrains) end_drain(draining.begin());
    window = new_window();
    XFlush(d);
  }

  // Handles an event that belongs to an abandoned transfer; false for any other event.
  bool drain(const XEvent& event) {
    if (event.type == DestroyNotify) {
      bool any = false;
      for (auto it = draining.begin(); it != draining.end();) {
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
    for (auto it = draining.begin(); it != draining.end(); ++it) {
      if (event.xproperty.window != it->window) continue;
      if (event.xproperty.state != PropertyNewValue || event.xproperty.atom != property) {
        return true;
      }
      const Property size = peek_property(conn.get(), it->window, property);
      if (size.type == None) return true;  // gone again
      XDeleteProperty(conn.get(), it->window, property);
      XFlush(conn.get());
      it->drained += size.after;
      // The empty chunk ends the transfer; an owner that sends on and on is cut off.
      if (size.after == 0 || it->drained > kMaxDrained) end_drain(it);
      return true;
    }
    return false;
  }

  // Whether an abandoned transfer still watches `owner`.
  bool watched(Window owner) const {
    return std::any_of(draining.begin(), draining.end(),
                       [&](const Drain& drain) { return drain.owner == owner; });
  }

  Connection conn;
  Window window = None;
  Atom clipboard = None, property = None, incr = None, targets = None;

 private:
  struct Drain {
    Window window;
    Window owner;
    std::size_t drained;
  };

  // Gives the window up: its properties go with it, and the owner's next write fails.
  std::vector<Drain>::iterator end_drain(std::vector<Drain>::iterator it) {
    Display* d = conn.get();
    const Drain ended = *it;
    it = draining.erase(it);
    ErrorTrap trap(d);
    XDestroyWindow(d, ended.window);
    if (!watched(ended.owner)) XSelectInput(d, ended.owner, NoEventMask);
    trap.ok();
    return it;
  }

  std::vector<Drain> draining;
};

X11Clipboard::X11Clipboard(std::string display_name) : display_name_(std::move(display_name)) {
  owner_ = std::make_unique<Owner>(display_name_);
  reader_ = std::make_unique<Reader>(display_name_);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) {
    throw PlatformError(PlatformError::Kind::Failed, "cannot create the clipboard's wake-up file");
  }
  thread_ = std::thread([this] { run(); });
}

X11Clipboard::~X11Clipboard() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
  thread_.join();
  ::close(wake_fd_);
}

void X11Clipboard::check_available() {
  std::lock_guard lock(mutex_);
  if (!available_) throw unavailable();
}

std::int64_t X11Clipboard::change_count() {
  std::lock_guard lock(mutex_);
  if (!available_) throw unavailable();
  return count_;
}

std::int64_t X11Clipboard::wait_for_change(std::int64_t seen, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout,
                    [&] { return count_ != seen || !available_ || stopping_; });
  if (!available_) throw unavailable();
  return count_;
}

void X11Clipboard::on_owner_thread(std::function<void(Owner&)> job) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> result = done->get_future();
  {
    std::lock_guard lock(mutex_);
    if (!available_ || stopping_) throw unavailable();
    jobs_.push_back([job = std::move(job), done](Owner& owner) {
      try {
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

void X11Clipboard::run() {
  while (true) {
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
        changed_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; });
        if (stopping_) break;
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
        if (e.subtype == XFixesSetSelectionOwnerNotify && e.owner == owner->window &&
            owner->expected_own > 0) {
          --owner->expected_own;  // our own publish, counted when it was made
        } else {
          count_change();
        }
        owner->noticed_owner =
            e.subtype == XFixesSetSelectionOwnerNotify ? e.owner : Window{None};
        if (e.owner != owner->window) owner->drop_offer();
      } else if (event.type == SelectionRequest) {
        owner->serve(event.xselectionrequest);
      } else if (event.type == SelectionClear) {
        if (event.xselectionclear.selection == owner->clipboard) owner->drop_offer();
      } else if (event.type == PropertyNotify) {
        owner->next_chunk(event.xproperty);
      }
    }
    std::deque<std::function<void(Owner&)>> jobs;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(jobs_);
    }
    for (auto& job : jobs) job(*owner);
    const auto now = Clock::now();
    std::erase_if(owner->transfers, [&](const Owner::Transfer& t) { return t.deadline < now; });
    if (owner->conn.lost() || XPending(d) > 0) continue;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    // Without a transfer to time out the thread wakes for an event, a job, or the owner check.
    if (::poll(fds, 2, owner->transfers.empty() ? kOwnerCheckMs : 250) == 0) {
      check_owner(*owner);
    }
    std::uint64_t drained = 0;
    [[maybe_unused]] auto n = ::read(wake_fd_, &drained, sizeof drained);
  }
}

void X11Clipboard::check_owner(Owner& owner) {
  Display* d = owner.conn.get();
  const Window now = XGetSelectionOwner(d, owner.clipboard);
  // The server sends a notice before answering a later request, so a notice of this owner is in
  // the queue by now: the loop handles it, and the next rest asks again.
  if (owner.conn.lost() || XPending(d) > 0 || now == owner.noticed_owner) return;
  owner.noticed_owner = now;
  if (now == None || now == owner.window) return;  // emptied, or our own publish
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

// Opens both connections afresh after the server went away; on success the clipboard is
// available again and the count moves once, since the clipboard may have changed meanwhile.
void X11Clipboard::reconnect() {
  std::unique_ptr<Owner> owner;
  std::unique_ptr<Reader> reader;
  try {
    owner = std::make_unique<Owner>(display_name_);
    reader = std::make_unique<Reader>(display_name_);
  } catch (const PlatformError&) {
    return;
  }
  std::lock_guard reading(reader_mutex_);
  std::lock_guard lock(mutex_);
  owner_ = std::move(owner);
  reader_ = std::move(reader);
  targets_count_.reset();
  ++count_;
  available_ = true;
  changed_.notify_all();
}

X11Clipboard::Received X11Clipboard::receive(Reader& reader, Atom target, std::size_t max_bytes,
                                             bool cut, Clock::time_point deadline) {
  Display* d = reader.conn.get();
  Received out;
  XEvent event;
  // Events of earlier transfers: chunks of abandoned ones are drained, the rest is stale.
  XSync(d, False);
  while (XPending(d) > 0) {
    XNextEvent(d, &event);
    reader.drain(event);
  }
  XDeleteProperty(d, reader.window, reader.property);

  const Window owner = XGetSelectionOwner(d, reader.clipboard);
  if (owner == None) return out;
  {
    // Its destruction ends the transfer at once instead of at the deadline.
    ErrorTrap trap(d);
    XSelectInput(d, owner, StructureNotifyMask);
    if (!trap.ok()) return out;
  }
  XConvertSelection(d, reader.clipboard, target, reader.property, reader.window, CurrentTime);
  XFlush(d);

  bool notified = false;
  bool incremental = false;
  bool sending = true;  // the owner may still write to our window
  std::vector<std::string> chunks;  // of an incremental transfer
  std::size_t total = 0;
  while (true) {
    if (!next_event(reader.conn, deadline, event)) {
      if (reader.conn.lost()) throw unavailable();
      out.status = Fetched::Status::Timeout;
      break;
    }
    if (event.type == DestroyNotify && event.xdestroywindow.window == owner) {
      reader.drain(event);
      sending = false;
      out.status = Fetched::Status::Missing;
      break;
    }
    if (reader.drain(event)) continue;
    if (event.type == SelectionNotify && !notified &&
        event.xselection.requestor == reader.window) {
      notified = true;
      if (event.xselection.property == None) {  // refused
        sending = false;
        break;
      }
      const Property size = peek_property(d, reader.window, reader.property);
      if (size.type == reader.incr) {
        // Deleting the announcement asks for the first chunk, so a value over the cap is left
        // announced until the transfer is abandoned below.
        const Property announced = read_property(d, reader.window, reader.property, 4, false);
        std::uint32_t length = 0;
        if (announced.bytes.size() >= 4) std::memcpy(&length, announced.bytes.data(), 4);
        if (length > max_bytes && !cut) {
          out.status = Fetched::Status::TooLarge;
          break;
        }
        incremental = true;
        XDeleteProperty(d, reader.window, reader.property);
        XFlush(d);
        continue;
      }
      sending = false;
      if (size.after > max_bytes && !cut) {
        XDeleteProperty(d, reader.window, reader.property);
        out.status = Fetched::Status::TooLarge;
        break;
      }
      Property value = read_property(d, reader.window, reader.property, max_bytes, true);
      if (value.after > 0) XDeleteProperty(d, reader.window, reader.property);
      out.status = Fetched::Status::Ok;
      out.type = reader.conn.atom_name(value.type);
      out.format = value.format;
      out.bytes = std::move(value.bytes);
      break;
    }
    if (event.type == PropertyNotify && incremental && event.xproperty.window == reader.window &&
        event.xproperty.atom == reader.property && event.xproperty.state == PropertyNewValue) {
      // One round trip per chunk: read (and delete) up to one byte more than the cap allows.
      const std::size_t room = std::min<std::size_t>(max_bytes - total, std::size_t{1} << 30) + 1;
      Property chunk = read_property(d, reader.window, reader.property, room, true);
      total += chunk.bytes.size();
      if (chunk.after > 0 || total > max_bytes) {
        out.status = Fetched::Status::TooLarge;
        break;
      }
      XFlush(d);
      if (chunk.items == 0) {
        sending = false;
        out.status = Fetched::Status::Ok;
        break;
      }
      if (chunks.empty()) {
        out.type = reader.conn.atom_name(chunk.type);
        out.format = chunk.format;
      }
      chunks.push_back(std::move(chunk.bytes));
    }
  }
  if (incremental && out.status == Fetched::Status::Ok) {
    // Joined once at the end: growing one string chunk by chunk copies and faults in far more.
    out.bytes.reserve(total);
    for (const std::string& chunk : chunks) out.bytes += chunk;
  }
  if (out.status != Fetched::Status::Ok) out.bytes.clear();
  if (sending) {
    reader.abandon(owner);  // keeps watching the owner for its destruction
  } else if (!reader.watched(owner)) {
    ErrorTrap trap(d);
    XSelectInput(d, owner, NoEventMask);
  }
  return out;
}

std::optional<std::vector<Atom>> X11Clipboard::target_atoms(Reader& reader,
                                                           Clock::time_point deadline) {
  std::int64_t count = 0;
  {
    std::lock_guard lock(mutex_);
    count = count_;
    if (targets_count_ == count) return targets_cache_;
  }
  const Received list = receive(reader, reader.targets, kMaxTargets * 4, true, deadline);
  std::vector<Atom> atoms;
  if (list.status == Fetched::Status::Ok && list.format == 32 &&
      (list.type == "ATOM" || list.type == "TARGETS")) {
    for (std::size_t i = 0; i + 4 <= list.bytes.size(); i += 4) {
      std::uint32_t v = 0;
      std::memcpy(&v, list.bytes.data() + i, 4);
      if (v != None) atoms.push_back(v);
    }
  }
  if (list.status == Fetched::Status::Timeout) return std::nullopt;  // asked again next time
  std::lock_guard lock(mutex_);
  targets_count_ = count;
  targets_cache_ = atoms;
  return atoms;
}

std::vector<std::string> X11Clipboard::targets() {
  check_available();
  std::lock_guard reading(reader_mutex_);
  Reader& reader = *reader_;
  const std::optional<std::vector<Atom>> atoms =
      target_atoms(reader, Clock::now() + kTargetsTimeout);
  if (!atoms) {
    throw PlatformError(PlatformError::Kind::Failed,
                        "the clipboard's owner did not list its types within 2 s");
  }
  std::vector<std::string> names;
  for (Atom atom : *atoms) {
    std::string name = reader.conn.atom_name(atom);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return types_of_targets(names);
}

Fetched X11Clipboard::fetch(std::string_view type, std::size_t max_bytes,
                            std::chrono::milliseconds timeout) {
  check_available();
  const auto deadline = Clock::now() + timeout;
  std::lock_guard reading(reader_mutex_);
  Reader& reader = *reader_;
  const std::optional<std::vector<Atom>> offered = target_atoms(reader, deadline);
  Fetched out;
  if (!offered) {
    out.status = Fetched::Status::Timeout;
    return out;
  }
  std::string target;
  for (const std::string& candidate : fetch_targets(type)) {
    const Atom atom = reader.conn.atom(candidate);
    if (std::find(offered->begin(), offered->end(), atom) != offered->end()) {
      target = candidate;
      break;
    }
  }
  if (target.empty()) return out;
  Received value = receive(reader, reader.conn.atom(target), max_bytes, false, deadline);
  if (value.status != Fetched::Status::Ok) {
    out.status = value.status;
    return out;
  }
  // Owners may answer with a type of their own choosing (xclip serves its one value for every
  // target); only a text for a text, or the type asked for, is taken.
  const bool text = type == kPlainText && type_of_target(value.type) == std::string(kPlainText);
  if (value.format != 8 || (!text && value.type != target)) return out;
  std::optional<std::string> bytes = from_target(text ? value.type : target, std::move(value.bytes));
  if (!bytes) return out;
  if (bytes->size() > max_bytes) {
    out.status = Fetched::Status::TooLarge;
    return out;
  }
  out.status = Fetched::Status::Ok;
  out.bytes = std::move(*bytes);
  return out;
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
    const Time time = server_time(owner.conn, owner.window);
    XSetSelectionOwner(d, owner.clipboard, owner.window, time);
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
      produced = ++count_;
      own_.add(produced);
    }
    changed_.notify_all();
  });
  return produced;
}

bool X11Clipboard::own_change(std::int64_t count) {
  std::lock_guard lock(mutex_);
  return own_.contains(count);
}

}  // namespace platform_integration::x11
