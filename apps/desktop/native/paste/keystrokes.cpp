/*
 * Provides the steps from which a paste is built: ask for the permission, bring an application to
 * the front, and press a Control chord. press_paste joins the permission check, a pause and the
 * chord, and reports failures as an outcome, while press_control_key throws them. Nothing is
 * stored between calls, so the caller must bring the target to the front before pressing keys.
 */
#include "paste/keystrokes.hpp"

#include <exception>
#include <string>

#include "base/error.hpp"
#include "platform_integration/error.hpp"

namespace vorlix::paste {

namespace pi = platform_integration;

std::string_view permission_name(PastePermission permission) {
  switch (permission) {
    case PastePermission::Granted:
      return "granted";
    case PastePermission::NeedsAccessibility:
      break;
  }
  return "needsAccessibility";
}

PastePermission paste_permission(pi::Permission& permission) {
  return permission.trusted() ? PastePermission::Granted : PastePermission::NeedsAccessibility;
}

bool activate_app(pi::Apps& apps, std::string_view id) {
  if (id.empty()) return false;
  return apps.activate(id);
}

std::optional<std::chrono::milliseconds> bring_to_front(pi::Apps& apps, pi::Clock& clock,
                                                        std::string_view id,
                                                        std::chrono::milliseconds limit) {
  if (!activate_app(apps, id)) return std::nullopt;
  const std::chrono::milliseconds start = clock.now();
  while (true) {
    // The front application is looked at before the limit is tested, so even a limit of zero gets
    // one look. An application seen on the last look counts although slightly more than the limit
    // may have passed.
    const std::optional<pi::FrontApp> front = apps.front();
    const std::chrono::milliseconds waited = clock.now() - start;
    if (front && front->app_id == id) return waited;
    if (waited >= limit) return std::nullopt;
    clock.sleep(kActivationPoll);
  }
}

void press_control_key(pi::Permission& permission, pi::Keys& keys, pi::Key key) {
  if (!permission.trusted()) throw base::CommandError(std::string(kCannotPressKeys));
  try {
    keys.press(pi::KeyChord{key, pi::Modifiers{.control = true}});
  } catch (const pi::PlatformError& e) {
    // Denied: the permission went away since the check above.
    throw base::CommandError(std::string(
        e.kind() == pi::PlatformError::Kind::Denied ? kCannotPressKeys : kKeyEventFailed));
  }
}

base::PasteOutcome press_paste(pi::Permission& permission, pi::Keys& keys, pi::Clock& clock,
                               std::chrono::milliseconds pause) {
  // Checked before the pause so that a refusal is answered without waiting. press_control_key
  // checks again, because the permission can go away during the sleep.
  if (!permission.trusted()) return base::copied_needs_permission();
  clock.sleep(pause);
  try {
    press_control_key(permission, keys, pi::Key::V);
  } catch (const std::exception& e) {
    return {true, false, false, std::string(e.what())};
  }
  return {true, true, false, std::nullopt};
}

}  // namespace vorlix::paste
