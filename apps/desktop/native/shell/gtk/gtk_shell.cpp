/*
 * Carries out the shell's window requests and queries on GTK 3 and owns the queue that brings work
 * from other threads to the main one. A request goes through Impl::request, which runs it at once
 * on the main thread or posts it for drain_queue, and it then looks its window up by label.
 * Showing, focusing and raising also wait in the window's when_drawn list until the warm-up has
 * drawn its page. Queries, create_window and destroy_window skip the queue and touch GTK directly,
 * so they belong on the main thread. Both sides share the window map in Impl, whose entries live
 * from create_window to destroy_window.
 */
#include "shell/gtk/gtk_shell.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "shell/autostart.hpp"
#include "shell/gtk/impl.hpp"
#include "shell/placement.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#ifndef VORLIX_INSTALLED_BINARY
#define VORLIX_INSTALLED_BINARY ""
#endif

namespace vorlix::shell {

namespace {

struct WindowSpec {
  std::string_view label;
  Size size;
  bool floating;  // kept above, on every desktop, outside the taskbar, never focused on show
};

// The labels create_window accepts; anything else makes it throw. For a floating window the size
// is fixed until set_window_size changes it, while for the palette it is only the default.
constexpr WindowSpec kSpecs[] = {
    {kMain, kPaletteSize, false},
    {kPeek, kPeekCard, true},
    {kIsland, kIslandCollapsed, true},
};

// Takes the whole queue in one swap and runs it with the lock released, so a task may itself call
// post() without deadlocking. What it posts lands in the emptied queue and runs in a later pass.
gboolean drain_queue(gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(impl->queue_mutex);
    tasks.swap(impl->queue);
    // Cleared under the same lock as the swap: a post() arriving just afterwards sees false and
    // schedules a new pass, so its task is not left stranded.
    impl->drain_scheduled = false;
  }
  for (auto& task : tasks) {
    // An exception must not unwind into GLib's C main loop. Catching it per task also lets the
    // remaining tasks run.
    try {
      task();
    } catch (const std::exception& e) {
      std::cerr << "main-thread task failed: " << e.what() << '\n';
    }
  }
  return G_SOURCE_REMOVE;
}

// A close request hides the window instead.
gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer) {
  gtk_widget_hide(widget);
  // TRUE stops GTK's default handling, which would destroy the window and leave the map entry
  // pointing at a dead widget.
  return TRUE;
}

struct FocusData {
  GtkShell* shell;
  std::string label;
};

// Serves both focus signals, with `event->in` telling them apart. FALSE lets GTK's own focus
// handling go on.
gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer data) {
  auto* d = static_cast<FocusData*>(data);
  d->shell->emit_to(d->label, "window-focus",
                    event->in ? R"({"focused":true})" : R"({"focused":false})");
  return FALSE;
}

