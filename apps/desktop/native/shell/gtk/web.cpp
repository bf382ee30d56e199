// The web side of the GTK shell: the context, the two schemes, the views with their shell object
// and message handler, and events to the pages.
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/data_folder.hpp"
#include "foundation/json.hpp"
#include "foundation/paths.hpp"
#include "shell/gtk/impl.hpp"
#include "vorlix_ui_assets.hpp"
#include "web/policy.hpp"

namespace vorlix::shell {

namespace json = foundation::json;

namespace {

constexpr const char* kAppScheme = "vorlix";
constexpr const char* kImageScheme = "vorlix-img";
constexpr const char* kAppUrl = "vorlix://app/index.html";
constexpr const char* kImageBase = "vorlix-img://local";
constexpr const char* kHandler = "vorlix";

void finish_not_found(WebKitURISchemeRequest* request, const std::string& what) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", what.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void finish_bytes(WebKitURISchemeRequest* request, std::string body, std::string_view mime,
                  const char* csp) {
  const gint64 size = static_cast<gint64>(body.size());
  auto* heap = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      heap->data(), heap->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, heap);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  const std::string type(mime);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (csp != nullptr) soup_message_headers_append(headers, "Content-Security-Policy", csp);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void serve_app(WebKitURISchemeRequest* request, gpointer) {
  static const std::string csp = web::content_security_policy("vorlix-img:", "");
  std::string path = webkit_uri_scheme_request_get_path(request);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  if (uri.rfind("vorlix://app/", 0) != 0) return finish_not_found(request, "unknown host");
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";
  const ui_assets::Asset* asset = ui_assets::find_asset(path);
  if (asset == nullptr) return finish_not_found(request, "not found: " + path);
  try {
    finish_bytes(request, ui_assets::decompress(*asset), asset->mime, csp.c_str());
  } catch (const std::exception& e) {
    finish_not_found(request, e.what());
  }
}

void serve_image(WebKitURISchemeRequest* request, gpointer data) {
  const auto* impl = static_cast<const GtkShell::Impl*>(data);
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string prefix = std::string(kImageBase) + "/";
  if (uri.rfind(prefix, 0) != 0) return finish_not_found(request, "unknown host");
  std::string path = uri.substr(prefix.size() - 1);  // keeps the leading "/"
  if (const auto cut = path.find_first_of("?#"); cut != std::string::npos) path.resize(cut);
  const std::optional<std::filesystem::path> file =
      web::resolve_image_path(impl->options.images_dir, path);
  if (!file) return finish_not_found(request, "not an image in the images folder");
  GFile* gfile = g_file_new_for_path(file->c_str());
  GError* error = nullptr;
  GFileInputStream* stream = g_file_read(gfile, nullptr, &error);
  g_object_unref(gfile);
  if (stream == nullptr) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(G_INPUT_STREAM(stream), -1);
  g_object_unref(stream);
  const std::string mime(web::image_mime(*file));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// "de_DE.UTF-8" -> "de-DE"; nothing for "C" and "POSIX".
std::optional<std::string> locale_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') continue;
    std::string lang(v);
    lang = lang.substr(0, lang.find_first_of(".@"));
    if (lang.empty() || lang == "C" || lang == "POSIX") return std::nullopt;
    for (char& c : lang) {
      if (c == '_') c = '-';
    }
    return lang;
  }
  return std::nullopt;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    const char* uri = req != nullptr ? webkit_uri_request_get_uri(req) : nullptr;
    if (uri == nullptr || !web::navigation_allowed(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // no new windows
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  return TRUE;  // no menu
}

struct ViewData {
  GtkShell::Impl* impl;
  ShellWindow* window;
};

// Turns one of the engine's switchable features on or off; an identifier the engine does not know
// (another version) is left alone.
void set_feature(WebKitSettings* settings, std::string_view identifier, bool enabled) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature)) {
      webkit_settings_set_feature_enabled(settings, feature, enabled);
      break;
    }
  }
  webkit_feature_list_unref(features);
}

