/*
 * Keeps secrets in the desktop's secret service through libsecret, found by their service and
 * account attributes. The three operations share one schema, make blocking calls and collect
 * failures in an ErrorSlot. They hand those to fail, which throws a PlatformError whose kind tells
 * a refusal from a service that could not be used.
 */
#include "platform_integration/secret/libsecret_store.hpp"

#include <libsecret/secret.h>

#include <string>

#include "foundation/utf8.hpp"
#include "platform_integration/error.hpp"

namespace platform_integration::secret {

namespace {

// Built once and kept for the life of the process. Zero initialisation leaves the attribute after
// "account" without a name, which is how libsecret finds the end of the list.
const SecretSchema* schema() {
  static const SecretSchema generic = [] {
    SecretSchema s{};
    s.name = "org.freedesktop.Secret.Generic";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &generic;
}

// Owns a GError and frees it on every path out.
struct ErrorSlot {
  GError* error = nullptr;
  ~ErrorSlot() {
    if (error != nullptr) g_error_free(error);
  }
};

// Tells a service that answered with a refusal from one that was not reached: access denied or a
// cancelled operation counts as refused, while an unknown bus name does not. The error must not be
// null.
bool refused(const GError* error) {
  if (error->domain == SECRET_ERROR) return true;
  if (error->domain == G_DBUS_ERROR) {
    return error->code == G_DBUS_ERROR_ACCESS_DENIED || error->code == G_DBUS_ERROR_AUTH_FAILED;
  }
  return error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED;
}

[[noreturn]] void fail(GError* error) {
  // Remote errors arrive as "GDBus.Error:org.freedesktop...: text"; the text is what a user
  // can read.
  if (g_dbus_error_is_remote_error(error)) g_dbus_error_strip_remote_error(error);
  // Copied out of the error before the throw, because unwinding runs the caller's ErrorSlot, which
  // frees it.
  const std::string message =
      foundation::utf8::lossy(error->message != nullptr ? error->message : "unknown error");
  throw PlatformError(
      refused(error) ? PlatformError::Kind::Failed : PlatformError::Kind::Unavailable, message);
}

}  // namespace

std::optional<std::string> LibsecretStore::get(std::string_view service, std::string_view account) {
  // A string_view need not end in a zero, which the C interface requires, hence the copies.
  const std::string s(service);
  const std::string a(account);
  ErrorSlot slot;
  gchar* found = secret_password_lookup_nonpageable_sync(schema(), nullptr, &slot.error, "service",
                                                         s.c_str(), "account", a.c_str(), nullptr);
  if (slot.error != nullptr) fail(slot.error);
  // Null without an error means that no such secret is stored, so this check has to follow the one
  // for errors.
  if (found == nullptr) return std::nullopt;
  std::string value(found);
  secret_password_free(found);  // wipes the non-pageable copy
  return value;
}

void LibsecretStore::set(std::string_view service, std::string_view account,
                         std::string_view secret) {
  // libsecret reads the value up to its first zero byte, so "ab", NUL, "cd" would be stored as
  // "ab" without an error.
  if (secret.find('\0') != std::string_view::npos) {
    throw PlatformError(PlatformError::Kind::Failed, "a secret cannot contain a NUL character");
  }
  const std::string s(service);
  const std::string a(account);
  const std::string label = s + " (" + a + ")";
  std::string value(secret);
  ErrorSlot slot;
  const gboolean stored = secret_password_store_sync(
      schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &slot.error,
      "service", s.c_str(), "account", a.c_str(), nullptr);
  // Our own copy is not left behind in freed memory.
  volatile char* p = value.data();
  // The writes go through a volatile pointer so that they are not optimised away, and come before
  // the error checks so that a failed store wipes the copy too.
  for (std::size_t i = 0; i < value.size(); ++i) p[i] = 0;
  if (slot.error != nullptr) fail(slot.error);
  if (!stored) throw PlatformError(PlatformError::Kind::Failed, "the secret was not stored");
}

void LibsecretStore::remove(std::string_view service, std::string_view account) {
  const std::string s(service);
  const std::string a(account);
  ErrorSlot slot;
  // FALSE without an error means there was nothing to remove, which is success here.
  secret_password_clear_sync(schema(), nullptr, &slot.error, "service", s.c_str(), "account",
                             a.c_str(), nullptr);
  if (slot.error != nullptr) fail(slot.error);
}

}  // namespace platform_integration::secret
