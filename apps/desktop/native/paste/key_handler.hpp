// What the program does with the user's key presses, and the record of the last paste.
//
// The key tap reports every key-down. The handler's table, first match wins:
//   our own synthesised key                     pass, nothing else
//   not the paste chord (Control+V alone), or   pass; when the paste list is showing and the key
//   a held-down repeat of it                    is not a repeat, the list is hidden
//   no state yet, no front application, the     pass
//   front one is the program or excluded
//   afterPaste "open"                           swallow; the palette opens and "picker-opened"
//                                               is sent
//   afterPaste "list"                           pass; the front application becomes the previous
//                                               one and, on a thread of its own, the paste is
//                                               recorded and the paste list shown at the caret
//   any other afterPaste                        pass
// A failure inside the handler passes the key on: the user's typing is never lost.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/state.hpp"
#include "platform_integration/accessibility.hpp"
#include "platform_integration/key_tap.hpp"
#include "platform_integration/platform.hpp"
#include "shell/shell.hpp"

namespace vorlix::paste {

// The chord that pastes, in every application.
inline constexpr platform_integration::KeyChord kPasteChord{platform_integration::Key::V,
                                                            {.control = true}};
// How long a paste in another application gets to land before it is measured.
inline constexpr std::chrono::milliseconds kRecordPauseAfterPaste{160};
// How often the tap's start asks again for the permission to watch keys.
inline constexpr std::chrono::milliseconds kPermissionPoll{3000};

// The last paste made in another application. It holds no pasted text (that may be a password),
// only what replacing the paste needs: where it ended, how long it was, and a digest to
// recognise it by.
struct LastPaste {
  std::optional<std::int64_t> caret;  // code points: the selection's end right after the paste
  std::uint64_t length = 0;           // UTF-16 code units of the pasted text
  std::uint64_t chars = 0;            // code points
  std::uint64_t graphemes = 0;        // user-perceived characters: what Shift+Left moves over
  std::string sha256;                 // hex digest of the pasted text's UTF-8 bytes

  bool operator==(const LastPaste&) const = default;
};

// The record of `text` pasted with the caret ending at `caret`.
LastPaste measure_paste(std::string_view text, std::optional<std::int64_t> caret);

// The process-wide record, under its own mutex, held only to copy or store.
std::optional<LastPaste> last_paste();
void set_last_paste(std::optional<LastPaste> paste);

// The caret of the focused text element with the box of the character before it.
struct CaretInfo {
  std::int64_t caret = 0;  // code points: the selection's end
  std::optional<platform_integration::Rect> bounds;
};

// Nothing without the permission or without a focused text element. `bounds` is left out when
// the element reports none, an empty one or one at the origin (what broken elements answer).
std::optional<CaretInfo> caret_info(platform_integration::Permission& permission,
                                    platform_integration::Accessibility& accessibility);

// Whether a text element with a selection has the focus in the application in front.
bool focused_text_element(platform_integration::Accessibility& accessibility);

// The paste list (the peek window placed at the caret), as the shell runs it.
class PasteList {
 public:
  virtual ~PasteList() = default;
  // Whether the list is showing; asked from the key tap's thread.
  virtual bool is_open() const = 0;
  // Asks the main thread to show the list below `caret_bounds`, or near the pointer without.
  virtual void show(std::optional<platform_integration::Rect> caret_bounds) = 0;
  // Asks the main thread to hide it.
  virtual void hide() = 0;
};

class KeyHandler {
 public:
  // `state` may be empty or gone (start-up not finished): the handler then passes every key.
  // The others must outlive the handler.
  KeyHandler(std::weak_ptr<AppState> state, shell::Shell& shell,
             platform_integration::Platform platform, PasteList& paste_list);

  // What opens the palette for the paste chord in "open" mode; start-up hands the palette's
  // open_picker, which also records the application in front and focuses the palette. Without
  // one the window "main" is shown and "picker-opened" sent. Set before the tap starts.
  void set_picker(std::function<void()> open_picker);

  // The table above; true swallows the key.
  bool handle(const platform_integration::KeyEvent& event);

  // After a paste in "list" mode: waits kRecordPauseAfterPaste, records the clipboard's text
  // as the last paste (none when it holds no text) and shows the paste list at the caret.
  void record_key_paste();

 private:
  bool decide(const platform_integration::KeyEvent& event);

  std::weak_ptr<AppState> state_;
  shell::Shell& shell_;
  platform_integration::Platform platform_;
  PasteList& paste_list_;
  std::function<void()> open_picker_;
};

// On a new unnamed thread: waits for the permission (asking at once, then every
// kPermissionPoll), then starts the key tap with the handler, with the paste chord swallowable.
// A failure is written to standard error as "key tap: {reason}" and not retried.
void start_key_tap(std::shared_ptr<KeyHandler> handler, platform_integration::Platform platform);

}  // namespace vorlix::paste