// GDK reports sizes in logical units, while the shell's rectangles are in device pixels: 920x600
// at scale 2 becomes 1840x1200, and the origin is multiplied likewise.
Rect scaled(const GdkRectangle& r, int scale) {
  return Rect{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

Monitor monitor_of(GdkMonitor* m) {
  GdkRectangle geometry;
  gdk_monitor_get_geometry(m, &geometry);
  const int scale = gdk_monitor_get_scale_factor(m);
  const Rect r = scaled(geometry, scale);
  return Monitor{r.x, r.y, r.width, r.height, static_cast<double>(scale)};
}

}  // namespace

// Worked out anew on each call. It tests for execute permission, not mere existence, so an
// installed file that cannot be run falls back to the running program.
std::string launch_executable() {
  const std::string installed = VORLIX_INSTALLED_BINARY;
  if (!installed.empty() && ::access(installed.c_str(), X_OK) == 0) return installed;
  return own_executable();
}

// On the main thread the effect is complete on return, and it may overtake tasks still queued by
// other threads. Elsewhere the call returns before anything has happened, so `apply` must own
// copies of what it uses; that is why the callers capture std::string rather than the string_view.
void GtkShell::Impl::request(std::function<void()> apply) {
  if (std::this_thread::get_id() == main_thread) {
    apply();
  } else {
    shell.post(std::move(apply));
  }
}

// The pointer stays good while other windows come and go, because std::map does not move its
// entries; only destroying this window ends it. Code that runs later should keep the label and
// look it up again.
ShellWindow* GtkShell::Impl::find(std::string_view label) {
  auto it = windows.find(label);
  return it == windows.end() ? nullptr : &it->second;
}

const ShellWindow* GtkShell::Impl::find(std::string_view label) const {
  auto it = windows.find(label);
  return it == windows.end() ? nullptr : &it->second;
}

// The thread that constructs the shell becomes its main thread, since Impl records the current
// thread id.
GtkShell::GtkShell(GtkApplication* app, GtkShellOptions options)
    : impl_(std::make_unique<Impl>(*this, app, std::move(options))) {
  GdkScreen* screen = gdk_screen_get_default();
  impl_->transparent = screen != nullptr && gdk_screen_is_composited(screen) &&
                       gdk_screen_get_rgba_visual(screen) != nullptr;
  impl_->blur = impl_->transparent && compositor_blurs(screen);
  // g_object_get writes a gboolean, which is an int, so it needs a local of that type and not the
  // bool field. The value is kept for set_appearance to return to.
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  impl_->initial_prefer_dark = dark;
  impl_->create_context();
}

// Defined here because Impl is incomplete in the public header, and unique_ptr needs the full type
// to delete it.
GtkShell::~GtkShell() = default;

void GtkShell::set_message_handler(MessageHandler handler) {
  impl_->message_handler = std::move(handler);
}

void GtkShell::set_url_opener(std::function<void(const std::string&)> open) {
  impl_->open_url = std::move(open);
}

// Asking for a window that already exists changes nothing. The order inside matters: the visual
// has to be set before the window is realised, and the blur is asked for after that.
void GtkShell::create_window(std::string_view label) {
  const WindowSpec* spec = nullptr;
  for (const WindowSpec& s : kSpecs) {
    if (s.label == label) spec = &s;
  }
  if (spec == nullptr) throw ShellError("no such window: " + std::string(label));
  if (impl_->find(label) != nullptr) return;

  ShellWindow& w = impl_->windows[std::string(label)];
  w.label = std::string(label);
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (widget == nullptr) {
    // The entry went in before the widget existed; left behind, it would make has_window report a
    // window with no GTK window.
    impl_->windows.erase(std::string(label));
    throw ShellError("the window could not be created");
  }
  w.window = GTK_WINDOW(widget);
  gtk_application_add_window(impl_->app, w.window);
  gtk_window_set_title(w.window, "VORLIX");
  gtk_window_set_decorated(w.window, FALSE);
  const int width = static_cast<int>(spec->size.width);
  const int height = static_cast<int>(spec->size.height);
  gtk_window_set_default_size(w.window, width, height);
  if (impl_->transparent) {
    gtk_widget_set_visual(widget, gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)));
    // Keeps GTK from painting the theme's background, which would cover the transparency the RGBA
    // visual allows.
    gtk_widget_set_app_paintable(widget, TRUE);
  }
  // The island's strip is opaque; the palette and the copy card let the desktop through.
  w.blurred = impl_->blur && label != kIsland;
  if (spec->floating) {
    gtk_window_set_resizable(w.window, FALSE);
    // GTK sizes a non-resizable window from its size request, not from the default size set above.
    gtk_widget_set_size_request(widget, width, height);
    gtk_window_set_keep_above(w.window, TRUE);
    gtk_window_stick(w.window);
    gtk_window_set_skip_taskbar_hint(w.window, TRUE);
    gtk_window_set_skip_pager_hint(w.window, TRUE);
    gtk_window_set_accept_focus(w.window, FALSE);
    gtk_window_set_focus_on_map(w.window, FALSE);
  } else {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(kPaletteMinimum.width);
    hints.min_height = static_cast<int>(kPaletteMinimum.height);
    gtk_window_set_geometry_hints(w.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(w.window, GTK_WIN_POS_CENTER);
  }
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), nullptr);
  auto* focus = new FocusData{this, w.label};  // lives as long as the window
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus), focus);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus), focus);
  // One call disconnects both focus handlers, as they share the same data pointer; only then may
  // the data be freed.
  w.teardown.emplace_back([widget, focus] {
    g_signal_handlers_disconnect_by_data(widget, focus);
    delete focus;
  });

  w.view = impl_->create_view(w);
  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(w.view));
  // Showing a toplevel does not show its children, so the view is made visible here while the
  // window itself stays hidden.
  gtk_widget_show(GTK_WIDGET(w.view));
  impl_->watch_drops(w);
  // Realised now so that queries (frame, monitor) answer before the first show.
  gtk_widget_realize(widget);
  if (w.blurred) ask_for_blur(w.window);
}

