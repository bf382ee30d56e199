#include "ai/key_store.hpp"

#include <algorithm>

#include "ai/error.hpp"
#include "foundation/json.hpp"
#include "foundation/utf8.hpp"
#include "platform_integration/error.hpp"

namespace vorlix::ai {

namespace pi = platform_integration;

void set_api_key(pi::SecretStore& secrets, std::string_view key) {
  const std::string_view trimmed = foundation::utf8::trim(key);
  if (trimmed.empty()) {
    clear_api_key(secrets);
    return;
  }
  if (!trimmed.starts_with(kKeyPrefix)) {
    throw AiError("This doesn\u2019t look like an Anthropic API key (it should start with \u201c" +
                  std::string(kKeyPrefix) + "\u201d).");
  }
  // A line break inside the key would end the header it is sent in.
  if (has_control_character(trimmed)) {
    throw AiError("The API key must not contain line breaks or other control characters.");
  }
  try {
    secrets.set(kKeyService, kKeyAccount, trimmed);
  } catch (const pi::PlatformError& e) {
    if (e.kind() == pi::PlatformError::Kind::Unavailable) {
      throw AiError(std::string("keychain unavailable: ") + e.what());
    }
    throw AiError(std::string("could not save the key in the keychain: ") + e.what());
  }
}

void clear_api_key(pi::SecretStore& secrets) {
  try {
    secrets.remove(kKeyService, kKeyAccount);
  } catch (const pi::PlatformError& e) {
    if (e.kind() == pi::PlatformError::Kind::Unavailable) {
      throw AiError(std::string("keychain unavailable: ") + e.what());
    }
    throw AiError(std::string("could not remove the key: ") + e.what());
  }
}

std::optional<std::string> api_key(pi::SecretStore& secrets) {
  std::optional<std::string> stored;
  try {
    stored = secrets.get(kKeyService, kKeyAccount);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!stored || !foundation::utf8::valid(*stored)) return std::nullopt;
  const std::string_view trimmed = foundation::utf8::trim(*stored);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

std::string to_json(const AiStatus& status) {
  foundation::json::Writer w;
  w.begin_object();
  w.key("configured").boolean(status.configured);
  w.key("model").string(status.model);
  w.end_object();
  return w.take();
}

}  // namespace vorlix::ai