// WebKit's processes write the pages' storage with the umask's modes.
std::string webkit_dir(const GtkShellOptions& options) {
  return foundation::paths::join(options.data_dir, "webkit");
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* d = static_cast<ViewData*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    // A new page takes what is still waiting, after it says it is ready.
    d->window->ready = false;
  }
  if (event == WEBKIT_LOAD_FINISHED) {
    make_private_tree(webkit_dir(d->impl->options));
    if (d->impl->options.trace) std::cerr << "trace: page " << d->window->label << " loaded\n";
  }
}

// The answer to one message; lives until it is given.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;

  void give(bool ok, const std::string& text) {
    if (ok) {
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(reply, text.c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

std::string error_text(const std::string& json_string) {
  try {
    return json::as_string(json::parse(json_string));
  } catch (const std::exception&) {
    return json_string;
  }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* d = static_cast<ViewData*>(data);
  GtkShell::Impl* impl = d->impl;
  auto pending = std::make_shared<PendingReply>(
      PendingReply{webkit_script_message_reply_ref(reply),
                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))});
  std::string kind, name, args = "{}";
  try {
    char* text = jsc_value_to_json(value, 0);
    if (text == nullptr) throw std::runtime_error("the message is not JSON");
    const json::Value message = json::parse(text);
    g_free(text);
    if (const json::Value* k = message.find("kind")) kind = json::as_string(*k);
    if (const json::Value* n = message.find("name")) name = json::as_string(*n);
    if (const json::Value* a = message.find("args"); a != nullptr && !a->is_null()) {
      args = json::write(*a);
    }
  } catch (const std::exception& e) {
    pending->give(false, std::string("invalid message: ") + e.what());
    return TRUE;
  }
  const std::string label = d->window->label;
  const bool trace = impl->options.trace;
  auto answer = [pending, trace, name, label](bool ok, const std::string& text) {
    if (trace) std::cerr << "trace: " << label << " " << name << (ok ? " ok" : " failed") << '\n';
    pending->give(ok, text);
  };
  if (kind == "shell" && name == "page_ready") {
    answer(true, "null");
    impl->page_ready(*d->window);
    return TRUE;
  }
  if (kind == "shell") {
    impl->shell_request(*d->window, name, args, answer);
    return TRUE;
  }
  if (kind != "command") {
    answer(false, "unknown message kind: " + kind);
    return TRUE;
  }
  if (!impl->message_handler) {
    answer(false, "VORLIX is still starting.");
    return TRUE;
  }
  impl->message_handler(PageMessage{name, args, label, [answer](bool ok, std::string text) {
                                      answer(ok, ok ? text : error_text(text));
                                    }});
  return TRUE;
}

std::string shell_object(const std::string& label, bool transparent, bool blurred) {
  json::Writer w;
  w.begin_object();
  w.key("window").string(label);
  w.key("transport").string("webkit");
  w.key("imageBase").string(kImageBase);
  w.key("transparent").boolean(transparent);
  if (blurred) w.key("blur").boolean(true);
  w.end_object();
  return "window.__VORLIX_SHELL__ = Object.freeze(" + w.take() + ");";
}

// WebKit (GTK 3) hands a key press its page did not handle back to the toolkit and marks the
// view to let the next key press through to the toolkit rather than to the page, expecting that
// press to be the one handed back. The toolkit drops key events for a window that is not shown,
// so when the window was hidden while such a press was still with the page (the palette's
// shortcut hides it while Control and Shift are on their way there), the mark stays and the first
// key typed after the window is shown again never reaches the page. Each time the window is
// mapped, the view is given one key press that means nothing (VoidSymbol): a stale mark takes
// it; without one the page ignores it and it comes back through the toolkit while the window is
// up, which clears the mark it sets. Only the window's focused view gets key presses at all.
gboolean clear_stale_key_pass(GtkWidget* window, GdkEvent*, gpointer view) {
  GtkWidget* widget = GTK_WIDGET(view);
  GdkWindow* target = gtk_widget_get_window(widget);
  if (target == nullptr || gtk_window_get_focus(GTK_WINDOW(window)) != widget) return FALSE;
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(target));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = GDK_KEY_VoidSymbol;
  event->key.string = g_strdup("");
  if (GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(target))) {
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
  }
  gboolean handled = FALSE;
  g_signal_emit_by_name(widget, "key-press-event", event, &handled);
  gdk_event_free(event);
  return FALSE;
}

}  // namespace