// The palette is exempt because the callbacks of its reveal hold plain pointers to its
// ShellWindow, which must outlive them.
void GtkShell::destroy_window(std::string_view label) {
  auto it = impl_->windows.find(label);
  if (it == impl_->windows.end() || label == kMain) return;
  ShellWindow& w = it->second;
  if (impl_->options.trace) std::cerr << "trace: window " << w.label << " destroyed\n";
  // Handlers first, so that nothing the destruction emits reaches data that is gone.
  for (auto undo = w.teardown.rbegin(); undo != w.teardown.rend(); ++undo) (*undo)();
  gtk_widget_destroy(GTK_WIDGET(w.window));
  // Comes last, since `w` refers into this entry and dangles afterwards.
  impl_->windows.erase(it);
}

// May be called from any thread. Only the first post after a drain adds an idle source: three
// posts in a row give one source and one pass that runs the three tasks in order.
void GtkShell::post(std::function<void()> task) {
  std::lock_guard lock(impl_->queue_mutex);
  impl_->queue.push_back(std::move(task));
  if (!impl_->drain_scheduled) {
    impl_->drain_scheduled = true;
    // Default priority rather than the lower idle one, so queued requests are not held back behind
    // redraws.
    g_idle_add_full(G_PRIORITY_DEFAULT, drain_queue, impl_.get(), nullptr);
  }
}

bool GtkShell::is_main_thread() const {
  return std::this_thread::get_id() == impl_->main_thread;
}

// ---- window requests ------------------------------------------------------------------------

// A request for a window whose page has not drawn yet waits until it has (see warm_up), so that
// no window is ever seen empty.
bool GtkShell::Impl::wait_for_first_frame(ShellWindow& w, std::function<void()> request) {
  if (w.drawn) return false;
  // Must precede warm_up, which looks at this list: with it empty, any window but the palette is
  // not drawn at all. If the page is not ready yet, warm_up returns and the request simply stays
  // here.
  w.when_drawn.push_back(std::move(request));
  warm_up(w);
  return true;
}

void GtkShell::show_window(std::string_view label) {
  impl_->request([this, label = std::string(label)] {
    ShellWindow* w = impl_->find(label);
    // The retry calls the public method again by label, so it finds the window afresh once the
    // first frame is drawn. The other requests that wait do the same.
    if (w == nullptr || impl_->wait_for_first_frame(*w, [this, label] { show_window(label); })) {
      return;
    }
    if (w->label != kMain) gtk_window_stick(w->window);
    // GTK still counts a concealed window as shown, so gtk_widget_show would do nothing; unconceal
    // maps its X window again.
    if (w->concealed) {
      impl_->unconceal(*w);
      return;
    }
    // Has to come before the show: it acts only on a window that is still hidden, and sets the
    // opacity to 0 before anything is mapped.
    impl_->prepare_showing(*w);
    gtk_widget_show(GTK_WIDGET(w->window));
  });
}

// A show followed by a hide before the first frame cancels out: the list is emptied, so
// end_warm_up has no request to run and the window stays unseen.
void GtkShell::hide_window(std::string_view label) {
  impl_->request([this, label = std::string(label)] {
    if (ShellWindow* w = impl_->find(label)) {
      // What waited for its first frame is dropped; a warm-up under way hides it when done.
      w->when_drawn.clear();
      if (w->warming) return;
      if (impl_->conceals(*w)) {
        impl_->conceal(*w);
      } else {
        gtk_widget_hide(GTK_WIDGET(w->window));
      }
    }
  });
}

void GtkShell::unminimize_window(std::string_view label) {
  impl_->request([this, label = std::string(label)] {
    ShellWindow* w = impl_->find(label);
    if (w == nullptr ||
        impl_->wait_for_first_frame(*w, [this, label] { unminimize_window(label); })) {
      return;
    }
    gtk_window_deiconify(w->window);
  });
}

