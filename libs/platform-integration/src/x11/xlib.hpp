// The X11 headers the backend uses, included in one place. Xlib defines `Status` as a macro,
// which would break every later `Fetched::Status`; it is undone here.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#undef Status
