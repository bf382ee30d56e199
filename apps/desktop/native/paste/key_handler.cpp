/*
 * Decides for each key-down whether to swallow it or pass it on, and records what a paste in
 * another application looked like. start_key_tap waits for the permission and then routes the
 * tap's events through handle to decide. In "list" mode a paste spawns record_key_paste, which
 * measures the clipboard text and the caret, stores the result and shows the list. The stored
 * record is process-wide and sits behind a mutex because that work runs off the tap's thread.
 */
#include "paste/key_handler.hpp"

#include <exception>
#include <iostream>
#include <mutex>
#include <utility>

#include "capture/clipboard_read.hpp"
#include "foundation/sha256.hpp"
#include "foundation/unicode.hpp"
#include "foundation/utf8.hpp"

namespace vorlix::paste {

namespace pi = platform_integration;

namespace {

constexpr std::chrono::milliseconds kTextFetchTimeout{1000};

std::mutex last_paste_mutex;
std::optional<LastPaste> last_paste_value;

std::uint64_t utf16_length(std::string_view text) {
  std::uint64_t n = 0;
  // The loop has no step of its own because next moves i past the code point it returns. Code
  // points above 0xFFFF need a surrogate pair, so "a" followed by an emoji such as U+1F600 counts
  // 1 + 2 = 3.
  for (std::size_t i = 0; i < text.size();) n += foundation::utf8::next(text, i) > 0xFFFF ? 2 : 1;
  return n;
}

}  // namespace

LastPaste measure_paste(std::string_view text, std::optional<std::int64_t> caret) {
  LastPaste p;
  p.caret = caret;
  // The counts differ for the same text and can't stand in for each other: "e" followed by the
  // combining accent U+0301 has length 2, chars 2 and graphemes 1, and takes 3 bytes in UTF-8.
  p.length = utf16_length(text);
  p.chars = foundation::utf8::count(text);
  p.graphemes = foundation::unicode::grapheme_count(text);
  p.sha256 = foundation::sha256_hex(text);
  return p;
}

std::optional<LastPaste> last_paste() {
  std::lock_guard lock(last_paste_mutex);
  return last_paste_value;
}

void set_last_paste(std::optional<LastPaste> paste) {
  std::lock_guard lock(last_paste_mutex);
  last_paste_value = std::move(paste);
}

std::optional<CaretInfo> caret_info(pi::Permission& permission, pi::Accessibility& accessibility) {
  if (!permission.trusted()) return std::nullopt;
  const std::optional<pi::TextRange> selection = accessibility.selection();
  if (!selection) return std::nullopt;
  CaretInfo info;
  info.caret = selection->end();
  // The box asked for is that of the character before the caret: caret 5 asks for start 4, length
  // 1. At caret 0 there is none, so an empty range at the start is asked for.
  const pi::TextRange before =
      info.caret > 0 ? pi::TextRange{info.caret - 1, 1} : pi::TextRange{0, 0};
  if (const std::optional<pi::Rect> box = accessibility.bounds(before)) {
    // Only a box with both coordinates zero is rejected; one touching a single screen edge, such
    // as x 0 and y 300, is kept. A rejected box still leaves the caret in the result.
    if (box->height > 0 && !(box->x == 0 && box->y == 0)) info.bounds = box;
  }
  return info;
}

bool focused_text_element(pi::Accessibility& accessibility) {
  return accessibility.selection().has_value();
}

KeyHandler::KeyHandler(std::weak_ptr<AppState> state, shell::Shell& shell, pi::Platform platform,
                       PasteList& paste_list)
    : state_(std::move(state)), shell_(shell), platform_(platform), paste_list_(paste_list) {}

void KeyHandler::set_picker(std::function<void()> open_picker) {
  open_picker_ = std::move(open_picker);
}

bool KeyHandler::handle(const pi::KeyEvent& event) {
  try {
    return decide(event);
  } catch (...) {
    return false;  // the key goes on to its application
  }
}

bool KeyHandler::decide(const pi::KeyEvent& event) {
  // This test must precede the chord test, since the program pastes by pressing the same
  // Control+V. Handled like a user's key, that press would open the palette again in "open" mode.
  if (event.synthetic) return false;
  if (event.chord != kPasteChord || event.repeat) {
    if (!event.repeat && paste_list_.is_open()) paste_list_.hide();
    return false;
  }
  // Locking once keeps the state alive for the rest of the decision, even if its owner lets go
  // meanwhile.
  const std::shared_ptr<AppState> state = state_.lock();
  if (!state) return false;
  const Settings settings = state->settings();
  const std::optional<pi::FrontApp> front = platform_.apps.front();
  if (!front || is_own_app(*front) || settings.is_excluded(front->app_id)) return false;
  if (settings.after_paste == "open") {
    if (open_picker_) {
      open_picker_();
    } else {
      shell_.show_window(shell::kMain);
      shell_.emit("picker-opened");
    }
    return true;
  }
  if (settings.after_paste == "list") {
    state->set_previous_app(to_app_record(*front));
    // Recording sleeps first, and the key reaches its application only after this function has
    // returned, so the work can't be done here. The task captures this, so the handler has to live
    // until it ends.
    platform_.spawner.spawn("", [this] { record_key_paste(); });
    return false;
  }
  return false;
}

void KeyHandler::record_key_paste() {
  platform_.clock.sleep(kRecordPauseAfterPaste);
  std::optional<std::string> text;
  try {
    pi::Fetched fetched =
        platform_.clipboard.fetch(pi::kPlainText, capture::kMaxTextBytes, kTextFetchTimeout);
    // Empty text is treated like no text, so no record of length zero is stored from here.
    if (fetched.status == pi::Fetched::Status::Ok && !fetched.bytes.empty()) {
      text = std::move(fetched.bytes);
    }
  } catch (const std::exception&) {
    // An unreachable clipboard is a paste we know nothing about.
  }
  // The caret is read after the pause, when it should stand at the end of the pasted text.
  const std::optional<CaretInfo> caret = caret_info(platform_.permission, platform_.accessibility);
  if (text) {
    set_last_paste(measure_paste(*text, caret ? std::optional(caret->caret) : std::nullopt));
  } else {
    // Clearing matters: an older record left in place would describe a different paste to a later
    // replacement.
    set_last_paste(std::nullopt);
  }
  paste_list_.show(caret ? caret->bounds : std::nullopt);
}

void start_key_tap(std::shared_ptr<KeyHandler> handler, pi::Platform platform) {
  platform.spawner.spawn("", [handler = std::move(handler), platform] {
    while (!platform.permission.trusted()) platform.clock.sleep(kPermissionPoll);
    try {
      platform.key_tap.set_swallowable({kPasteChord});
    } catch (const std::exception& e) {
      // Another program holds the chord: the tap still watches, it only cannot swallow.
      std::cerr << "key tap: " << e.what() << "; observing only\n";
    }
    try {
      // The callback holds its own shared pointer, which keeps the handler alive for as long as
      // the tap keeps the callback.
      platform.key_tap.start([handler](const pi::KeyEvent& e) { return handler->handle(e); });
    } catch (const std::exception& e) {
      std::cerr << "key tap: " << e.what() << '\n';
    }
  });
}

}  // namespace vorlix::paste
