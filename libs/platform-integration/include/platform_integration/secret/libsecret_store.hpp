// The desktop's Secret Service (GNOME Keyring, KeePassXC, KWallet's bridge) through libsecret.
//
// Each secret is a generic item (schema "org.freedesktop.Secret.Generic") with the attributes
// "service" and "account", stored in the default collection. Lookups use libsecret's
// non-pageable memory, which is wiped and freed as soon as the value has been copied out.
//
// Every call is one synchronous D-Bus exchange on its own main context, so it may be made from
// any thread but can block: callers keep it off the main thread. Failures map onto
// PlatformError:
//   Unavailable  no session bus, no Secret Service on it, or the service did not answer
//   Failed       the service answered and refused (a locked collection the user did not unlock,
//                access denied), or the secret cannot be stored as text (a NUL character)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform_integration/secrets.hpp"

namespace platform_integration::secret {

class LibsecretStore final : public SecretStore {
 public:
  std::optional<std::string> get(std::string_view service, std::string_view account) override;
  void set(std::string_view service, std::string_view account, std::string_view secret) override;
  void remove(std::string_view service, std::string_view account) override;
};

}  // namespace platform_integration::secret
