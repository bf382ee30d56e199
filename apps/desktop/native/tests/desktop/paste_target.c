/* A window with one text field, titled "paste target", that writes the field's text to the file
 * named on the command line whenever it changes: the application the desktop tests paste into.
 * With "terminal" as its second argument it plays a terminal: its class is XTerm, Control+Shift+V
 * pastes the clipboard and Control+V types a literal "^V", as terminals do. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static const char* out_path;

static void on_changed(GtkEditable* editable, gpointer user) {
  (void)user;
  FILE* f = fopen(out_path, "w");
  if (f == NULL) return;
  fputs(gtk_entry_get_text(GTK_ENTRY(editable)), f);
  fclose(f);
}

static gboolean on_terminal_key(GtkWidget* window, GdkEventKey* event, gpointer entry) {
  (void)window;
  const GdkModifierType mods = event->state & gtk_accelerator_get_default_mod_mask();
  if (gdk_keyval_to_lower(event->keyval) != GDK_KEY_v) return FALSE;
  if (mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) {
    g_signal_emit_by_name(entry, "paste-clipboard");
    return TRUE;
  }
  if (mods == GDK_CONTROL_MASK) {
    gint position = gtk_editable_get_position(GTK_EDITABLE(entry));
    gtk_editable_insert_text(GTK_EDITABLE(entry), "^V", 2, &position);
    gtk_editable_set_position(GTK_EDITABLE(entry), position);
    return TRUE;
  }
  return FALSE;
}

int main(int argc, char** argv) {
  const gboolean terminal = argc > 2 && strcmp(argv[2], "terminal") == 0;
  if (terminal) g_set_prgname("xterm");
  gtk_init(&argc, &argv);
  if (terminal) gdk_set_program_class("XTerm"); /* gtk_init sets its own */
  if (argc < 2) return 2;
  out_path = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "paste target");
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 60);
  gtk_window_move(GTK_WINDOW(window), 0, 700);
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  g_signal_connect(entry, "changed", G_CALLBACK(on_changed), NULL);
  if (terminal) g_signal_connect(window, "key-press-event", G_CALLBACK(on_terminal_key), entry);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
