/*
 * Opens files and URLs through the desktop's default handlers and shows files in the file manager.
 * Both paths first turn their argument into a URI with uri_for. Opening tries GIO and then
 * xdg-open, revealing tries D-Bus and then opens the parent folder, and a failure of the last
 * resort is thrown as a PlatformError.
 */
#include "launcher/gio_launcher.hpp"

#include <gio/gio.h>

#include <filesystem>
#include <memory>

#include "platform_integration/error.hpp"
#include "platform_integration/terminal_spawn.hpp"

namespace platform_integration::launcher {
namespace {

struct ErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// Accepts a letter followed by letters, digits, '+', '-' or '.' up to the first ':'. "mailto:x"
// has a scheme, while "./a:b" does not, because its first character is a dot.
bool has_scheme(const std::string& s) {
  const std::size_t colon = s.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = s[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

PlatformError failed(const std::string& what, const GError* error) {
  return PlatformError(PlatformError::Kind::Failed,
                       what + (error != nullptr ? std::string(": ") + error->message : ""));
}

}  // namespace

std::string uri_for(const std::string& path_or_url) {
  if (has_scheme(path_or_url)) return path_or_url;
  // g_filename_to_uri accepts absolute paths only. Normalising works on the text alone:
  // "/a/./b/../c" becomes "/a/c" without a look at the disk.
  const std::string absolute = std::filesystem::absolute(path_or_url).lexically_normal().string();
  GError* raw = nullptr;
  gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, &raw);
  ErrorPtr error(raw);
  if (uri == nullptr) throw failed("cannot open \"" + path_or_url + "\"", error.get());
  std::string out = uri;
  g_free(uri);
  return out;
}

void GioLauncher::open(const std::string& path_or_url) {
  const std::string uri = uri_for(path_or_url);
  GError* raw = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) return;
  ErrorPtr error(raw);
  // GIO knows no handler for some URLs that xdg-open still places (a desktop's own settings).
  const gchar* argv[] = {"xdg-open", uri.c_str(), nullptr};
  GError* spawn_raw = nullptr;
  // Success means only that xdg-open was started. GLib reaps the child itself, as
  // G_SPAWN_DO_NOT_REAP_CHILD is not given.
  if (g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                             G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, &spawn_raw)) {
    return;
  }
  ErrorPtr spawn_error(spawn_raw);
  // Reports why GIO failed, not why xdg-open could not be started.
  throw failed("cannot open \"" + path_or_url + "\"", error.get());
}

void GioLauncher::reveal(const std::string& path) {
  const std::string uri = uri_for(path);
  GError* raw = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
  ErrorPtr error(raw);
  if (bus != nullptr) {
    const gchar* uris[] = {uri.c_str(), nullptr};
    GError* call_raw = nullptr;
    // Waits at most 3000 ms. The call consumes the floating argument variant, so only the reply is
    // released here.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &call_raw);
    ErrorPtr call_error(call_raw);
    g_object_unref(bus);
    if (reply != nullptr) {
      g_variant_unref(reply);
      return;
    }
  }
  // No file manager on the bus: its folder, at least.
  open(std::filesystem::absolute(path).lexically_normal().parent_path().string());
}

void GioLauncher::open_terminal(const std::string& folder,
                                const std::vector<std::string>& command) {
  spawn_terminal(folder, command);
}

}  // namespace platform_integration::launcher
