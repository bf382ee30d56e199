/* Adds the KDE blur-behind region hint to the root window's _NET_SUPPORTED, as KWin lists it
 * while its blur effect is on: a window manager that says it blurs behind windows that ask.
 * Usage: blur_hint */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

int main(void) {
  Display* dpy = XOpenDisplay(NULL);
  if (dpy == NULL) return 1;
  Atom hint = XInternAtom(dpy, "_KDE_NET_WM_BLUR_BEHIND_REGION", False);
  XChangeProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_SUPPORTED", False), XA_ATOM,
                  32, PropModeAppend, (unsigned char*)&hint, 1);
  XCloseDisplay(dpy);
  return 0;
}
