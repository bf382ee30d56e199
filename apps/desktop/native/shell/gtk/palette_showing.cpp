// Every window's first frame, drawn unseen before it is shown, and the palette's later showings,
// revealed once its page has drawn.
#include <iostream>
#include <tuple>

#include "shell/gtk/impl.hpp"

namespace vorlix::shell {

namespace {

// How long a window's first frame, drawn unseen, waits at most for its page to read what it shows
// (a slow store must not keep it unseen).
constexpr int kCatchUpLimitMs = 1000;
// How long a palette being shown stays see-through at most when its page does not catch up and
// draw (a frame may take a second on a loaded machine, a store held by another writer longer;
// until then the page would show the frame it had when hidden).
constexpr guint kRevealCapMs = 4000;

// Two animation frames after what the page awaits: the first one's paint has then been handed
// to the compositor. The answer is how long the awaiting took.
constexpr const char* kCatchUpThenDraw =
    "const start = performance.now();"
    " const fn = window[name];"
    " await (fn ? fn() : null);"
    " const took = Math.round(performance.now() - start);"
    " await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
    " return took;";

GVariant* page_function_name(const char* name) {
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "name", g_variant_new_string(name));
  return g_variant_builder_end(&args);
}

// Unmanaged, so that the window manager neither frames, focuses nor lists it, at opacity 0 and
// off the screen (a compositor may still draw the shadow of a see-through window at opacity 0):
// mapped so, the window is drawn and seen by no one.
void make_unseen(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  gdk_window_set_override_redirect(gdk, TRUE);
  gdk_window_set_opacity(gdk, 0);
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  gtk_window_move(window, -2 * width - 100, -2 * height - 100);
}

// Mapped anew, a composited window shows its empty pixmap (and the compositor its shadow) until
// the toolkit has painted its frame into it: it turns opaque at the first paint after the server
// has mapped it.
void unveil_after_first_paint(GtkWidget* widget) {
  struct FirstPaint {
    GtkWidget* widget;
    gulong handler = 0;
    bool mapped = false;
  };
  auto* paint = new FirstPaint{widget};
  g_signal_connect_data(
      widget, "map-event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer p) {
        auto* d = static_cast<FirstPaint*>(p);
        if (d->mapped) return FALSE;
        d->mapped = true;
        d->handler =
            g_signal_connect(gtk_widget_get_frame_clock(widget), "after-paint",
                             G_CALLBACK(+[](GdkFrameClock* c, gpointer p) {
                               auto* d = static_cast<FirstPaint*>(p);
                               g_signal_handler_disconnect(c, d->handler);
                               gdk_window_set_opacity(gtk_widget_get_window(d->widget), 1);
                               g_signal_handlers_disconnect_by_data(d->widget, d);  // frees d
                             }),
                             d);
        gtk_widget_queue_draw(widget);
        return FALSE;
      }),
      paint, [](gpointer p, GClosure*) { delete static_cast<FirstPaint*>(p); }, GConnectFlags{});
}

}  // namespace

// ---- warm-up --------------------------------------------------------------------------------

void GtkShell::Impl::warm_up(ShellWindow& w) {
  GtkWidget* widget = GTK_WIDGET(w.window);
  if (!w.ready || w.drawn || w.warming || gtk_widget_get_visible(widget)) return;
  if (w.when_drawn.empty()) {
    // Nothing asked of it: only the palette is drawn ahead, and after any window someone waits for.
    if (w.label != kMain) return;
    for (const auto& [label, other] : windows) {
      if (&other != &w && !other.drawn && !other.when_drawn.empty()) return;
    }
  }
  w.warming = true;
  if (!w.place_after_warm_up) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(w.window, &x, &y);
    if (w.label != kMain) w.place_after_warm_up = std::make_pair(x, y);
  }
  make_unseen(w.window);
  if (options.trace) std::cerr << "trace: page " << w.label << " warming\n";
  gtk_widget_show(widget);
  draw_unseen(w);
}

void GtkShell::Impl::draw_unseen(ShellWindow& w) {
  // One frame for the page's effects to run (they ask for what it shows), its catch-up, then two
  // animation frames: the first one's paint has then been handed to the compositor.
  const unsigned round = w.warm_round = ++warm_rounds;
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "limit", g_variant_new_int32(kCatchUpLimitMs));
  call_page_function(
      w.view,
      "await new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));"
      " const caughtUp = window.__vorlixBeforeShow ? window.__vorlixBeforeShow() : null;"
      " await Promise.race([caughtUp, new Promise(r => setTimeout(r, limit))]);"
      " await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
      " return 1;",
      g_variant_builder_end(&args), [this, label = w.label, round](JSCValue*) {
        // The window may have been destroyed, or resized and drawn again, meanwhile.
        ShellWindow* window = find(label);
        if (window != nullptr && window->warm_round == round) end_warm_up(*window);
      });
}

