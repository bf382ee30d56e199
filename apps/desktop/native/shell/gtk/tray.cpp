// The tray icon as an Ayatana AppIndicator (StatusNotifierItem over D-Bus): the menu is rebuilt
// whole on every set_tray_menu, the tooltip text becomes the indicator's title. Desktops without
// a StatusNotifier host show no icon; the program goes on without it after one line on standard
// error (the indicator still appears if a host starts later).
#include <fcntl.h>
#include <libayatana-appindicator/app-indicator.h>
#include <stdio.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/paths.hpp"
#include "shell/gtk/impl.hpp"

namespace vorlix::shell {

// The 44x44 tray picture (PNG), compiled in from data/icons/vorlix-44.png.
extern const unsigned char kTrayIconPng[];
extern const std::size_t kTrayIconPngSize;

struct GtkShell::Impl::Indicator {
  AppIndicator* indicator = nullptr;
};

namespace {

struct EntryData {
  GtkShell::Impl* impl;
  std::string id;
};

void on_activate(GtkMenuItem*, gpointer data) {
  auto* entry = static_cast<EntryData*>(data);
  if (entry->impl->tray_handler) entry->impl->tray_handler(entry->id);
}

void free_entry(gpointer data, GClosure*) {
  delete static_cast<EntryData*>(data);
}

// Asked once, on a connection of its own that is closed afterwards, so that the shared session
// connection the indicator uses is left as it was.
bool has_status_notifier_host() {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (address == nullptr) return false;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return owned != FALSE;
}

// A StatusNotifier host loads the icon by its path, so the picture compiled into the program is
// written to the data folder, once: a file that holds it already is left alone. Empty when it
// cannot be written.
std::string tray_icon_file(const std::string& data_dir) {
  const std::string path = foundation::paths::join(data_dir, "tray-icon.png");
  const std::string_view icon(reinterpret_cast<const char*>(kTrayIconPng), kTrayIconPngSize);
  {
    std::ifstream in(path, std::ios::binary);
    const std::string present{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (present == icon) return path;
  }
  const std::string part = path + ".part";
  ::unlink(part.c_str());
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return {};
  const bool written = ::write(fd, icon.data(), icon.size()) == static_cast<ssize_t>(icon.size());
  ::close(fd);
  ::unlink(path.c_str());  // an icon of another version
  if (!written ||
      ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    ::unlink(part.c_str());
    return {};
  }
  return path;
}

// Named by its absolute path. (With an icon theme path instead, the fallback status icon that the
// library shows without a StatusNotifier host crashed while searching the theme's path.)
AppIndicator* make_indicator(const std::string& data_dir) {
  std::string icon = tray_icon_file(data_dir);
  if (icon.empty()) {
    std::cerr << "tray: the icon could not be written to " << foundation::paths::display(data_dir)
              << "\n";
    icon = "image-missing";
  }
  return app_indicator_new("vorlix", icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
}

}  // namespace

void GtkShell::set_tray_menu(const std::vector<TrayEntry>& entries) {
  impl_->request([impl = impl_.get(), entries] {
    if (!impl->indicator) {
      impl->indicator = std::make_shared<Impl::Indicator>();
      if (!has_status_notifier_host()) {
        std::cerr << "tray: no StatusNotifier host on this desktop; the tray icon may not show\n";
      }
      impl->indicator->indicator = make_indicator(impl->options.data_dir);
      app_indicator_set_title(impl->indicator->indicator, "VORLIX");
      app_indicator_set_status(impl->indicator->indicator, APP_INDICATOR_STATUS_ACTIVE);
    }
    GtkWidget* menu = gtk_menu_new();
    for (const TrayEntry& e : entries) {
      GtkWidget* item = e.id.empty() ? gtk_separator_menu_item_new()
                                     : gtk_menu_item_new_with_label(e.text.c_str());
      if (!e.id.empty()) {
        g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), new EntryData{impl, e.id},
                              free_entry, GConnectFlags(0));
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    // The indicator takes its own reference and drops the old menu's.
    app_indicator_set_menu(impl->indicator->indicator, GTK_MENU(menu));
  });
}

void GtkShell::set_tray_tooltip(std::string_view text) {
  impl_->request([impl = impl_.get(), text = std::string(text)] {
    if (impl->indicator) app_indicator_set_title(impl->indicator->indicator, text.c_str());
  });
}

void GtkShell::set_tray_handler(std::function<void(std::string_view)> handler) {
  impl_->request([impl = impl_.get(), handler = std::move(handler)]() mutable {
    impl->tray_handler = std::move(handler);
  });
}

}  // namespace vorlix::shell
