// One secret per (service, account), kept by the desktop's secret store (the Secret Service,
// through libsecret), never in our own files. All members may block briefly (a D-Bus round trip)
// and may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform_integration {

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The stored secret's bytes as stored (not checked for UTF-8); nothing when none is stored.
  // Throws PlatformError::Unavailable when the store cannot be reached.
  virtual std::optional<std::string> get(std::string_view service, std::string_view account) = 0;

  // Stores `secret`, replacing an earlier one. Throws PlatformError: Unavailable when the store
  // cannot be reached, Failed when it refused to store (a locked collection the user did not
  // unlock).
  virtual void set(std::string_view service, std::string_view account, std::string_view secret) = 0;

  // Removes the secret; removing one that is not there succeeds. Throws like set().
  virtual void remove(std::string_view service, std::string_view account) = 0;
};

}  // namespace platform_integration
