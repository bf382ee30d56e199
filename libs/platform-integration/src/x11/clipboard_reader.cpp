#include "x11/clipboard_reader.hpp"

#include <algorithm>
#include <cstring>

#include "platform_integration/error.hpp"
#include "x11/selection_io.hpp"
#include "x11/targets.hpp"

namespace platform_integration::x11 {

namespace {

// How long targets() waits for the owner's TARGETS.
constexpr auto kTargetsTimeout = std::chrono::seconds(2);

}  // namespace

X11Clipboard::Reader::Reader(const std::string& display_name)
    : conn(display_name),
      window(new_window()),
      clipboard(conn.atom("CLIPBOARD")),
      property(conn.atom("_VORLIX_SELECTION")),
      incr(conn.atom("INCR")),
      targets(conn.atom("TARGETS")),
      abandoned(conn, property) {
  XSync(conn.get(), False);
}

Window X11Clipboard::Reader::new_window() {
  Display* d = conn.get();
  const Window w = XCreateSimpleWindow(d, conn.root(), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(d, w, PropertyChangeMask);
  return w;
}

void X11Clipboard::Reader::abandon(Window owner) {
  Display* d = conn.get();
  XDeleteProperty(d, window, property);  // the owner may be waiting for this to go on
  abandoned.abandon(window, owner);
  window = new_window();
  XFlush(d);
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
    reader.abandoned.drain(event);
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
  bool sending = true;              // the owner may still write to our window
  std::vector<std::string> chunks;  // of an incremental transfer
  std::size_t total = 0;
  while (true) {
    if (!next_event(reader.conn, deadline, event)) {
      if (reader.conn.lost()) throw unavailable();
      out.status = Fetched::Status::Timeout;
      break;
    }
    if (event.type == DestroyNotify && event.xdestroywindow.window == owner) {
      reader.abandoned.drain(event);
      sending = false;
      out.status = Fetched::Status::Missing;
      break;
    }
    if (reader.abandoned.drain(event)) continue;
    if (event.type == SelectionNotify && !notified && event.xselection.requestor == reader.window) {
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
  } else if (!reader.abandoned.watched(owner)) {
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
  std::optional<std::string> bytes =
      from_target(text ? value.type : target, std::move(value.bytes));
  if (!bytes) return out;
  if (bytes->size() > max_bytes) {
    out.status = Fetched::Status::TooLarge;
    return out;
  }
  out.status = Fetched::Status::Ok;
  out.bytes = std::move(*bytes);
  return out;
}

}  // namespace platform_integration::x11
