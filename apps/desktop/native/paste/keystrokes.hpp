// Pasting into another application: bringing it back to the front, pressing Control+<key> there
// (Control stands for the Command key of other systems), and whether the desktop lets the
// program press keys at all.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "base/clipboard_writer.hpp"
#include "platform_integration/accessibility.hpp"
#include "platform_integration/clock.hpp"
#include "platform_integration/front_app.hpp"
#include "platform_integration/keys.hpp"

namespace vorlix::paste {

// Whether keys can be pressed for the user; sent as "granted" and "needsAccessibility".
enum class PastePermission { Granted, NeedsAccessibility };

std::string_view permission_name(PastePermission permission);
// Granted when the desktop lets the program press keys, else NeedsAccessibility. Never asks the
// user anything.
PastePermission paste_permission(platform_integration::Permission& permission);

inline constexpr std::string_view kCannotPressKeys =
    "VORLIX cannot paste for you: this desktop does not let programs press keys (XTest and "
    "XInput2 are needed). The content is on the clipboard – press Ctrl+V.";
inline constexpr std::string_view kKeyEventFailed = "could not create the keyboard event";

// Asks the desktop to bring the application to the front; an empty identifier, an application
// that no longer runs or a refusal is nothing, answered false.
bool activate_app(platform_integration::Apps& apps, std::string_view id);

// How often a paste looks whether the application it brought back is in front yet, and the
// least pause between its coming and the keys pressed there.
inline constexpr std::chrono::milliseconds kActivationPoll{20};
inline constexpr std::chrono::milliseconds kAfterActivation{60};

// Brings the application `id` back (activate_app) and waits until front() reports it, looking
// every kActivationPoll for at most `limit`. Answers how long that took; nothing when the
// application was not brought back or did not come within the limit. A window manager may
// take far longer than usual on a busy machine: keys pressed before the switch would reach the
// window that had the focus.
std::optional<std::chrono::milliseconds> bring_to_front(platform_integration::Apps& apps,
                                                        platform_integration::Clock& clock,
                                                        std::string_view id,
                                                        std::chrono::milliseconds limit);

// Presses and releases Control+`key` with no other modifier. Without the permission nothing is
// pressed. Throws base::CommandError: kCannotPressKeys, kKeyEventFailed.
void press_control_key(platform_integration::Permission& permission,
                       platform_integration::Keys& keys, platform_integration::Key key);

// The end of every paste: without the permission copied_needs_permission(); else waits `pause`
// and presses Control+V, answering pasted, or not pasted with the key's error as the message.
base::PasteOutcome press_paste(platform_integration::Permission& permission,
                               platform_integration::Keys& keys, platform_integration::Clock& clock,
                               std::chrono::milliseconds pause);

}  // namespace vorlix::paste
