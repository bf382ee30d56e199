// Global shortcuts as passive key grabs on the root window (XGrabKey on GDK's own connection).
// GTK's accelerator matching never reports a chord with Shift whose key has a shifted level
// (Control+Shift+V arrives as "V", not "v"), so keys are matched here by keycode and modifier
// mask. Each chord is grabbed four times, with and without Caps Lock and Num Lock. Detectable
// auto-repeat makes a held key send presses only; a press while the chord is down is a repeat.
#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <vector>

#include "shell/accelerator.hpp"
#include "shell/gtk/impl.hpp"

// Last: Xlib's macros (None, Bool, True) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace vorlix::shell {

struct GtkShell::Impl::Grabs {
  struct Grab {
    KeyCode keycode = 0;
    unsigned mask = 0;
    bool down = false;
    std::shared_ptr<std::function<void(KeyState)>> handler;
  };
  Display* display = nullptr;
  Window root = 0;
  std::vector<Grab> grabs;
  bool filtering = false;
  int suspended = 0;  // callers of without_shortcuts_on under way
};

namespace {

// Caps Lock and Num Lock (Mod2 on every usual layout) do not change a chord.
constexpr unsigned kLocks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

unsigned x_mask(unsigned modifiers) {
  unsigned mask = 0;
  if (modifiers & kControl) mask |= ControlMask;
  if (modifiers & kAlt) mask |= Mod1Mask;
  if (modifiers & kShift) mask |= ShiftMask;
  if (modifiers & kSuper) mask |= Mod4Mask;
  return mask;
}

GdkFilterReturn on_x_event(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* grabs = static_cast<GtkShell::Impl::Grabs*>(data);
  const XEvent* e = static_cast<const XEvent*>(xevent);
  if (e->type != KeyPress && e->type != KeyRelease) return GDK_FILTER_CONTINUE;
  if (e->xkey.window != grabs->root) return GDK_FILTER_CONTINUE;
  const unsigned state = e->xkey.state & ~(LockMask | Mod2Mask) & 0xff;
  for (auto& g : grabs->grabs) {
    if (g.keycode != e->xkey.keycode) continue;
    std::shared_ptr<std::function<void(KeyState)>> handler = g.handler;
    if (e->type == KeyPress) {
      if (state != g.mask) continue;
      if (g.down) return GDK_FILTER_REMOVE;  // auto-repeat
      g.down = true;
      (*handler)(KeyState::Pressed);
    } else {
      // The modifiers may already be up (xdotool lets them go first): the key decides.
      if (!g.down) continue;
      g.down = false;
      (*handler)(KeyState::Released);
    }
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

// Grabs or lets go of every registered chord; false when the server refused a grab.
bool set_grabbed(GtkShell::Impl::Grabs& grabs, bool on) {
  GdkDisplay* gdk = gdk_display_get_default();
  gdk_x11_display_error_trap_push(gdk);
  for (const auto& g : grabs.grabs) {
    for (unsigned lock : kLocks) {
      if (on) {
        XGrabKey(grabs.display, g.keycode, g.mask | lock, grabs.root, False, GrabModeAsync,
                 GrabModeAsync);
      } else {
        XUngrabKey(grabs.display, g.keycode, g.mask | lock, grabs.root);
      }
    }
  }
  XSync(grabs.display, False);
  return gdk_x11_display_error_trap_pop(gdk) == 0;
}

}  // namespace

void GtkShell::register_shortcut(std::string_view accelerator,
                                 std::function<void(KeyState)> handler) {
  const Accelerator parsed = parse_accelerator(accelerator);
  GdkDisplay* gdk = gdk_display_get_default();
  if (gdk == nullptr || !GDK_IS_X11_DISPLAY(gdk)) throw ShellError("no X11 display");
  if (!impl_->grabs) {
    impl_->grabs = std::make_shared<Impl::Grabs>();
    impl_->grabs->display = GDK_DISPLAY_XDISPLAY(gdk);
    impl_->grabs->root = DefaultRootWindow(impl_->grabs->display);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(impl_->grabs->display, True, &supported);
  }
  Impl::Grabs& grabs = *impl_->grabs;
  const KeySym sym = XStringToKeysym(parsed.keysym.c_str());
  const KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(grabs.display, sym);
  if (keycode == 0) throw ShellError("the key is not on this keyboard");
  const unsigned mask = x_mask(parsed.modifiers);

  gdk_x11_display_error_trap_push(gdk);
  for (unsigned lock : kLocks) {
    XGrabKey(grabs.display, keycode, mask | lock, grabs.root, False, GrabModeAsync, GrabModeAsync);
  }
  XSync(grabs.display, False);
  if (gdk_x11_display_error_trap_pop(gdk) != 0) {
    gdk_x11_display_error_trap_push(gdk);
    for (unsigned lock : kLocks) XUngrabKey(grabs.display, keycode, mask | lock, grabs.root);
    XSync(grabs.display, False);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    throw ShellError("the shortcut is taken by another program");
  }
  grabs.grabs.push_back(
      {keycode, mask, false, std::make_shared<std::function<void(KeyState)>>(std::move(handler))});
  {
    std::lock_guard lock(impl_->shortcut_keys_mutex);
    impl_->shortcut_keys.push_back(static_cast<unsigned>(gdk_keyval_to_lower(sym)));
  }
  if (!grabs.filtering) {
    gdk_window_add_filter(nullptr, on_x_event, &grabs);
    grabs.filtering = true;
  }
}

void GtkShell::unregister_all_shortcuts() {
  if (!impl_->grabs) return;
  Impl::Grabs& grabs = *impl_->grabs;
  set_grabbed(grabs, false);
  grabs.grabs.clear();
  std::lock_guard lock(impl_->shortcut_keys_mutex);
  impl_->shortcut_keys.clear();
}

// A passive grab takes a synthesised chord as it takes a typed one: the paste into a terminal
// (Control+Shift+V) would open the palette instead of reaching the terminal. The grabs are let
// go around such presses; only presses of a key some shortcut uses pay for the round trips.
void GtkShell::without_shortcuts_on(unsigned keysym, const std::function<void()>& press) {
  bool used = false;
  {
    std::lock_guard lock(impl_->shortcut_keys_mutex);
    for (unsigned key : impl_->shortcut_keys) used = used || key == gdk_keyval_to_lower(keysym);
  }
  if (!used) {
    press();
    return;
  }
  auto suspend = [impl = impl_.get()] {
    if (impl->grabs && impl->grabs->suspended++ == 0) set_grabbed(*impl->grabs, false);
  };
  auto resume = [impl = impl_.get()] {
    if (!impl->grabs || --impl->grabs->suspended > 0) return;
    if (!set_grabbed(*impl->grabs, true)) {
      std::cerr << "shortcuts: another program took a shortcut's keys while keys were pressed\n";
    }
  };
  if (is_main_thread()) {
    suspend();
    press();
    resume();
    return;
  }
  auto released = std::make_shared<std::promise<void>>();
  std::future<void> done = released->get_future();
  post([suspend, released] {
    suspend();
    released->set_value();
  });
  // A main loop that does not answer in time costs the shortcut, not the paste.
  done.wait_for(std::chrono::seconds(2));
  try {
    press();
  } catch (...) {
    post(resume);
    throw;
  }
  post(resume);
}

bool GtkShell::Impl::x_focus_within(GtkWindow* window) const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk == nullptr || !GDK_IS_X11_WINDOW(gdk)) return false;
  Display* display = GDK_WINDOW_XDISPLAY(gdk);
  const Window top = GDK_WINDOW_XID(gdk);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // X's focus may be a child of the top-level (GTK's focus window): walk up to the root.
  gdk_x11_display_error_trap_push(gdk_window_get_display(gdk));
  bool within = false;
  while (focus != 0 && focus != PointerRoot) {
    if (focus == top) {
      within = true;
      break;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    if (XQueryTree(display, focus, &root, &parent, &children, &n) == 0) break;
    if (children != nullptr) XFree(children);
    if (parent == root) break;
    focus = parent;
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(gdk));
  return within;
}

}  // namespace vorlix::shell