void GtkShell::focus_window(std::string_view label) {
  impl_->request([this, label = std::string(label)] {
    ShellWindow* w = impl_->find(label);
    if (w == nullptr || impl_->wait_for_first_frame(*w, [this, label] { focus_window(label); })) {
      return;
    }
    // Outside an event handler this is GDK_CURRENT_TIME. Window managers may refuse focus to a
    // request without a real timestamp, so the X server is asked for one.
    guint32 time = gtk_get_current_event_time();
    if (time == GDK_CURRENT_TIME) {
      GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->window));
#ifdef GDK_WINDOWING_X11
      if (gdk != nullptr && GDK_IS_X11_WINDOW(gdk)) time = gdk_x11_get_server_time(gdk);
#else
      (void)gdk;
#endif
    }
    // A floating window asked for the focus (the island opened into the interface) takes it;
    // order_front makes it refuse the focus again.
    gtk_window_set_accept_focus(w->window, TRUE);
    gtk_window_present_with_time(w->window, time);
    // Puts the keyboard focus on the web view, so that keys reach the page.
    gtk_widget_grab_focus(GTK_WIDGET(w->view));
  });
}

void GtkShell::order_front(std::string_view label) {
  impl_->request([this, label = std::string(label)] {
    ShellWindow* w = impl_->find(label);
    if (w == nullptr || impl_->wait_for_first_frame(*w, [this, label] { order_front(label); })) {
      return;
    }
    if (w->label != kMain) {
      gtk_window_set_accept_focus(w->window, FALSE);
      // The window manager forgets a withdrawn window's desktop; GTK does not always say it again.
      gtk_window_stick(w->window);
    }
    gtk_widget_show(GTK_WIDGET(w->window));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->window));
    // Raises without activating, unlike the present call in focus_window.
    if (gdk != nullptr) gdk_window_raise(gdk);
  });
}

void GtkShell::release_focus(std::string_view label) {
  impl_->request([this, label = std::string(label)] {
    ShellWindow* w = impl_->find(label);
    if (w == nullptr) return;
#ifdef GDK_WINDOWING_X11
    // Refusing the focus does not let go of a focus held (the island folded up with no
    // application to go back to): the keyboard goes back to where the pointer is.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->window));
    // The focus is dropped only when this window holds it; otherwise the call would take the
    // keyboard from another application.
    if (gdk != nullptr && GDK_IS_X11_WINDOW(gdk) && impl_->x_focus_within(w->window)) {
      XSetInputFocus(GDK_WINDOW_XDISPLAY(gdk), PointerRoot, RevertToPointerRoot, CurrentTime);
    }
#endif
  });
}

void GtkShell::set_window_size(std::string_view label, double width, double height) {
  impl_->request([this, label = std::string(label), width, height] {
    ShellWindow* w = impl_->find(label);
    // Written as a negation so that NaN is refused too. The test precedes the rounding: 0.9 is
    // refused although it would round to 1.
    if (w == nullptr || !(width >= 1 && height >= 1)) return;
    const int wi = static_cast<int>(std::lround(width));
    const int hi = static_cast<int>(std::lround(height));
    if (!gtk_window_get_resizable(w->window))
      gtk_widget_set_size_request(GTK_WIDGET(w->window), wi, hi);
    gtk_window_resize(w->window, wi, hi);
    // Drawn off the screen at the old size: the frame shown first is the one at the new size.
    if (w->warming) impl_->draw_unseen(*w);
  });
}

void GtkShell::set_window_position(std::string_view label, double x, double y) {
  impl_->request([this, label = std::string(label), x, y] {
    ShellWindow* w = impl_->find(label);
    if (w == nullptr) return;
    const int xi = static_cast<int>(std::lround(x));
    const int yi = static_cast<int>(std::lround(y));
    // A warming window sits off the screen, a 430x118 one at (-960, -336), and moving it now would
    // bring it back. The last position asked for wins and is applied by end_warm_up.
    if (w->warming) {
      w->place_after_warm_up = std::make_pair(xi, yi);  // kept off the screen until drawn
    } else {
      gtk_window_move(w->window, xi, yi);
    }
  });
}

