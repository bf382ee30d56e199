/*
 * Connects the assistant's commands to the secret store and to one shared client. The status and
 * key handlers work on the store directly, while the two draft handlers pass the request and the
 * current model to the client. Each handler answers with JSON text.
 */
#include "commands/ai_commands.hpp"

#include <memory>
#include <string>

#include "ai/draft.hpp"
#include "ai/key_store.hpp"
#include "foundation/json.hpp"

namespace vorlix::commands {

namespace {

namespace json = foundation::json;

// The key argument, read without ever quoting the value in an error (the argument decoder's
// own messages describe a wrong value by its contents).
std::string key_argument(Call& call) {
  // Args::record turns the fixed text thrown here into the usual "invalid args" message, so a key
  // sent as the number 5 is refused without the 5 appearing.
  return call.args().record("key", [](const json::Value& v) {
    if (v.type != json::Type::String) {
      throw json::Error("invalid type: expected a string");
    }
    return v.text;
  });
}

std::string status(Call& call, platform_integration::SecretStore& secrets) {
  ai::AiStatus s;
  // Only the presence of a key goes into the answer, not the key.
  s.configured = ai::api_key(secrets).has_value();
  s.model = call.state().settings().ai_model;
  return ai::to_json(s);
}

std::string set_key(Call& call, platform_integration::SecretStore& secrets) {
  ai::set_api_key(secrets, key_argument(call));
  return "null";
}

std::string draft_command(Call& call, const ai::Client& client) {
  // Read first, so a bad request throws before the client is used.
  const std::string request = call.args().text("request");
  const std::string model = call.state().settings().ai_model;
  return ai::to_json(ai::generate_command(client, model, request));
}

std::string draft_workflow(Call& call, const ai::Client& client) {
  const std::string request = call.args().text("request");
  const std::string model = call.state().settings().ai_model;
  return workflow_engine::flow::to_json(ai::generate_workflow(client, model, request));
}

}  // namespace

void register_ai_commands(Dispatcher& d, AiServices services) {
  // This refers to the store itself, not to the by-value `services`, so the handlers may keep it
  // after this function returns.
  platform_integration::SecretStore& secrets = services.secrets;
  // Both draft handlers share ownership of the client, which lives as long as either of them does.
  auto client = std::make_shared<const ai::Client>(secrets, std::move(services.client));
  d.add("ai_status", [&secrets](Call& call) { return status(call, secrets); });
  d.add("ai_set_key", [&secrets](Call& call) { return set_key(call, secrets); });
  d.add("ai_command", [client](Call& call) { return draft_command(call, *client); });
  d.add("ai_workflow", [client](Call& call) { return draft_workflow(call, *client); });
}

}  // namespace vorlix::commands
