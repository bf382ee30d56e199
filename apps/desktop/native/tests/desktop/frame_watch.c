/* Watches one window and prints a line each time it is mapped and each time its content first
 * looks drawn after that while it can be seen (not at opacity 0): "mapped" and "drawn MS AT"
 * (milliseconds since the map, and the wall clock in milliseconds). "Drawn" means more than 24
 * distinct colours on a 6-pixel grid: a window whose page has not painted shows one or two (its
 * plain colour, the corners). Given a region (X Y W H inside the window), it also prints "changed
 * AT" each time that region's pixels change while the window is shown. With
 * FRAME_WATCH_COLOUR=RRGGBB in the environment, each "drawn" line ends with how many pixels of that
 * drawn frame (on a 2-pixel grid) have about that colour, so a test can tell what the first frame
 * showed. It wakes on the window's Map and Damage events only. Usage: frame_watch WINDOW-ID [X Y W
 * H]; or frame_watch composited, which answers by its exit status whether a compositor runs on the
 * screen. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static double wall_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

/* FNV-1a over the region's pixels; 0 when the window is not shown. */
static unsigned long long region_hash(Display* dpy, Window w, const int r[4]) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return 0;
  if (r[0] + r[2] > a.width || r[1] + r[3] > a.height) return 0;
  XImage* img = XGetImage(dpy, w, r[0], r[1], r[2], r[3], AllPlanes, ZPixmap);
  if (img == NULL) return 0;
  unsigned long long h = 1469598103934665603ULL;
  for (int y = 0; y < r[3]; ++y) {
    for (int x = 0; x < r[2]; ++x) {
      h = (h ^ XGetPixel(img, x, y)) * 1099511628211ULL;
    }
  }
  XDestroyImage(img);
  return h;
}

/* Pixels near `rgb` on a 2-pixel grid, colours taken back from the see-through window's
 * premultiplied alpha (the panel may still be fading in). */
static long colour_count(Display* dpy, Window w, unsigned long rgb) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return 0;
  XImage* img = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (img == NULL) return 0;
  const int want[3] = {(int)(rgb >> 16) & 255, (int)(rgb >> 8) & 255, (int)rgb & 255};
  long n = 0;
  for (int y = 0; y < a.height; y += 2) {
    for (int x = 0; x < a.width; x += 2) {
      const unsigned long p = XGetPixel(img, x, y);
      const int alpha = a.depth == 32 ? (int)(p >> 24) & 255 : 255;
      if (alpha < 64) continue;
      int near = 1;
      for (int c = 0; c < 3; ++c) {
        const int v = ((int)(p >> (16 - 8 * c)) & 255) * 255 / alpha;
        near &= abs(v - want[c]) <= 40;
      }
      n += near;
    }
  }
  XDestroyImage(img);
  return n;
}

/* Whether the window is at opacity 0 (a window shown before its page has drawn is). */
static int transparent(Display* dpy, Window w) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = NULL;
  const Atom opacity = XInternAtom(dpy, "_NET_WM_WINDOW_OPACITY", False);
  if (XGetWindowProperty(dpy, w, opacity, 0, 1, False, AnyPropertyType, &type, &format, &n, &after,
                         &data) != Success) {
    return 0;
  }
  const int zero = data != NULL && n == 1 && format == 32 && *(unsigned long*)data == 0;
  if (data != NULL) XFree(data);
  return zero;
}

static int looks_drawn(Display* dpy, Window w) {
  if (transparent(dpy, w)) return 0;
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return 0;
  XImage* img = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (img == NULL) return 0;
  unsigned long seen[32];
  int n = 0;
  for (int y = 0; y < a.height && n <= 24; y += 6) {
    for (int x = 0; x < a.width && n <= 24; x += 6) {
      unsigned long p = XGetPixel(img, x, y);
      int known = 0;
      for (int i = 0; i < n; ++i) known |= seen[i] == p;
      if (!known) seen[n++] = p;
    }
  }
  XDestroyImage(img);
  return n > 24;
}

static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* dpy = XOpenDisplay(NULL);
  if (dpy == NULL) return 1;
  XSetErrorHandler(ignore_errors);
  if (strcmp(argv[1], "composited") == 0) {
    char name[32];
    snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(dpy));
    const int running = XGetSelectionOwner(dpy, XInternAtom(dpy, name, False)) != None;
    XCloseDisplay(dpy);
    return running ? 0 : 1;
  }
  Window w = (Window)strtoul(argv[1], NULL, 0);
  int region[4] = {0, 0, 0, 0};
  const int watch_region = argc >= 6;
  for (int i = 0; watch_region && i < 4; ++i) region[i] = atoi(argv[2 + i]);
  unsigned long long last_hash = 0;
  const char* colour = getenv("FRAME_WATCH_COLOUR");
  const unsigned long rgb = colour != NULL ? strtoul(colour, NULL, 16) : 0;
  int damage_event, damage_error;
  if (!XDamageQueryExtension(dpy, &damage_event, &damage_error)) return 1;
  XSelectInput(dpy, w, StructureNotifyMask | PropertyChangeMask);
  XDamageCreate(dpy, w, XDamageReportNonEmpty);
  XSync(dpy, False);
  printf("watching\n");
  fflush(stdout);
  double mapped_at = 0;
  int waiting = 0;
  for (;;) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == MapNotify) {
      mapped_at = now_ms();
      waiting = 1;
      printf("mapped\n");
      fflush(stdout);
    } else if (e.type == UnmapNotify) {
      waiting = 0;
    } else if (e.type == PropertyNotify) {
      if (e.xproperty.atom != XInternAtom(dpy, "_NET_WM_WINDOW_OPACITY", False)) continue;
    } else if (e.type == damage_event + XDamageNotify) {
      XDamageSubtract(dpy, ((XDamageNotifyEvent*)&e)->damage, None, None);
    } else {
      continue;
    }
    if (waiting && looks_drawn(dpy, w)) {
      waiting = 0;
      if (colour != NULL) {
        printf("drawn %.0f %.0f %ld\n", now_ms() - mapped_at, wall_ms(), colour_count(dpy, w, rgb));
      } else {
        printf("drawn %.0f %.0f\n", now_ms() - mapped_at, wall_ms());
      }
      fflush(stdout);
    }
    if (watch_region) {
      const unsigned long long h = region_hash(dpy, w, region);
      if (h != 0 && h != last_hash) {
        printf("changed %.0f\n", wall_ms());
        fflush(stdout);
      }
      if (h != 0) last_hash = h;
    }
  }
}
