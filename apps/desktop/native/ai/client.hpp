// The language-model client: one conversation sent to the Anthropic Messages API, the content
// blocks of its answer handed back.
//
// A request is one POST to the messages endpoint with the headers, in this order,
//   x-api-key: {the stored key}
//   anthropic-version: 2026-10-21
//   content-type: application/json
//   anthropic-beta: server-side-fallback-2026-07-01      only for the fallback models
// and the body {"model","max_tokens":16000,"system","messages"[,"fallbacks":"default"]}.
// It may take 180 seconds in all; every call makes its own connection, and an answer body over
// 4 MiB is refused unread (an answer is a short command or workflow; real ones are a few KiB).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"
#include "platform_integration/secrets.hpp"

namespace vorlix::ai {

inline constexpr std::string_view kEndpoint = "https://api.anthropic.com/v1/messages";
inline constexpr std::string_view kApiVersion = "2026-10-21";
inline constexpr std::string_view kFallbackBeta = "server-side-fallback-2026-07-01";
inline constexpr int kMaxTokens = 16000;
inline constexpr std::size_t kMaxAnswerBytes = 4u << 20;

// Whether `model` (compared byte for byte) gets "fallbacks" and the beta header.
bool uses_fallbacks(std::string_view model);

// The "text" of every block whose "type" is "text" and whose "text" is a string, in order; the
// views point into `blocks`.
std::vector<std::string_view> text_blocks(const std::vector<foundation::json::Value>& blocks);

// Only tests change these: the endpoint must be https, or plain http to 127.0.0.1 or [::1].
struct ClientOptions {
  std::string endpoint{kEndpoint};
  std::chrono::milliseconds time_limit{std::chrono::seconds(180)};
};

class Client {
 public:
  // `secrets` must outlive the client. An endpoint that is neither https nor loopback http is a
  // bug (foundation::fatal).
  explicit Client(platform_integration::SecretStore& secrets, ClientOptions options = {});

  // Sends the conversation (messages {"role","content"} as built by the caller, unchanged) and
  // answers the elements of the answer's "content" (empty when it has none). Blocks for up to
  // the time limit; call it on a worker thread. Throws AiError:
  //   "Add your Anthropic API key in Settings → AI first."
  //   "Could not reach the Claude API: {reason}"        no answer (also a key a header cannot
  //                                                     carry, refused before connecting)
  //   "Unexpected answer from the Claude API: {reason}" not JSON, or larger than 4 MiB
  //   "The answer was too long. Try a shorter description."            200, stop max_tokens
  //   "Claude declined this request. Try describing it differently."   200, stop refusal
  //   "The API key was rejected – check it in Settings → AI."          401
  //   "Rate limit reached – try again in a moment."                    429
  //   "Claude API error {status}: {error.message, else unknown error}" any other status
  std::vector<foundation::json::Value> ask_model(
      std::string_view model, std::string_view system,
      const std::vector<foundation::json::Value>& messages) const;

  platform_integration::SecretStore& secrets() const { return secrets_; }

 private:
  platform_integration::SecretStore& secrets_;
  ClientOptions options_;
};

}  // namespace vorlix::ai
