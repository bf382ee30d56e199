// Pointer crossings of a window, so that a pointer watch runs only while the pointer is near.

#include <memory>
#include <string>
#include <utility>

#include "shell/gtk/impl.hpp"

namespace vorlix::shell {
namespace {

struct Crossing {
  std::function<void(bool)> crossed;
};

// Moving between the toplevel and the web view inside it is no crossing of the window.
gboolean on_crossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  if (event->detail != GDK_NOTIFY_INFERIOR) {
    static_cast<Crossing*>(data)->crossed(event->type == GDK_ENTER_NOTIFY);
  }
  return FALSE;
}

void on_unmap(GtkWidget*, gpointer data) {
  static_cast<Crossing*>(data)->crossed(false);
}

}  // namespace

void GtkShell::watch_pointer(std::string_view label, std::function<void(bool)> crossed) {
  ShellWindow* w = impl_->find(label);
  if (w == nullptr) return;
  GtkWidget* widget = GTK_WIDGET(w->window);
  gtk_widget_add_events(widget, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  auto* data = new Crossing{std::move(crossed)};  // lives as long as the window
  g_signal_connect(widget, "enter-notify-event", G_CALLBACK(on_crossing), data);
  g_signal_connect(widget, "leave-notify-event", G_CALLBACK(on_crossing), data);
  g_signal_connect(widget, "unmap", G_CALLBACK(on_unmap), data);
  w->teardown.emplace_back([widget, data] {
    g_signal_handlers_disconnect_by_data(widget, data);
    delete data;
  });
}

}  // namespace vorlix::shell
