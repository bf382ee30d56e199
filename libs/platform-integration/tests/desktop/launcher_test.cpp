// Revealing a file through a file manager on the session bus (a stand-in registered by the test).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "launcher/gio_launcher.hpp"

namespace platform_integration::launcher {
namespace {

constexpr const char* kInterface =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/>"
    "</method></interface></node>";

struct FileManager {
  std::vector<std::string> shown;
  bool owned = false;
};

// Handles calls for the registered object. It is dispatched on the thread that runs the default
// main context, the test's own, so the vector it fills needs no lock.
void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* fm = static_cast<FileManager*>(data);
  if (std::string(method) == "ShowItems") {
    GVariantIter* uris = nullptr;
    const gchar* startup = nullptr;
    // The iterator is allocated and must be freed below; the strings are borrowed from the
    // parameters, so each URI is copied into the vector.
    g_variant_get(parameters, "(as&s)", &uris, &startup);
    const gchar* uri = nullptr;
    while (g_variant_iter_next(uris, "&s", &uri)) fm->shown.emplace_back(uri);
    g_variant_iter_free(uris);
  }
  // A null value answers with the empty tuple. Without an answer a caller waiting for the reply
  // would stay blocked until its timeout.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// Runs `body` on a thread while this thread serves the bus, until it ends.
void serving(const std::function<void()>& body) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    body();
    done = true;
  });
  // The iteration must not block: the worker sets the flag without waking the main context, so a
  // blocking call could sleep on after the body ended.
  while (!done) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(500);
  }
  worker.join();
}

TEST(RevealTest, AsksTheFileManagerOnTheSessionBusToShowTheItem) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  FileManager fm;
  const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
  const guint object = g_dbus_connection_register_object(
      bus, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, &fm, nullptr, nullptr);
  const guint name = g_bus_own_name_on_connection(
      bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer data) {
        static_cast<FileManager*>(data)->owned = true;
      },
      nullptr, &fm, nullptr);
  // The name arrives through a callback that runs only while the context is iterated. The bound is
  // 2000 rounds of 0.5 ms, so about a second at least.
  for (int i = 0; i < 2000 && !fm.owned; ++i) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(500);
  }
  ASSERT_TRUE(fm.owned);

  GioLauncher launcher;
  // A reveal that waits for its reply on this thread would keep on_call from running, hence the
  // worker.
  serving([&] { launcher.reveal("/tmp/some folder/report.pdf"); });
  EXPECT_EQ(fm.shown, std::vector<std::string>{"file:///tmp/some%20folder/report.pdf"});

  g_bus_unown_name(name);
  g_dbus_connection_unregister_object(bus, object);
  g_dbus_node_info_unref(node);
  g_object_unref(bus);
}

}  // namespace
}  // namespace platform_integration::launcher
