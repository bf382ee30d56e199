#include "x11/display.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform_integration/error.hpp"

namespace platform_integration::x11 {

namespace {
thread_local ErrorTrap* current_trap = nullptr;

// The handler the toolkit installed before ours (GDK's): it ignores the errors the toolkit asked
// to ignore, among them those that arrive after the toolkit's trap has ended, which a handler
// put in its place would report. Null when nothing but Xlib's own was installed.
XErrorHandler toolkit_handler = nullptr;

std::mutex connections_mutex;
std::vector<Display*> connections;  // the displays Connection opened

bool opened_here(Display* display) {
  std::lock_guard lock(connections_mutex);
  return std::find(connections.begin(), connections.end(), display) != connections.end();
}

int handle_io_error(Display*) {
  return 0;
}  // the exit handler below records the loss
}  // namespace

int handle_error(Display* display, XErrorEvent* event) {
  if (current_trap != nullptr && current_trap->display_ == display) {
    if (current_trap->error_ == 0) current_trap->error_ = event->error_code;
    return 0;
  }
  if (toolkit_handler != nullptr && !opened_here(display)) return toolkit_handler(display, event);
  char text[128] = {};
  XGetErrorText(display, event->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d.%d)\n", text, event->request_code,
               event->minor_code);
  return 0;
}

void install_error_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    const XErrorHandler previous = XSetErrorHandler(nullptr);
    const XErrorHandler xlib_own = XSetErrorHandler(handle_error);
    if (previous != xlib_own) toolkit_handler = previous;
    XSetIOErrorHandler(handle_io_error);
  });
}

std::string display_name() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    throw PlatformError(PlatformError::Kind::Unavailable, "no X display: DISPLAY is not set");
  }
  return name;
}

Connection::Connection(const std::string& display_name) {
  install_error_handlers();
  display_ = XOpenDisplay(display_name.c_str());
  if (display_ == nullptr) {
    throw PlatformError(PlatformError::Kind::Unavailable,
                        "cannot open X display \"" + display_name + "\"");
  }
  XSetIOErrorExitHandler(display_, &Connection::on_io_error, this);
  std::lock_guard lock(connections_mutex);
  connections.push_back(display_);
}

Connection::~Connection() {
  {
    std::lock_guard lock(connections_mutex);
    std::erase(connections, display_);
  }
  // After an I/O error Xlib may leave the display's lock taken, and XCloseDisplay would wait for
  // it forever; a lost connection is left to the process's end instead.
  if (display_ != nullptr && !lost_.load()) XCloseDisplay(display_);
}

void Connection::on_io_error(Display*, void* self) {
  static_cast<Connection*>(self)->lost_.store(true);
}

Atom Connection::atom(std::string_view name) {
  std::string key(name);
  {
    std::lock_guard lock(atoms_mutex_);
    if (auto it = atoms_.find(key); it != atoms_.end()) return it->second;
  }
  const Atom atom = XInternAtom(display_, key.c_str(), False);
  std::lock_guard lock(atoms_mutex_);
  atoms_.emplace(key, atom);
  names_.emplace(atom, std::move(key));
  return atom;
}

std::string Connection::atom_name(Atom atom) {
  if (atom == None) return {};
  {
    std::lock_guard lock(atoms_mutex_);
    if (auto it = names_.find(atom); it != names_.end()) return it->second;
  }
  ErrorTrap trap(display_);
  char* name = XGetAtomName(display_, atom);
  std::string out = name != nullptr ? name : "";
  if (name != nullptr) XFree(name);
  if (!trap.ok() || out.empty()) return {};
  std::lock_guard lock(atoms_mutex_);
  names_.emplace(atom, out);
  atoms_.emplace(out, atom);
  return out;
}

Time server_time(Connection& conn, Window window) {
  Display* d = conn.get();
  const Atom stamp = conn.atom("_VORLIX_TIMESTAMP");
  XChangeProperty(d, window, stamp, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  struct Match {
    Window window;
    Atom atom;
  } match{window, stamp};
  XEvent event;
  XIfEvent(
      d, &event,
      [](Display*, XEvent* e, XPointer arg) -> Bool {
        const auto* m = reinterpret_cast<const Match*>(arg);
        return e->type == PropertyNotify && e->xproperty.window == m->window &&
               e->xproperty.atom == m->atom;
      },
      reinterpret_cast<XPointer>(&match));
  return event.xproperty.time;
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(current_trap) {
  XSync(display_, False);  // errors of earlier requests are not ours
  current_trap = this;
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  current_trap = outer_;
}

bool ErrorTrap::ok() {
  XSync(display_, False);
  return error_ == 0;
}

}  // namespace platform_integration::x11