void GtkShell::Impl::end_warm_up(ShellWindow& w) {
  if (!w.warming) return;
  w.warming = false;
  w.drawn = true;
  GtkWidget* widget = GTK_WIDGET(w.window);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  // Where its first showing puts it: where it was asked to be, else centred on the primary
  // monitor.
  int x = 0;
  int y = 0;
  gtk_window_get_position(w.window, &x, &y);
  if (w.place_after_warm_up) {
    std::tie(x, y) = *w.place_after_warm_up;
    w.place_after_warm_up.reset();
  } else {
    GdkDisplay* display = gdk_window_get_display(gdk);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor != nullptr) {
      GdkRectangle area;
      gdk_monitor_get_workarea(monitor, &area);
      int width = 0;
      int height = 0;
      gtk_window_get_size(w.window, &width, &height);
      x = area.x + (area.width - width) / 2;
      y = area.y + (area.height - height) / 2;
    }
  }
  if (options.trace) std::cerr << "trace: page " << w.label << " warmed\n";
  if (conceals(w)) {
    // Unseen already, its page current: it stays so, concealed.
    w.concealed = true;
    w.shown_x = x;
    w.shown_y = y;
    w.drawn_changes = w.changes;
    if (options.trace) std::cerr << "trace: page " << w.label << " concealed\n";
  } else {
    // Hidden before it turns opaque, so that nothing flashes; a request to show it maps it again,
    // managed this time. The palette's showings see to the empty pixmap themselves (see reveal).
    gtk_widget_hide(widget);
    const bool unveil_after_paint = transparent && w.label != kMain;
    if (!unveil_after_paint) gdk_window_set_opacity(gdk, 1);
    gdk_window_set_override_redirect(gdk, FALSE);
    gtk_window_move(w.window, x, y);
    if (unveil_after_paint) unveil_after_first_paint(widget);
  }
  std::vector<std::function<void()>> asked;
  asked.swap(w.when_drawn);
  for (auto& request : asked) request();
  // The palette, when it waited for this window's first showing.
  for (auto& [label, other] : windows) warm_up(other);
}

// ---- showing a hidden palette ----------------------------------------------------------------

void GtkShell::Impl::prepare_showing(ShellWindow& w) {
  if (w.label == kMain && w.ready && !gtk_widget_get_visible(GTK_WIDGET(w.window))) reveal(w);
}

void GtkShell::Impl::reveal(ShellWindow& w) {
  // Through the widget, which GTK applies again whenever it maps the window. Without a compositor
  // there is no opacity and no old frame kept either: the page still catches up as early as it can.
  if (transparent) gtk_widget_set_opacity(GTK_WIDGET(w.window), 0);
  const unsigned round = ++w.reveal_round;
  // A concealed page has started over already and only has to finish reading what it was told;
  // a hidden one is given what it missed first, then asked to start over: calls reach the page
  // in order. The frames come only once the window is mapped, just after this.
  const char* catch_up = "__vorlixSettled";
  if (!w.concealed) {
    release_held(w);
    catch_up = "__vorlixBeforeShow";
  }
  const gint64 started = g_get_monotonic_time();
  call_page_function(w.view, kCatchUpThenDraw, page_function_name(catch_up),
                     [this, window = &w, round, started](JSCValue* value) {
                       if (options.trace && window->reveal_round == round) {
                         std::cerr << "trace: page " << window->label << " caught up in "
                                   << (value != nullptr ? jsc_value_to_int32(value) : -1)
                                   << " ms, drawn in " << (g_get_monotonic_time() - started) / 1000
                                   << " ms\n";
                       }
                       reveal_after_paint(*window, round);
                     });
  struct Pending {
    Impl* impl;
    ShellWindow* window;  // the palette's window is never destroyed
    unsigned round;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kRevealCapMs,
      [](gpointer p) -> gboolean {
        auto* d = static_cast<Pending*>(p);
        d->impl->end_reveal(*d->window, d->round, false);
        return G_SOURCE_REMOVE;
      },
      new Pending{this, &w, round}, [](gpointer p) { delete static_cast<Pending*>(p); });
}

