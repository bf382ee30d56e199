// The page's requests outside the command table: file, folder and save dialogs, the yes/no
// question, the standard folders and opening a web or mail address. Dialogs are transient for
// the page's window and answered when they close.
#include <optional>
#include <string>
#include <vector>

#include "foundation/json.hpp"
#include "shell/gtk/impl.hpp"

namespace vorlix::shell {

namespace json = foundation::json;

namespace {

// A missing key and a JSON null both count as empty text, so callers need no separate check for
// optional arguments.
std::string text_arg(const json::Value& args, std::string_view key) {
  const json::Value* v = args.find(key);
  if (v == nullptr || v->is_null()) return {};
  return json::as_string(*v);
}

std::string path_or_null(const char* path) {
  json::Writer w;
  if (path == nullptr) {
    w.null();
  } else {
    w.string(path);
  }
  return w.take();
}

// What a file dialog needs when it closes. It is allocated by run_chooser, travels as the signal's
// user data and is freed by on_chooser_response.
struct DialogRun {
  GtkShell::Impl::Reply reply;
  GtkFileChooserAction action;
  bool many = false;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes ownership back from the signal data, so the run is freed on every way out of the
  // handler.
  std::unique_ptr<DialogRun> run(static_cast<DialogRun*>(data));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  const bool accepted = response == GTK_RESPONSE_ACCEPT;
  std::string answer;
  // The shape of the answer depends on `many`, not on the outcome: cancelling gives [] for several
  // files and null for a single path.
  if (run->many) {
    json::Writer w;
    w.begin_array();
    if (accepted) {
      // The list and its strings belong to the caller, so both are freed once the writer has taken
      // the names.
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      for (GSList* f = files; f != nullptr; f = f->next) w.string(static_cast<char*>(f->data));
      g_slist_free_full(files, g_free);
    }
    w.end_array();
    answer = w.take();
  } else {
    char* path = accepted ? gtk_file_chooser_get_filename(chooser) : nullptr;
    answer = path_or_null(path);
    g_free(path);
  }
  // A native dialog is a plain object and not a widget; this drops the reference run_chooser got
  // on creating it.
  g_object_unref(dialog);
  run->reply(true, answer);
}

// Returns as soon as the dialog is shown; `reply` is called later from on_chooser_response.
void run_chooser(ShellWindow& w, GtkFileChooserAction action, const std::string& title, bool many,
                 const std::string& default_name, const std::string& ext,
                 GtkShell::Impl::Reply reply) {
  const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Save" : "_Open";
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.empty() ? nullptr : title.c_str(), w.window, action, accept, "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, many);
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!default_name.empty()) gtk_file_chooser_set_current_name(chooser, default_name.c_str());
    // For "png" the filter is named "PNG" and matches "*.png". Only ASCII letters are raised for
    // the name; the pattern keeps `ext` as given.
    if (!ext.empty()) {
      GtkFileFilter* filter = gtk_file_filter_new();
      std::string upper = ext;
      for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      gtk_file_filter_set_name(filter, upper.c_str());
      gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
    }
  }
  // From here the reply lives in the run, and the "response" handler must free it.
  auto* run = new DialogRun{std::move(reply), action, many};
  g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), run);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void run_confirm(ShellWindow& w, const std::string& message, const std::string& title,
                 GtkShell::Impl::Reply reply) {
  // The message goes in through "%s" so that a percent sign in it is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      w.window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_WARNING, GTK_BUTTONS_YES_NO, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? "VORLIX" : title.c_str());
  // The callback below must be a plain function and cannot capture, so the reply goes to the heap
  // and is passed as signal data.
  auto* held = new GtkShell::Impl::Reply(std::move(reply));
  g_signal_connect(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        // Frees the reply when the handler ends. The dialog is destroyed before the page is
        // answered, and anything but Yes, closing the window included, answers false.
        std::unique_ptr<GtkShell::Impl::Reply> r(static_cast<GtkShell::Impl::Reply*>(data));
        gtk_widget_destroy(GTK_WIDGET(d));
        (*r)(true, response == GTK_RESPONSE_YES ? "true" : "false");
      }),
      held);
  gtk_widget_show(dialog);
}

std::string standard_folders() {
  json::Writer w;
  w.begin_object();
  const std::pair<const char*, GUserDirectory> dirs[] = {
      {"desktop", G_USER_DIRECTORY_DESKTOP},
      {"documents", G_USER_DIRECTORY_DOCUMENTS},
      {"downloads", G_USER_DIRECTORY_DOWNLOAD},
      {"pictures", G_USER_DIRECTORY_PICTURES},
  };
  for (const auto& [key, dir] : dirs) {
    // GLib owns the returned string, so it is not freed here. A folder that is not configured
    // gives null under its key.
    w.key(key).raw(path_or_null(g_get_user_special_dir(dir)));
  }
  w.end_object();
  return w.take();
}

bool web_or_mail(const std::string& url) {
  char* scheme = g_uri_parse_scheme(url.c_str());
  if (scheme == nullptr) return false;
  std::string s(scheme);
  g_free(scheme);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s == "http" || s == "https" || s == "mailto";
}

}  // namespace

void GtkShell::Impl::shell_request(ShellWindow& w, const std::string& name,
                                   const std::string& args_json, Reply reply) {
  // `reply` is handed to the dialogs as a copy, so the handler at the end can still answer with
  // the reason when something in here throws.
  try {
    const json::Value args = json::parse(args_json);
    const std::string title = text_arg(args, "title");
    if (name == "pick_folder") {
      return run_chooser(w, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, title, false, {}, {}, reply);
    }
    if (name == "pick_files") {
      return run_chooser(w, GTK_FILE_CHOOSER_ACTION_OPEN, title, true, {}, {}, reply);
    }
    if (name == "pick_save_path") {
      return run_chooser(w, GTK_FILE_CHOOSER_ACTION_SAVE, title, false,
                         text_arg(args, "defaultName"), text_arg(args, "ext"), reply);
    }
    if (name == "confirm") return run_confirm(w, text_arg(args, "message"), title, reply);
    if (name == "standard_folders") return reply(true, standard_folders());
    if (name == "open_url") {
      const std::string url = text_arg(args, "url");
      // The scheme is checked before the hook is looked at, so a refused address gets the same
      // answer whether or not `open_url` is set.
      if (!web_or_mail(url)) return reply(false, "Only web and mail addresses can be opened.");
      if (!open_url) return reply(false, "Addresses cannot be opened here.");
      open_url(url);
      return reply(true, "null");
    }
    reply(false, "unknown shell request: " + name);
  } catch (const std::exception& e) {
    reply(false, e.what());
  }
}

}  // namespace vorlix::shell
