// The user's key for the language-model service, kept only in the desktop's secret store under
// service "app.vorlix.desktop", account "anthropic-api-key", and read anew for every request.
//
// The key is never logged and never put into a message. Every call here talks to the secret
// store, which may block: callers run it on the worker pool.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform_integration/secrets.hpp"

namespace vorlix::ai {

inline constexpr std::string_view kKeyService = "app.vorlix.desktop";
inline constexpr std::string_view kKeyAccount = "anthropic-api-key";
// How every key the service hands out begins.
inline constexpr std::string_view kKeyPrefix = "sk-ant-";

// Stores the key trimmed of Unicode white space, replacing an earlier one; a blank key removes
// it (clear_api_key). Throws AiError, storing nothing:
//   "This doesn’t look like an Anthropic API key (it should start with “sk-ant-”)."
//   "The API key must not contain line breaks or other control characters."
//   "keychain unavailable: {reason}"               the secret store cannot be reached
//   "could not save the key in the keychain: {reason}"
void set_api_key(platform_integration::SecretStore& secrets, std::string_view key);

// Removes the key; a missing one is no error. Throws AiError "keychain unavailable: {reason}"
// or "could not remove the key: {reason}".
void clear_api_key(platform_integration::SecretStore& secrets);

// The stored key trimmed, or nothing: none stored, a blank or non-UTF-8 value, or a store that
// cannot be reached. Never throws.
std::optional<std::string> api_key(platform_integration::SecretStore& secrets);

// Whether `text` holds a C0 control character or DEL, none of which a header value may carry.
bool has_control_character(std::string_view text);

// The answer of ai_status: {"configured","model"}.
struct AiStatus {
  bool configured = false;
  std::string model;
};
std::string to_json(const AiStatus& status);

}  // namespace vorlix::ai