void GtkShell::Impl::create_context() {
  const std::string base = webkit_dir(options);
  const std::string data = foundation::paths::join(base, "data");
  const std::string cache = foundation::paths::join(base, "cache");
  // Local storage is written whenever a page stores something, long after its load: each file
  // is made private as it appears (its SQLite -wal and -shm then take its mode).
  const std::string storage = foundation::paths::join(data, "localstorage");
  make_private_tree(storage);
  make_private_tree(base);
  GFile* storage_dir = g_file_new_for_path(storage.c_str());
  static GFileMonitor* storage_monitor = nullptr;  // lives as long as the context
  storage_monitor = g_file_monitor_directory(storage_dir, G_FILE_MONITOR_NONE, nullptr, nullptr);
  g_object_unref(storage_dir);
  if (storage_monitor != nullptr) {
    g_signal_connect(
        storage_monitor, "changed",
        G_CALLBACK(+[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer dir) {
          if (event != G_FILE_MONITOR_EVENT_CREATED &&
              event != G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT) {
            return;
          }
          make_private_tree(*static_cast<const std::string*>(dir));
        }),
        new std::string(storage));
  }
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {kAppScheme, kImageScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(context, kAppScheme, serve_app, this, nullptr);
  webkit_web_context_register_uri_scheme(context, kImageScheme, serve_image, this, nullptr);
  if (const std::optional<std::string> lang = locale_language()) {
    const gchar* langs[] = {lang->c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context, langs);
  }
}

WebKitWebView* GtkShell::Impl::create_view(ShellWindow& w) {
  w.content = webkit_user_content_manager_new();
  const std::string script = shell_object(w.label, transparent, w.blurred);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(w.content, user_script);
  webkit_user_script_unref(user_script);
  auto* data = new ViewData{this, &w};  // lives as long as the window
  g_signal_connect(w.content, "script-message-with-reply-received::vorlix", G_CALLBACK(on_message),
                   data);
  webkit_user_content_manager_register_script_message_handler_with_reply(w.content, kHandler,
                                                                         nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, options.dev_tools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Without compositing, WebKit 2.50 (Skia) blends each partial update over the previous frame
  // in its backing store instead of replacing it: on a see-through window every change leaves
  // the last frame showing through. Composited frames are drawn whole. Opaque windows keep the
  // cheaper path.
  webkit_settings_set_hardware_acceleration_policy(
      settings, transparent ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                            : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Scroll areas scrolled by the compositor become layers of their own, drawn over the page's own
  // layer: every composited frame then drew the list's area more than once, which without a GPU
  // costs the engine's CPU on every frame. Scrolled by the page, the areas are painted into the
  // page's layer.
  set_feature(settings, "AsyncOverflowScrolling", false);

  // Every view after the first shares the first one's web process.
  WebKitWebView* related = nullptr;
  for (auto& [label, other] : windows) {
    if (other.view != nullptr) {
      related = other.view;
      break;
    }
  }
  GObject* object =
      related != nullptr
          ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                  "user-content-manager", w.content, "settings", settings, nullptr))
          : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                  "user-content-manager", w.content, "settings", settings,
                                  nullptr));
  g_object_unref(settings);
  WebKitWebView* view = WEBKIT_WEB_VIEW(object);
  if (transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  if (!options.dev_tools)
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), data);
  g_signal_connect(w.window, "map", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* vd = static_cast<ViewData*>(d);
                     if (vd->window->ready) vd->impl->release_held(*vd->window);
                   }),
                   data);
  g_signal_connect(w.window, "map-event", G_CALLBACK(clear_stale_key_pass), view);
  w.teardown.emplace_back([content = w.content, view, window = w.window, data] {
    g_signal_handlers_disconnect_by_data(content, data);
    g_signal_handlers_disconnect_by_data(view, data);
    g_signal_handlers_disconnect_by_data(window, data);
    g_signal_handlers_disconnect_by_data(window, view);
    webkit_user_content_manager_unregister_script_message_handler(content, kHandler);
    g_object_unref(content);
    delete data;
  });
  webkit_web_view_load_uri(view, kAppUrl);
  return view;
}

