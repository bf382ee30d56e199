#include "x11/apps.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "x11/xlib.hpp"

namespace platform_integration::x11 {
namespace {

// The 32-bit items of a window property of `type`, at most `limit`; none when it is absent,
// malformed or the window is gone.
std::vector<unsigned long> items_of(Connection& conn, Window window, const char* name, Atom type,
                                    long limit) {
  std::vector<unsigned long> out;
  ErrorTrap trap(conn.get());
  Atom actual = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(conn.get(), window, conn.atom(name), 0, limit, False, type,
                                        &actual, &format, &items, &after, &data);
  if (status == Success && trap.ok() && actual == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    out.assign(values, values + items);
  }
  if (data != nullptr) XFree(data);
  return out;
}

std::optional<unsigned long> cardinal(Connection& conn, Window window, const char* name,
                                      Atom type) {
  const std::vector<unsigned long> items = items_of(conn, window, name, type, 1);
  if (items.size() != 1) return std::nullopt;
  return items[0];
}

std::vector<DesktopEntry> read_entries() {
  std::vector<DesktopEntry> out;
  GList* all = g_app_info_get_all();
  for (GList* l = all; l != nullptr; l = l->next) {
    GAppInfo* info = G_APP_INFO(l->data);
    const char* id = g_app_info_get_id(info);
    if (id == nullptr) continue;
    DesktopEntry entry;
    entry.id = id;
    constexpr std::string_view kSuffix = ".desktop";
    if (entry.id.size() > kSuffix.size() && entry.id.ends_with(kSuffix)) {
      entry.id.resize(entry.id.size() - kSuffix.size());
    }
    if (const char* name = g_app_info_get_name(info)) entry.name = name;
    if (G_IS_DESKTOP_APP_INFO(info)) {
      if (const char* wm = g_desktop_app_info_get_startup_wm_class(G_DESKTOP_APP_INFO(info))) {
        entry.startup_wm_class = wm;
      }
    }
    out.push_back(std::move(entry));
  }
  g_list_free_full(all, g_object_unref);
  return out;
}

// The windows the window manager manages, oldest first.
std::vector<Window> client_list(Connection& conn) {
  return items_of(conn, conn.root(), "_NET_CLIENT_LIST", XA_WINDOW, 65536);
}

}  // namespace

namespace {

// The window manager's _NET_ACTIVE_WINDOW as it stands, None without one.
Window active_id(Connection& conn) {
  return cardinal(conn, conn.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW).value_or(None);
}

// A window manager keeps the id of a destroyed last window, and may keep that of a window just
// hidden, which may be mapped again unmanaged (the palette kept drawn while hidden); none of them
// is a front window.
bool viewable(Connection& conn, Window window) {
  if (window == None) return false;
  XWindowAttributes attributes;
  ErrorTrap trap(conn.get());
  if (!XGetWindowAttributes(conn.get(), window, &attributes) || !trap.ok()) return false;
  return attributes.map_state == IsViewable && !attributes.override_redirect;
}

}  // namespace

Window active_window(Connection& conn) {
  const Window window = active_id(conn);
  return viewable(conn, window) ? window : None;
}

WindowInfo window_info(Connection& conn, Window window) {
  WindowInfo info;
  if (window == None) return info;
  {
    ErrorTrap trap(conn.get());
    XClassHint hint{nullptr, nullptr};
    const bool has_class = XGetClassHint(conn.get(), window, &hint) != 0;
    if (!trap.ok()) return info;
    if (has_class) {
      if (hint.res_name != nullptr) info.res_name = hint.res_name;
      if (hint.res_class != nullptr) info.res_class = hint.res_class;
    }
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
  }
  info.exists = true;
  if (auto pid = cardinal(conn, window, "_NET_WM_PID", XA_CARDINAL)) {
    info.pid = static_cast<std::int32_t>(*pid);
  }
  return info;
}

X11Apps::X11Apps(const std::string& display_name) : conn_(display_name), watch_conn_(display_name) {
  window_ = XCreateSimpleWindow(conn_.get(), conn_.root(), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(conn_.get(), window_, PropertyChangeMask);
  XSync(conn_.get(), False);
  // Selected before the first read, so that no change after it goes unseen.
  XSelectInput(watch_conn_.get(), watch_conn_.root(), PropertyChangeMask);
  refresh();
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  watcher_ = std::thread([this] { watch(); });
}

X11Apps::~X11Apps() {
  stopping_.store(true);
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
  watcher_.join();
  ::close(wake_fd_);
}

void X11Apps::refresh() {
  Connection& conn = watch_conn_;
  const Window active = active_id(conn);
  {
    // Selected before the window is read, for the same reason as the root above, and selected
    // again each time: the id may have been a dead window's when it was selected before and
    // belong to a new window of another client now. Windows that are gone are absorbed.
    ErrorTrap trap(conn.get());
    if (watched_ != None && watched_ != active) XSelectInput(conn.get(), watched_, NoEventMask);
    if (active != None) {
      XSelectInput(conn.get(), active, StructureNotifyMask | PropertyChangeMask);
    }
    trap.ok();
    watched_ = active;
  }
  std::optional<FrontApp> app;
  if (viewable(conn, active)) {
    const WindowInfo info = window_info(conn, active);
    if (info.exists) app = describe(info);
  }
  std::lock_guard lock(front_mutex_);
  front_ = std::move(app);
}

void X11Apps::watch() {
  pthread_setname_np(pthread_self(), "x11-front-app");
  Display* d = watch_conn_.get();
  const Atom active = watch_conn_.atom("_NET_ACTIVE_WINDOW");
  const Atom pid = watch_conn_.atom("_NET_WM_PID");
  while (!stopping_.load()) {
    if (watch_conn_.lost()) {
      std::lock_guard lock(front_mutex_);
      front_.reset();  // as the server is gone, so is every window
      return;
    }
    bool changed = false;
    while (XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == PropertyNotify) {
        const Atom atom = event.xproperty.atom;
        changed = changed || (event.xproperty.window == watch_conn_.root()
                                  ? atom == active
                                  : atom == XA_WM_CLASS || atom == pid);
      } else if (event.type == MapNotify || event.type == UnmapNotify ||
                 event.type == DestroyNotify) {
        changed = changed || event.xany.window == watched_;
      }
    }
    if (changed) {
      refresh();
      continue;  // what arrived meanwhile is read before sleeping
    }
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    ::poll(fds, 2, -1);
  }
}

std::vector<DesktopEntry> X11Apps::entries(bool missed) {
  std::lock_guard lock(entries_mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (!entries_read_ || (missed && now - *entries_read_ > std::chrono::seconds(10))) {
    entries_ = read_entries();
    entries_read_ = now;
  }
  return entries_;
}

FrontApp X11Apps::describe(const WindowInfo& info) {
  std::vector<DesktopEntry> known = entries(false);
  if (!find_entry(known, info.res_name, info.res_class)) known = entries(true);
  return describe_app(known, info.res_name, info.res_class, info.pid);
}

std::optional<FrontApp> X11Apps::front() {
  std::lock_guard lock(front_mutex_);
  return front_;
}

std::optional<FrontApp> X11Apps::front_now() {
  WindowInfo info;
  {
    std::lock_guard lock(mutex_);
    if (conn_.lost()) return std::nullopt;
    info = window_info(conn_, active_window(conn_));
  }
  if (!info.exists) return std::nullopt;
  return describe(info);
}

bool X11Apps::activate(std::string_view app_id) {
  if (app_id.empty()) return false;
  std::lock_guard lock(mutex_);
  if (conn_.lost()) return false;
  Window target = None;
  for (Window window : client_list(conn_)) {
    const WindowInfo info = window_info(conn_, window);
    if (info.exists && describe(info).app_id == app_id) target = window;
  }
  if (target == None) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = conn_.atom("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: honoured without focus-stealing checks
  event.xclient.data.l[1] = static_cast<long>(server_time(conn_, window_));
  ErrorTrap trap(conn_.get());
  XSendEvent(conn_.get(), conn_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  return trap.ok();
}

}  // namespace platform_integration::x11
