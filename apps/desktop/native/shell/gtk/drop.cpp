// Files dragged onto a page. WebKit gives the page no paths, so a drag that offers a URI list is
// followed here and reported to the page as "file-drop" events: "enter" and "over" with the
// position, "drop" with the local paths, "leave". GTK sends "drag-leave" right before
// "drag-drop", so a leave is reported only when no drop follows it.
#include <iostream>
#include <string>
#include <vector>

#include "foundation/json.hpp"
#include "shell/gtk/impl.hpp"

namespace vorlix::shell {

namespace json = foundation::json;

namespace {

// Shared by the four signal handlers and the idle callback of one view. The progress of a drag is
// kept in the window's `dragging`, `dropping` and `leave_pending` flags instead. watch_drops
// allocates it and the window's teardown frees it.
struct DropData {
  GtkShell::Impl* impl;
  ShellWindow* window;
  GdkAtom uri_list;
};

bool offers_uris(GdkDragContext* context, GdkAtom uri_list) {
  for (GList* t = gdk_drag_context_list_targets(context); t != nullptr; t = t->next) {
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
  }
  return false;
}

void send(DropData* d, std::string_view type, const std::vector<std::string>& paths, double x,
          double y) {
  json::Writer w;
  w.begin_object();
  w.key("type").string(type);
  w.key("paths").begin_array();
  for (const std::string& p : paths) w.string(p);
  w.end_array();
  w.key("x").number(x);
  w.key("y").number(y);
  w.end_object();
  // "over" is left out of the trace because it is sent for every motion.
  if (d->impl->options.trace && type != "over") {
    std::cerr << "trace: file-drop " << d->window->label << ' ' << type << ' ' << paths.size()
              << " paths\n";
  }
  d->impl->shell.emit_to(d->window->label, "file-drop", w.str());
}

gboolean on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer data) {
  auto* d = static_cast<DropData*>(data);
  if (!offers_uris(context, d->uri_list)) return FALSE;
  // Motion means the pointer is still here, so a leave waiting in the idle queue is called off.
  d->window->leave_pending = false;
  if (!d->window->dragging) {
    d->window->dragging = true;
    // Clears what an earlier drop may have left behind; otherwise on_data would take a fetch made
    // during this drag for a drop. The first motion sends "enter" and then "over" with the same
    // position.
    d->window->dropping = false;
    send(d, "enter", {}, x, y);
  }
  send(d, "over", {}, x, y);
  return FALSE;  // WebKit goes on with its own handling
}

gboolean send_leave_later(gpointer data) {
  auto* d = static_cast<DropData*>(data);
  // Checked again because a motion or a drop may have arrived since on_leave queued this; then
  // nothing is sent.
  if (d->window->leave_pending && !d->window->dropping) {
    d->window->leave_pending = false;
    d->window->dragging = false;
    send(d, "leave", {}, 0, 0);
  }
  return G_SOURCE_REMOVE;
}

void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto* d = static_cast<DropData*>(data);
  if (!d->window->dragging) return;
  d->window->leave_pending = true;
  // Waits for the main loop to be idle, which gives a "drag-drop" that follows at once the time to
  // clear `leave_pending`.
  g_idle_add(send_leave_later, d);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                 gpointer data) {
  auto* d = static_cast<DropData*>(data);
  if (!offers_uris(context, d->uri_list)) return FALSE;
  // Must be set before the data is requested, since on_data ignores data that arrives without it.
  d->window->dropping = true;
  d->window->leave_pending = false;
  // The position is kept on the drag context until on_data, which sends the "drop" event, reads it
  // back.
  g_object_set_data(G_OBJECT(context), "vorlix-drop-x", GINT_TO_POINTER(x));
  g_object_set_data(G_OBJECT(context), "vorlix-drop-y", GINT_TO_POINTER(y));
  // Stops the handlers that would run after this one, so the view does not handle the same drop
  // too. The paths come later, through "drag-data-received".
  g_signal_stop_emission_by_name(widget, "drag-drop");
  gtk_drag_get_data(widget, context, d->uri_list, time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
             guint, guint time, gpointer data) {
  auto* d = static_cast<DropData*>(data);
  if (!d->window->dropping) return;  // WebKit's own fetch during the motion
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** u = uris; *u != nullptr; ++u) {
      // Gives null for a URI that is not a local file, such as a web address; those are left out.
      if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  const int x = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(context), "vorlix-drop-x"));
  const int y = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(context), "vorlix-drop-y"));
  // Success is reported only when at least one path was found. The FALSE tells the source not to
  // delete its data, so a drop never counts as a move.
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  d->window->dropping = false;
  d->window->dragging = false;
  // Sent even when `paths` is empty, so the page still learns that the drag it saw enter has
  // ended.
  send(d, "drop", paths, x, y);
}

}  // namespace

void GtkShell::Impl::watch_drops(ShellWindow& w) {
  auto* d = new DropData{this, &w, gdk_atom_intern_static_string("text/uri-list")};
  GtkWidget* view = GTK_WIDGET(w.view);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), d);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), d);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), d);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), d);
  // The order matters: disconnecting stops new idle callbacks from being queued, the loop then
  // removes those still waiting, one per call, and only after that can `d` be deleted without a
  // callback reaching it.
  w.teardown.emplace_back([view, d] {
    g_signal_handlers_disconnect_by_data(view, d);
    while (g_idle_remove_by_data(d)) {
    }
    delete d;
  });
}

}  // namespace vorlix::shell