void GtkShell::Impl::deliver_event(ShellWindow& w, std::string_view event,
                                   std::string_view payload) {
  if (w.view == nullptr) return;
  if (!w.ready) {
    // Bounded, so a page that never comes up cannot grow it without end.
    constexpr std::size_t kMaxQueued = 1000;
    if (w.queued_until_ready.size() >= kMaxQueued) w.queued_until_ready.pop_front();
    w.queued_until_ready.emplace_back(event, payload);
    return;
  }
  // A change event only makes a page read again what it shows: a hidden page reads once, when it
  // is shown, however many copies came meanwhile, and the web process sleeps through them.
  if (payload == "null" && event.ends_with("-changed") &&
      !gtk_widget_get_visible(GTK_WIDGET(w.window))) {
    if (options.trace) std::cerr << "trace: event " << w.label << " " << event << " held\n";
    auto& held = w.held_until_shown;
    if (std::find(held.begin(), held.end(), event) == held.end()) held.emplace_back(event);
    return;
  }
  // A hidden page keeps them until it is shown (the map handler gives them): what it gets
  // meanwhile (the island's notice of a copy) it does not act on while unseen.
  if (gtk_widget_get_visible(GTK_WIDGET(w.window))) release_held(w);
  call_page(w, event, payload);
  if (w.concealed) settle(w);
}

void GtkShell::Impl::release_held(ShellWindow& w) {
  std::vector<std::string> held;
  held.swap(w.held_until_shown);
  for (const std::string& event : held) call_page(w, event, "null");
}

void GtkShell::Impl::call_page(ShellWindow& w, std::string_view event, std::string_view payload) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  const std::string name(event);
  const std::string text(payload);
  g_variant_builder_add(&builder, "{sv}", "name", g_variant_new_string(name.c_str()));
  g_variant_builder_add(&builder, "{sv}", "json", g_variant_new_string(text.c_str()));
  std::string traced = options.trace ? w.label + " " + name : std::string();
  call_page_function(w.view, "return window.__vorlixEvent(name, json);",
                     g_variant_builder_end(&builder), [traced](JSCValue* value) {
                       // A page without the function drops the event.
                       if (traced.empty()) return;
                       std::cerr << "trace: event " << traced
                                 << (value != nullptr ? " delivered" : " failed") << '\n';
                     });
}

void call_page_function(WebKitWebView* view, const char* body, GVariant* args,
                        std::function<void(JSCValue* result)> done) {
  auto* data = new std::function<void(JSCValue*)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view, body, -1, args, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer p) {
        std::unique_ptr<std::function<void(JSCValue*)>> done(
            static_cast<std::function<void(JSCValue*)>*>(p));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (error != nullptr) g_error_free(error);
        (*done)(value);
        if (value != nullptr) g_object_unref(value);
      },
      data);
}

void GtkShell::Impl::page_ready(ShellWindow& w) {
  if (options.trace) std::cerr << "trace: page " << w.label << " ready\n";
  w.ready = true;
  std::deque<std::pair<std::string, std::string>> waiting;
  waiting.swap(w.queued_until_ready);
  for (const auto& [event, payload] : waiting) deliver_event(w, event, payload);
  warm_up(w);
}

}  // namespace vorlix::shell
