// The assistant as the pages reach it:
//   ai_status    {}         -> {"configured","model"}; a store that cannot be reached reads as
//                              not configured
//   ai_set_key   {key}      -> null; a blank key removes the stored one
//   ai_command   {request}  -> the CommandDraft
//   ai_workflow  {request}  -> the drafted workflow, with an empty id
//
// All four run on the worker pool: the secret store may block on D-Bus and a draft waits for
// the service. The model is the settings' aiModel when the call starts.
#pragma once

#include "ai/client.hpp"
#include "commands/dispatcher.hpp"
#include "platform_integration/secrets.hpp"

namespace vorlix::commands {

// `secrets` must outlive the dispatcher. `client` is changed only by tests (a local server).
struct AiServices {
  platform_integration::SecretStore& secrets;
  ai::ClientOptions client = {};
};

void register_ai_commands(Dispatcher& d, AiServices services);

}  // namespace vorlix::commands
