// The palette's first showing, made unseen at start, and its later showings, revealed once its
// page has drawn.
#include <iostream>

#include "shell/gtk/impl.hpp"

namespace vorlix::shell {

namespace {

// How long a hidden palette's page may take to read what changed before it is shown anyway (a
// slow store must not keep the palette unseen), and how long the window stays see-through at
// most when its page does not draw at all (a frame may take a second on a loaded machine; until
// it comes, the page would show the frame it had when hidden).
constexpr int kCatchUpLimitMs = 1000;
constexpr guint kRevealCapMs = 4000;

}  // namespace

// ---- warm-up --------------------------------------------------------------------------------

void GtkShell::Impl::warm_up(ShellWindow& w) {
  // Only see-through windows composite; the island and peek are small and show unfocused anyway.
  GtkWidget* widget = GTK_WIDGET(w.window);
  if (!transparent || w.label != kMain || w.warming || gtk_widget_get_visible(widget)) return;
  static bool done = false;  // once per process: later showings are quick
  if (done) return;
  done = true;
  w.warming = true;
  // Unmanaged, so that the window manager neither frames, focuses nor lists it, and off the
  // screen: a compositor may still draw the shadow of a see-through window at opacity 0.
  GdkWindow* gdk = gtk_widget_get_window(widget);
  gdk_window_set_override_redirect(gdk, TRUE);
  gdk_window_set_opacity(gdk, 0);
  int width = 0;
  int height = 0;
  gtk_window_get_size(w.window, &width, &height);
  gtk_window_move(w.window, -2 * width - 100, -2 * height - 100);
  if (options.trace) std::cerr << "trace: page " << w.label << " warming\n";
  gtk_widget_show(widget);
  // Two animation frames: the first one's paint has then been handed to the compositor.
  // The palette's window is never destroyed.
  call_page_function(
      w.view,
      "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))); return 1;",
      nullptr, [this, window = &w](JSCValue*) { end_warm_up(*window); });
}

void GtkShell::Impl::end_warm_up(ShellWindow& w) {
  if (!w.warming) return;
  w.warming = false;
  GtkWidget* widget = GTK_WIDGET(w.window);
  // Hidden before it turns opaque, so that nothing flashes; a request to show it maps it again,
  // managed this time.
  gtk_widget_hide(widget);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  gdk_window_set_opacity(gdk, 1);
  gdk_window_set_override_redirect(gdk, FALSE);
  // Back where its first showing would have put it: centred on the primary monitor.
  GdkDisplay* display = gdk_window_get_display(gdk);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor != nullptr) {
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0;
    int height = 0;
    gtk_window_get_size(w.window, &width, &height);
    gtk_window_move(w.window, area.x + (area.width - width) / 2,
                    area.y + (area.height - height) / 2);
  }
  if (options.trace) std::cerr << "trace: page " << w.label << " warmed\n";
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
  // What it missed first, then the request to catch up: calls reach the page in order.
  release_held(w);
  // Two animation frames after the page has caught up (or given up on it): the first one's paint
  // has then been handed to the compositor. They come only once the window is mapped, just
  // below. The answer is how long catching up took.
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "limit", g_variant_new_int32(kCatchUpLimitMs));
  const gint64 started = g_get_monotonic_time();
  call_page_function(
      w.view,
      "const start = performance.now();"
      " const caughtUp = window.__vorlixBeforeShow ? window.__vorlixBeforeShow() : null;"
      " await Promise.race([caughtUp, new Promise(r => setTimeout(r, limit))]);"
      " const took = Math.round(performance.now() - start);"
      " await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
      " return took;",
      g_variant_builder_end(&args), [this, window = &w, round, started](JSCValue* value) {
        if (options.trace && window->reveal_round == round) {
          std::cerr << "trace: page " << window->label << " caught up in "
                    << (value != nullptr ? jsc_value_to_int32(value) : -1) << " ms, drawn in "
                    << (g_get_monotonic_time() - started) / 1000 << " ms\n";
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

}  // namespace vorlix::shell
