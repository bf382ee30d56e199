// Every command body of the program, registered with the dispatcher in one place. The desktop
// start-up and the browser-test harness both call this, so the pages reach the same bodies in
// both; what differs between them (the desktop backend or the fake one, the real shell hooks or
// recorded ones, the assistant's endpoint) comes in as CommandServices.
#pragma once

#include "ai/client.hpp"
#include "base/clipboard_writer.hpp"
#include "commands/app_hooks.hpp"
#include "commands/dispatcher.hpp"
#include "platform_integration/platform.hpp"

namespace vorlix {

// Everything must outlive the dispatcher.
struct CommandServices {
  platform_integration::Platform platform;
  // Writes the clipboard and pastes into the previous application (paste::PlatformWriter over
  // `platform` in the program and the harness).
  base::ClipboardWriter& writer;
  commands::AppHooks& hooks;
  // The assistant's endpoint: the real service unless a test points it at a local server.
  ai::ClientOptions ai = {};
};

// Registers the body of every command above with `d`; call once, before the first dispatch.
void register_commands(commands::Dispatcher& d, const CommandServices& services);

}  // namespace vorlix
