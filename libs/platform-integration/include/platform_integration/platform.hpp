// The whole desktop as the application receives it: one implementation of each interface.
//
// Whoever builds a Platform keeps the implementations alive for as long as it is used. Every
// backend (the in-memory fake, the X11 desktop) hands out one of these.
#pragma once

#include "platform_integration/accessibility.hpp"
#include "platform_integration/clipboard.hpp"
#include "platform_integration/clock.hpp"
#include "platform_integration/error.hpp"
#include "platform_integration/front_app.hpp"
#include "platform_integration/key_tap.hpp"
#include "platform_integration/keys.hpp"
#include "platform_integration/launcher.hpp"
#include "platform_integration/secrets.hpp"
#include "platform_integration/spawner.hpp"

namespace platform_integration {

struct Platform {
  Clipboard& clipboard;
  Apps& apps;
  Keys& keys;
  KeyTap& key_tap;
  Accessibility& accessibility;
  Permission& permission;
  SecretStore& secrets;
  Launcher& launcher;
  Clock& clock;
  Spawner& spawner;
};

}  // namespace platform_integration
