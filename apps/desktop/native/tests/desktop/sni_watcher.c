/* A minimal StatusNotifier watcher and host for the tray test: owns
 * org.kde.StatusNotifierWatcher on the session bus, says a host is there, and prints
 * "item SENDER PATH" for every item that registers. */
#include <gio/gio.h>
#include <stdio.h>

/* Only the first interface of this XML gets registered, so the watcher interface has to stay
   first. The argument types here decide what on_call may unpack, and the property types decide
   which variants on_get has to return. */
static const char kXml[] =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierHostRegistered'/>"
    "</interface></node>";

/* Handles both methods of the interface. Registering a host prints nothing and goes straight to
   the empty reply. */
static void on_call(GDBusConnection* c, const gchar* sender, const gchar* path, const gchar* iface,
                    const gchar* method, GVariant* params, GDBusMethodInvocation* inv,
                    gpointer data) {
  (void)c;
  (void)path;
  (void)iface;
  (void)data;
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* service = NULL;
    /* "&s" borrows the string from params instead of copying it, so there is nothing to free and
       it must not be kept after the call. */
    g_variant_get(params, "(&s)", &service);
    printf("item %s %s\n", sender, service);
    fflush(stdout);
  }
  /* Both methods declare no output, hence the NULL. Without a reply the caller would wait until
     its call times out. */
  g_dbus_method_invocation_return_value(inv, NULL);
}

static GVariant* on_get(GDBusConnection* c, const gchar* sender, const gchar* path,
                        const gchar* iface, const gchar* prop, GError** error, gpointer data) {
  (void)c;
  (void)sender;
  (void)path;
  (void)iface;
  (void)error;
  (void)data;
  if (g_strcmp0(prop, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(prop, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  /* What is left is RegisteredStatusNotifierItems, answered with an empty "as" array even after
     items have registered: they are printed, not stored. */
  return g_variant_new_strv(NULL, 0);
}

/* There is no setter because each property is declared read-only. */
static const GDBusInterfaceVTable kVtable = {on_call, on_get, NULL, {0}};

/* GIO calls this once the connection is there but before the name is requested, so the object
   already answers when clients see the name appear. */
static void on_bus(GDBusConnection* c, const gchar* name, gpointer data) {
  (void)name;
  GDBusNodeInfo* info = data;
  g_dbus_connection_register_object(c, "/StatusNotifierWatcher", info->interfaces[0], &kVtable,
                                    NULL, NULL, NULL);
}

static void on_name(GDBusConnection* c, const gchar* name, gpointer data) {
  (void)c;
  (void)name;
  (void)data;
  /* Printed once the name is owned, so whoever waits for this line can start an item that will
     find the watcher. The flush matters when stdout is a pipe, which is otherwise buffered in
     blocks. */
  printf("watching\n");
  fflush(stdout);
}

int main(void) {
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, NULL);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, on_name, NULL, info, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
