/* A window with one text field, titled "paste target", that writes the field's text to the file
 * named on the command line whenever it changes: the application the desktop tests paste into. */
#include <gtk/gtk.h>
#include <stdio.h>

static const char* out_path;

static void on_changed(GtkEditable* editable, gpointer user) {
  (void)user;
  FILE* f = fopen(out_path, "w");
  if (f == NULL) return;
  fputs(gtk_entry_get_text(GTK_ENTRY(editable)), f);
  fclose(f);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) return 2;
  out_path = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "paste target");
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 60);
  gtk_window_move(GTK_WINDOW(window), 0, 700);
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  g_signal_connect(entry, "changed", G_CALLBACK(on_changed), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
