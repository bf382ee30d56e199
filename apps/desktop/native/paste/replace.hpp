// Replacing the text pasted last in another application with another history entry.
//
// The command is paste_replace (commands/replace_commands.hpp). The pasted text is found, in this
// order: by setting the selection to the recorded range, by pressing Shift+Left once per
// user-perceived character (fewer than kMaxShiftLeft of them), or by undoing the paste. Text is
// never deleted unless it is known to be what was pasted: when the element lets us read its text, a
// range is used only if it holds exactly the pasted text (by its digest), and otherwise the paste
// is undone instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "app/state.hpp"
#include "base/clipboard_writer.hpp"
#include "paste/keystrokes.hpp"
#include "platform_integration/accessibility.hpp"
#include "platform_integration/keys.hpp"
#include "platform_integration/platform.hpp"

namespace vorlix::paste {

// Shift+Left is used only for pastes of fewer characters than this.
inline constexpr std::uint64_t kMaxShiftLeft = 601;
// How long the previous application gets to come to the front, in polls (kActivationPoll).
inline constexpr int kActivationPolls = 30;
// Between selecting the old text and pasting over it.
inline constexpr std::chrono::milliseconds kBeforeReplacingPaste{50};

// Selects `range` (code points) in the focused text element; true only when the element reads
// the same range back afterwards.
bool select_text_range(platform_integration::Accessibility& accessibility,
                       platform_integration::TextRange range);

// Presses Shift+Left `count` times without pauses. Throws base::CommandError without the
// permission to press keys, or the keyboard's PlatformError; presses already made stay.
void press_shift_left(platform_integration::Permission& permission,
                      platform_integration::Keys& keys, std::uint64_t count);

// With the new entry already on the clipboard: brings the previous application back, selects
// the text pasted last, pastes over it and records `text` as the last paste. Blocks; never
// throws, every problem is in the outcome; without the permission to press keys it answers
// base::copied_needs_permission().
base::PasteOutcome replace_last_paste(std::string_view text, AppState& state,
                                      platform_integration::Platform platform);

}  // namespace vorlix::paste
