/* A desktop window (type _NET_WM_WINDOW_TYPE_DESKTOP, below every other) that shows a picture, a
 * wallpaper as a user's desktop has one. SIGUSR1 turns it into its negative and back. After each
 * picture is on the screen it prints "shown plain" or "shown negative".
 * Usage: wallpaper FILE.ppm (binary PPM, P6, 8 bits). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>

#include "ppm.h"

static volatile sig_atomic_t flips;

static void on_usr1(int sig) {
  (void)sig;
  flips++;
}

static void paint(Display* dpy, Window w, Pixmap pixmap, GC gc, XImage* img,
                  const unsigned char* rgb, int negative) {
  for (int y = 0; y < img->height; ++y) {
    for (int x = 0; x < img->width; ++x) {
      const unsigned char* p = rgb + ((size_t)y * img->width + x) * 3;
      unsigned long r = p[0], g = p[1], b = p[2];
      if (negative) r = 255 - r, g = 255 - g, b = 255 - b;
      XPutPixel(img, x, y, r << 16 | g << 8 | b);
    }
  }
  XPutImage(dpy, pixmap, gc, img, 0, 0, 0, 0, img->width, img->height);
  XClearWindow(dpy, w);
  XSync(dpy, False);
  printf("shown %s\n", negative ? "negative" : "plain");
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: wallpaper FILE.ppm\n");
    return 2;
  }
  int width = 0, height = 0;
  unsigned char* rgb = read_ppm(argv[1], &width, &height);
  Display* dpy = XOpenDisplay(NULL);
  if (dpy == NULL) return 1;
  const int screen = DefaultScreen(dpy);
  Visual* visual = DefaultVisual(dpy, screen);
  const int depth = DefaultDepth(dpy, screen);
  if (depth != 24) {
    fprintf(stderr, "wallpaper: needs a 24-bit screen\n");
    return 1;
  }
  Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, width, height, 0, 0, 0);
  Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
  Atom desktop = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  XChangeProperty(dpy, w, type, XA_ATOM, 32, PropModeReplace, (unsigned char*)&desktop, 1);
  XStoreName(dpy, w, "wallpaper");
  Pixmap pixmap = XCreatePixmap(dpy, w, width, height, depth);
  GC gc = XCreateGC(dpy, pixmap, 0, NULL);
  XImage* img = XCreateImage(dpy, visual, depth, ZPixmap, 0, NULL, width, height, 32, 0);
  img->data = malloc((size_t)img->bytes_per_line * height);
  XSetWindowBackgroundPixmap(dpy, w, pixmap);
  XSelectInput(dpy, w, StructureNotifyMask);
  XMapWindow(dpy, w);
  for (XEvent e;;) {
    XNextEvent(dpy, &e);
    if (e.type == MapNotify) break;
  }

  struct sigaction sa = {0};
  sa.sa_handler = on_usr1;
  sigaction(SIGUSR1, &sa, NULL);
  /* Held back except while waiting, so that one coming between the check and the wait is not
   * left until the next X event. */
  sigset_t usr1, open_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &open_mask);
  int negative = 0;
  sig_atomic_t seen = flips;
  paint(dpy, w, pixmap, gc, img, rgb, negative);
  const int fd = ConnectionNumber(dpy);
  for (;;) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
    }
    if (flips != seen) {
      negative = (flips - seen) % 2 ? !negative : negative;
      seen = flips;
      paint(dpy, w, pixmap, gc, img, rgb, negative);
      continue;
    }
    fd_set in;
    FD_ZERO(&in);
    FD_SET(fd, &in);
    if (pselect(fd + 1, &in, NULL, NULL, NULL, &open_mask) < 0 && errno != EINTR) return 1;
  }
}
