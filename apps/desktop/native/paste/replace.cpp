/*
 * Replaces the last paste in the other application by selecting it, or undoing it, and then
 * pressing Control+V. The selection goes through accessibility when the caret is known, otherwise
 * through Shift+Left, and a digest check guards both against selecting other text. The new text is
 * only measured here, not written, so it must be on the clipboard before the call. Success stores
 * a new record, which lets the replacement be replaced in turn.
 */
#include "paste/replace.hpp"

#include <exception>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "foundation/sha256.hpp"
#include "foundation/utf8.hpp"
#include "paste/key_handler.hpp"
#include "paste/keystrokes.hpp"

namespace vorlix::paste {

namespace pi = platform_integration;

namespace {

void bring_back_previous_app(AppState& state, pi::Platform& platform) {
  const std::optional<AppRecord> previous = state.previous_app();
  if (!previous) return;
  // The result is not used: the pause and the key presses follow even when the application did not
  // report itself in front within the limit.
  bring_to_front(platform.apps, platform.clock, previous->id, kActivationPolls * kActivationPoll);
  platform.clock.sleep(kAfterActivation);
}

// Whether `range` of the focused text may hold the pasted text: false only when the text can be
// read and that range holds something else.
bool may_hold_paste(pi::Accessibility& accessibility, pi::TextRange range, const LastPaste& paste) {
  // A start below zero means the caret stands closer to the beginning than the paste is long:
  // caret 3 with 5 code points gives start -2.
  if (range.start < 0 || range.length < 0) return false;
  const std::optional<std::string> text = accessibility.text();
  if (!text) return true;
  const std::string_view all = *text;
  const std::size_t total = foundation::utf8::count(all);
  if (static_cast<std::uint64_t>(range.end()) > total) return false;
  // The range counts code points but the digest covers UTF-8 bytes, so both ends are converted. In
  // "né!" the range with start 1 and length 1 becomes bytes 1 to 3, the two bytes of "é".
  const std::size_t from =
      foundation::utf8::byte_offset(all, static_cast<std::size_t>(range.start));
  const std::size_t to = foundation::utf8::byte_offset(all, static_cast<std::size_t>(range.end()));
  return foundation::sha256_hex(all.substr(from, to - from)) == paste.sha256;
}

// Selects the pasted text by one of the two methods; false leaves the undo.
bool select_paste(const LastPaste& paste, pi::Platform& platform) {
  const auto chars = static_cast<std::int64_t>(paste.chars);
  if (paste.caret) {
    // The recorded caret is the end of the paste, so its start lies chars before it: caret 12 with
    // 5 code points gives start 7, length 5.
    const pi::TextRange range{*paste.caret - chars, chars};
    if (may_hold_paste(platform.accessibility, range, paste) &&
        select_text_range(platform.accessibility, range)) {
      return true;
    }
  }
  // The limit is tested on code points, which are never fewer than the graphemes pressed below, so
  // it also bounds the number of key presses.
  if (paste.chars >= kMaxShiftLeft) return false;
  // Shift+Left extends from wherever the caret is now.
  if (const std::optional<pi::TextRange> now = platform.accessibility.selection()) {
    // The user may have moved the caret since the paste, so the text before its present position
    // is compared. An element that reports no selection skips this check.
    if (!may_hold_paste(platform.accessibility, {now->end() - chars, chars}, paste)) return false;
  }
  try {
    press_shift_left(platform.permission, platform.keys, paste.graphemes);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace

bool select_text_range(pi::Accessibility& accessibility, pi::TextRange range) {
  if (!focused_text_element(accessibility)) return false;
  if (!accessibility.select(range)) return false;
  // The selection is read back because an element may accept the request without applying it.
  // Pressing Control+V then would insert beside the old text instead of replacing it.
  return accessibility.selection() == range;
}

void press_shift_left(pi::Permission& permission, pi::Keys& keys, std::uint64_t count) {
  if (!permission.trusted()) throw base::CommandError(std::string(kCannotPressKeys));
  for (std::uint64_t i = 0; i < count; ++i) keys.press({pi::Key::Left, {.shift = true}});
}

base::PasteOutcome replace_last_paste(std::string_view text, AppState& state,
                                      pi::Platform platform) {
  if (!platform.permission.trusted()) return base::copied_needs_permission();
  bring_back_previous_app(state, platform);
  const std::optional<LastPaste> last = last_paste();
  try {
    // Undo is the fallback when there is no record, the record is empty or the paste could not be
    // selected. Control+V then inserts at the caret the undo leaves.
    if (!last || last->length == 0 || !select_paste(*last, platform)) {
      press_control_key(platform.permission, platform.keys, pi::Key::Z);
    }
    platform.clock.sleep(kBeforeReplacingPaste);
    press_control_key(platform.permission, platform.keys, pi::Key::V);
  } catch (const std::exception& e) {
    return {true, false, false, std::string(e.what())};
  }
  // Reached only after both steps succeeded; a failure keeps the old record. Without an earlier
  // record none is made.
  if (last) {
    std::optional<std::int64_t> caret;
    if (last->caret) {
      // The start of the paste stays put and only its length changes: caret 12, 5 old code points
      // and 8 new ones give 12 - 5 + 8 = 15.
      caret = *last->caret - static_cast<std::int64_t>(last->chars) +
              static_cast<std::int64_t>(foundation::utf8::count(text));
    }
    set_last_paste(measure_paste(text, caret));
  }
  return {true, true, false, std::nullopt};
}

}  // namespace vorlix::paste
