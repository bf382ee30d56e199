/* A desktop as a file manager draws one: a window of type _NET_WM_WINDOW_TYPE_DESKTOP covering the
 * screen, painted with a busy pattern, that takes the keyboard when the window manager gives it.
 * Prints "shown" once it is mapped, then runs until it is ended. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) return 1;
  const int screen = DefaultScreen(d);
  const unsigned width = DisplayWidth(d, screen);
  const unsigned height = DisplayHeight(d, screen);
  const Window root = RootWindow(d, screen);

  /* A wallpaper of many colours and edges, so that a window drawn over it cannot pass for it. */
  Pixmap wallpaper = XCreatePixmap(d, root, width, height, DefaultDepth(d, screen));
  GC gc = XCreateGC(d, wallpaper, 0, NULL);
  unsigned seed = 12345;
  for (unsigned y = 0; y < height; y += 8) {
    for (unsigned x = 0; x < width; x += 8) {
      seed = seed * 1103515245u + 12345u;
      XSetForeground(d, gc, (seed >> 8) & 0xffffff);
      XFillRectangle(d, wallpaper, gc, (int)x, (int)y, 8, 8);
    }
  }

  XSetWindowAttributes attrs;
  attrs.background_pixmap = wallpaper;
  attrs.event_mask = StructureNotifyMask | KeyPressMask | FocusChangeMask;
  Window w = XCreateWindow(d, root, 0, 0, width, height, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixmap | CWEventMask, &attrs);
  XStoreName(d, w, "desktop");
  XClassHint class_hint = {"desktop", "Desktop"};
  XSetClassHint(d, w, &class_hint);
  XWMHints hints = {0};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(d, w, &hints);
  Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  Atom desktop = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace, (unsigned char*)&desktop, 1);
  XMapWindow(d, w);

  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify) {
      printf("shown\n");
      fflush(stdout);
    }
  }
}