// The label only has to name an existing window; the change reaches the whole process. An
// appearance other than Dark or Light restores the preference read at construction.
void GtkShell::set_appearance(std::string_view label, Appearance appearance) {
  impl_->request([this, label = std::string(label), appearance] {
    if (impl_->find(label) == nullptr) return;
    // GTK has one preference for the whole process; the pages draw their own theme.
    const gboolean dark = appearance == Appearance::Dark    ? TRUE
                          : appearance == Appearance::Light ? FALSE
                                                            : impl_->initial_prefer_dark;
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
  });
}

// ---- window queries -------------------------------------------------------------------------

bool GtkShell::has_window(std::string_view label) const {
  return impl_->find(label) != nullptr;
}

// No value means there is no such window, as opposed to false for a hidden one. A concealed window
// must be ruled out separately, since GTK reports it visible.
std::optional<bool> GtkShell::is_window_visible(std::string_view label) const {
  const ShellWindow* w = impl_->find(label);
  if (w == nullptr) return std::nullopt;
  return gtk_widget_get_visible(GTK_WIDGET(w->window)) != FALSE && !w->concealed;
}

std::optional<bool> GtkShell::is_window_focused(std::string_view label) const {
  const ShellWindow* w = impl_->find(label);
  if (w == nullptr) return std::nullopt;
  if (w->concealed) return false;
  // GTK alone is not enough: while a grabbed shortcut key is down it does not count the window as
  // active, although X's input focus is inside it.
  return gtk_window_is_active(w->window) != FALSE || impl_->x_focus_within(w->window);
}

std::optional<Rect> GtkShell::window_outer_rect(std::string_view label) const {
  const ShellWindow* w = impl_->find(label);
  if (w == nullptr) return std::nullopt;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->window));
  if (gdk == nullptr) return std::nullopt;
  GdkRectangle r;
  gdk_window_get_frame_extents(gdk, &r);
  return scaled(r, gdk_window_get_scale_factor(gdk));
}

std::optional<Monitor> GtkShell::window_monitor(std::string_view label) const {
  const ShellWindow* w = impl_->find(label);
  if (w == nullptr) return std::nullopt;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->window));
  if (gdk == nullptr) return std::nullopt;
  GdkMonitor* m = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
  if (m == nullptr) return std::nullopt;
  return monitor_of(m);
}

std::vector<Monitor> GtkShell::monitors() const {
  std::vector<Monitor> out;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return out;
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    if (GdkMonitor* m = gdk_display_get_monitor(display, i)) out.push_back(monitor_of(m));
  }
  return out;
}

std::optional<Point> GtkShell::cursor_position() const {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return std::nullopt;
  int x = 0;
  int y = 0;
  GdkScreen* screen = nullptr;
  gdk_device_get_position(pointer, &screen, &x, &y);
  // Scaled by the root window's factor to match the device pixels of the rectangles above: (300,
  // 200) at scale 2 gives (600, 400).
  const int scale =
      screen != nullptr ? gdk_window_get_scale_factor(gdk_screen_get_root_window(screen)) : 1;
  return Point{static_cast<double>(x * scale), static_cast<double>(y * scale)};
}

// The tray is in tray.cpp, the shortcuts in shortcuts.cpp.

// ---- the application --------------------------------------------------------------------------

void GtkShell::set_launch_at_login(bool on) {
  Autostart(autostart_dir(), launch_executable()).set(on);
}

void GtkShell::set_show_in_taskbar(bool on) {
  impl_->request([this, on] {
    // GTK's hint is the opposite of the setting, hence the negation.
    if (ShellWindow* w = impl_->find(kMain)) gtk_window_set_skip_taskbar_hint(w->window, !on);
  });
}

void GtkShell::exit(int code) {
  // Nothing is left to save (every change is stored when made), and static destructors must not
  // run under the threads that are still going: end the process at once, on the main thread so
  // that an answer already queued goes out first.
  post([code] {
    // _exit does not flush stdio buffers, so pending output is written first.
    std::fflush(nullptr);
    ::_exit(code);
  });
}

void GtkShell::send_event(std::string_view window, std::string_view event,
                          std::string_view payload) {
  impl_->request([this, window = std::string(window), event = std::string(event),
                  payload = std::string(payload)] {
    // An empty `window` addresses every window in the map; a name that matches none is silently
    // ignored.
    for (auto& [label, w] : impl_->windows) {
      if (window.empty() || window == label) impl_->deliver_event(w, event, payload);
    }
  });
}

}  // namespace vorlix::shell