void GtkShell::Impl::reveal_after_paint(ShellWindow& w, unsigned round) {
  if (w.reveal_round != round) return;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(w.window));
  if (clock == nullptr) {
    end_reveal(w, round, true);
    return;
  }
  struct AfterPaint {
    Impl* impl;
    ShellWindow* window;
    unsigned round;
    gulong handler;
  };
  auto* data = new AfterPaint{this, &w, round, 0};
  data->handler = g_signal_connect_data(
      clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer p) {
        const AfterPaint d = *static_cast<AfterPaint*>(p);
        g_signal_handler_disconnect(c, d.handler);  // frees p
        d.impl->end_reveal(*d.window, d.round, true);
      }),
      data, [](gpointer p, GClosure*) { delete static_cast<AfterPaint*>(p); }, GConnectFlags{});
  // A paint even when nothing else asks for one.
  gtk_widget_queue_draw(GTK_WIDGET(w.view));
}

void GtkShell::Impl::end_reveal(ShellWindow& w, unsigned round, bool drawn) {
  if (w.reveal_round != round) return;  // a later showing, or already revealed
  ++w.reveal_round;
  if (!drawn && options.trace) std::cerr << "trace: page " << w.label << " revealed undrawn\n";
  if (transparent) gtk_widget_set_opacity(GTK_WIDGET(w.window), 1);
}

// ---- the concealed palette -------------------------------------------------------------------

bool GtkShell::Impl::conceals(const ShellWindow& w) const {
  // Without a compositor a window cannot stay see-through while its page catches up, so a page
  // that had not yet drawn a change would show its old frame: such a palette is hidden outright.
  return transparent && w.label == kMain && w.ready && gtk_widget_get_visible(GTK_WIDGET(w.window));
}

void GtkShell::Impl::conceal(ShellWindow& w) {
  if (w.concealed) return;
  w.concealed = true;
  ++w.reveal_round;  // a reveal under way ends here
  GtkWidget* widget = GTK_WIDGET(w.window);
  if (transparent) gtk_widget_set_opacity(widget, 1);
  // The X window alone, withdrawn as any hidden window is (no frame, no focus, no taskbar entry),
  // then mapped again unseen as for the warm-up: the toolkit and the engine go on counting it
  // shown, and its frames go on (an unmapped window's stop).
  GdkWindow* gdk = gtk_widget_get_window(widget);
  gdk_window_hide(gdk);
  gtk_window_get_position(w.window, &w.shown_x, &w.shown_y);
  make_unseen(w.window);
  gdk_window_show(gdk);
  if (options.trace) std::cerr << "trace: page " << w.label << " concealed\n";
  // The next showing starts over: the page does so now, unseen.
  call_page_function(w.view, "const fn = window.__vorlixBeforeShow; await (fn ? fn() : null);",
                     nullptr, [](JSCValue*) {});
  settle(w);
}

void GtkShell::Impl::unconceal(ShellWindow& w) {
  if (!w.concealed) return;
  const bool drawn = w.drawn_changes == w.changes;
  if (!drawn) reveal(w);  // see-through until the page has drawn what it was told
  w.concealed = false;
  if (drawn && options.trace) std::cerr << "trace: page " << w.label << " shown as drawn\n";
  GtkWidget* widget = GTK_WIDGET(w.window);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  gdk_window_hide(gdk);
  gdk_window_set_override_redirect(gdk, FALSE);
  gtk_window_move(w.window, w.shown_x, w.shown_y);
  // The window's own opacity, set while unseen, comes back with the first paint after the
  // mapping; a reveal hides the old frame meanwhile by the widget's opacity, which the toolkit
  // paints (on a see-through window it sets no window opacity).
  unveil_after_first_paint(widget);
  gdk_window_show(gdk);
}

void GtkShell::Impl::settle(ShellWindow& w) {
  const unsigned change = ++w.changes;
  call_page_function(w.view, kCatchUpThenDraw, page_function_name("__vorlixSettled"),
                     [window = &w, change](JSCValue*) {
                       // The page's frame reaches the window in the toolkit's next paint (see
                       // reveal_after_paint); later changes wait for their own answer.
                       GtkWidget* widget = GTK_WIDGET(window->window);
                       GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
                       if (clock == nullptr || window->changes != change) return;
                       struct AfterPaint {
                         ShellWindow* window;
                         unsigned change;
                         gulong handler;
                       };
                       auto* data = new AfterPaint{window, change, 0};
                       data->handler = g_signal_connect_data(
                           clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer p) {
                             const AfterPaint d = *static_cast<AfterPaint*>(p);
                             g_signal_handler_disconnect(c, d.handler);  // frees p
                             if (d.window->changes == d.change) d.window->drawn_changes = d.change;
                           }),
                           data, [](gpointer p, GClosure*) { delete static_cast<AfterPaint*>(p); },
                           GConnectFlags{});
                       gtk_widget_queue_draw(GTK_WIDGET(window->view));
                     });
}

}  // namespace vorlix::shell
