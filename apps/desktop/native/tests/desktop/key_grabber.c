// Holds a passive grab of Control+Shift+V on the root window (under every lock combination), as
// another program's global shortcut would, until it is ended. Prints "grabbed" once it holds it.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) return 1;
  const KeyCode code = XKeysymToKeycode(d, XK_v);
  const unsigned locks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
  for (int i = 0; i < 4; ++i) {
    XGrabKey(d, code, ControlMask | ShiftMask | locks[i], DefaultRootWindow(d), False,
             GrabModeAsync, GrabModeAsync);
  }
  XSync(d, False);
  printf("grabbed\n");
  fflush(stdout);
  for (;;) pause();
}
