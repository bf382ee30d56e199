// Every window's first frame, drawn unseen before it is shown, and the palette's later showings,
// revealed once its page has drawn.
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
  // Hidden before it turns opaque, so that nothing flashes; a request to show it maps it again,
  // managed this time.
  gtk_widget_hide(widget);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  // Mapped anew, a composited window shows its empty pixmap (and the compositor its shadow) until
  // the toolkit has painted the frame into it: it stays at opacity 0 until the first paint after
  // the server has mapped it. The palette's showings see to that themselves (see reveal).
  const bool unveil_after_paint = transparent && w.label != kMain;
  if (!unveil_after_paint) gdk_window_set_opacity(gdk, 1);
  gdk_window_set_override_redirect(gdk, FALSE);
  if (w.place_after_warm_up) {
    gtk_window_move(w.window, w.place_after_warm_up->first, w.place_after_warm_up->second);
    w.place_after_warm_up.reset();
  } else {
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
  }
  if (options.trace) std::cerr << "trace: page " << w.label << " warmed\n";
  if (unveil_after_paint) {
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
