// Asking the compositor to blur what shows through a see-through window. X11 has no standard
// request for it: KWin reads the blur-behind region hint and lists it in _NET_SUPPORTED while
// its blur effect is on. Other compositors either blur by their own rules whatever a window asks
// (picom's blur-background) or not at all (xcompmgr, Mutter on X11); the page then keeps the
// panel opaque enough on its own.
#include "shell/gtk/impl.hpp"

#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#endif

namespace vorlix::shell {

namespace {
constexpr const char* kBlurHint = "_KDE_NET_WM_BLUR_BEHIND_REGION";
}

bool compositor_blurs(GdkScreen* screen) {
#ifdef GDK_WINDOWING_X11
  if (screen == nullptr || !GDK_IS_X11_SCREEN(screen)) return false;
  return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string(kBlurHint));
#else
  (void)screen;
  return false;
#endif
}

void ask_for_blur(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk == nullptr || !GDK_IS_X11_WINDOW(gdk)) return;
  Display* display = GDK_WINDOW_XDISPLAY(gdk);
  // No rectangles: the whole window.
  const long region[1] = {0};
  XChangeProperty(display, GDK_WINDOW_XID(gdk), XInternAtom(display, kBlurHint, False), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(region), 0);
#else
  (void)window;
#endif
}

}  // namespace vorlix::shell
