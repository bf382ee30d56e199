/* Watches every top-level window titled VORLIX, from before the program starts, and prints a line
 * each time one is seen on the screen: "drawn WxH AT" when a frame of it is first seen drawn after
 * its mapping, "blank WxH AT" when a frame of it is seen shown but undrawn (AT: the wall clock in
 * milliseconds, then the event it was looked at on). A frame is looked at on each of the window's
 * Damage and opacity events while it can be seen (mapped, not at opacity 0, on the screen), and
 * under a compositor on its Map too; "drawn" means more than 24 distinct colours on a
 * 6-pixel grid, as a page's text gives, where a window shown before its page has painted has one or
 * two (its plain colour, the corners). An undrawn window is reported once per mapping and watched
 * on until it draws; once drawn, it is not looked at again until it is mapped anew. It wakes on X
 * events only. Usage: blank_watch */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxWindows = 256 };

struct Watched {
  Window id;
  int waiting; /* mapped and not yet seen drawn */
  int blank;   /* seen undrawn since that mapping */
};

static struct Watched watched[kMaxWindows];
static int n_watched = 0;

static double wall_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static int ours(Display* dpy, Window w) {
  char* name = NULL;
  const int match = XFetchName(dpy, w, &name) && name != NULL && strcmp(name, "VORLIX") == 0;
  if (name != NULL) XFree(name);
  return match;
}

/* Opacity 0, on the window or on the frame the window manager put around it. */
static int unseen(Display* dpy, Window w) {
  const Atom opacity = XInternAtom(dpy, "_NET_WM_WINDOW_OPACITY", False);
  for (int level = 0; level < 2 && w != None; ++level) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(dpy, w, opacity, 0, 1, False, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success &&
        data != NULL) {
      const int zero = n == 1 && format == 32 && *(unsigned long*)data == 0;
      XFree(data);
      if (zero) return 1;
    }
    Window root, parent, *children = NULL;
    unsigned int count;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return 0;
    if (children != NULL) XFree(children);
    w = parent == root ? None : parent;
  }
  return 0;
}

/* -1: not on the screen; 0: shown undrawn; 1: shown drawn. */
static int look(Display* dpy, Window w, int* width, int* height) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable || unseen(dpy, w)) return -1;
  /* Off the screen (an unmanaged window drawn where no one sees it). */
  Window child;
  int x, y;
  XTranslateCoordinates(dpy, w, a.root, 0, 0, &x, &y, &child);
  if (x + a.width <= 0 || y + a.height <= 0 || x >= WidthOfScreen(a.screen) ||
      y >= HeightOfScreen(a.screen)) {
    return -1;
  }
  *width = a.width;
  *height = a.height;
  XImage* img = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (img == NULL) return -1;
  unsigned long seen[32];
  int n = 0;
  for (int yy = 0; yy < a.height && n <= 24; yy += 6) {
    for (int xx = 0; xx < a.width && n <= 24; xx += 6) {
      const unsigned long p = XGetPixel(img, xx, yy);
      int known = 0;
      for (int i = 0; i < n; ++i) known |= seen[i] == p;
      if (!known) seen[n++] = p;
    }
  }
  XDestroyImage(img);
  return n > 24;
}

static struct Watched* find(Window w) {
  for (int i = 0; i < n_watched; ++i) {
    if (watched[i].id == w) return &watched[i];
  }
  return NULL;
}

static void watch(Display* dpy, Window w) {
  if (find(w) != NULL || n_watched == kMaxWindows) return;
  XSelectInput(dpy, w, StructureNotifyMask | PropertyChangeMask);
  XDamageCreate(dpy, w, XDamageReportNonEmpty);
  XWindowAttributes a;
  const int mapped = XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
  watched[n_watched++] = (struct Watched){w, mapped, 0};
}

static void judge(Display* dpy, struct Watched* w, const char* on) {
  if (!w->waiting || !ours(dpy, w->id)) return;
  int width = 0, height = 0;
  const int drawn = look(dpy, w->id, &width, &height);
  if (drawn < 0 || (!drawn && w->blank)) return;
  printf("%s %dx%d %.0f %s\n", drawn ? "drawn" : "blank", width, height, wall_ms(), on);
  fflush(stdout);
  /* Undrawn frames are reported once per mapping, and watched until drawn. */
  w->waiting = !drawn;
  w->blank = !drawn;
}

int main(void) {
  Display* dpy = XOpenDisplay(NULL);
  if (dpy == NULL) return 1;
  XSetErrorHandler(ignore_errors);
  int damage_event, damage_error;
  if (!XDamageQueryExtension(dpy, &damage_event, &damage_error)) return 1;
  const Window root = DefaultRootWindow(dpy);
  const Atom opacity = XInternAtom(dpy, "_NET_WM_WINDOW_OPACITY", False);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  char name[32];
  snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(dpy));
  const Atom compositor = XInternAtom(dpy, name, False);
  /* Top-level windows made before the watch began, and the clients inside their frames. */
  Window r, parent, *children = NULL;
  unsigned int count;
  if (XQueryTree(dpy, root, &r, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      watch(dpy, children[i]);
      Window* inner = NULL;
      unsigned int n;
      if (XQueryTree(dpy, children[i], &r, &parent, &inner, &n)) {
        for (unsigned int j = 0; j < n; ++j) watch(dpy, inner[j]);
        if (inner != NULL) XFree(inner);
      }
    }
    if (children != NULL) XFree(children);
  }
  XSync(dpy, False);
  printf("watching\n");
  fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(dpy, &e);
    struct Watched* w = NULL;
    const char* on = "damage";
    if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
      /* Selected before it can be mapped: the client maps it only after creating it. */
      watch(dpy, e.xcreatewindow.window);
      continue;
    }
    if (e.type == MapNotify) {
      w = find(e.xmap.window);
      on = "map";
      if (w != NULL) {
        w->waiting = 1;
        w->blank = 0;
      }
    } else if (e.type == UnmapNotify) {
      w = find(e.xunmap.window);
      if (w != NULL) w->waiting = 0;
      continue;
    } else if (e.type == PropertyNotify && e.xproperty.atom == opacity) {
      w = find(e.xproperty.window);
      on = "opacity";
    } else if (e.type == damage_event + XDamageNotify) {
      XDamageNotifyEvent* d = (XDamageNotifyEvent*)&e;
      XDamageSubtract(dpy, d->damage, None, None);
      w = find(d->drawable);
    }
    /* Without a compositor a window just mapped shows what was on the screen until its client
     * paints it: nothing of it is seen before the first Damage. */
    if (e.type == MapNotify && XGetSelectionOwner(dpy, compositor) == None) continue;
    if (w != NULL && ours(dpy, w->id)) {
      judge(dpy, w, on);
    } else if (w != NULL) {
      /* The window manager's frame (its opacity follows the client's): the clients inside. */
      for (int i = 0; i < n_watched; ++i) judge(dpy, &watched[i], on);
    }
  }
}
