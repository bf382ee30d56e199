// Putting content on the clipboard and pasting it, as the commands need it: the one owner of
// the program's clipboard writes and key presses. The paste layer implements it over the
// platform's clipboard and keys; tests give a fake.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard_core/model.hpp"
#include "foundation/json.hpp"

namespace vorlix::base {

// The answer of every paste command.
struct PasteOutcome {
  bool copied = false;            // the content is on the clipboard
  bool pasted = false;            // the paste keystroke was sent
  bool needs_permission = false;  // pasting needs keys the desktop does not let us synthesise
  std::optional<std::string> message;

  bool operator==(const PasteOutcome&) const = default;
};

// {"copied","pasted","needsPermission","message"}
void write_json(foundation::json::Writer& w, const PasteOutcome& outcome);
std::string to_json(const PasteOutcome& outcome);

// The message of every paste that found the content copied but may not press keys.
inline constexpr std::string_view kCopiedPressCtrlV =
    "Copied. This desktop does not let VORLIX press keys – press Ctrl+V to paste.";
// Copied, not pasted, needs permission, with kCopiedPressCtrlV.
PasteOutcome copied_needs_permission();

class ClipboardWriter {
 public:
  virtual ~ClipboardWriter() = default;

  // Puts one history entry on the clipboard: an image as image data, a file list as file URLs,
  // anything else as its text (empty when it has none) with its HTML beside it unless `plain`.
  // The clipboard knows the change as our own, so the capture does not record it. Throws with
  // the message for the user ("image file missing", the clipboard's own error text).
  virtual void write_item(const clipboard_core::ClipItem& item, bool plain) = 0;
  // Puts `text` on the clipboard as plain text, like write_item.
  virtual void write_text(std::string_view text) = 0;
  // Puts the paths that still exist on the clipboard as file URLs, like write_item.
  virtual void write_files(const std::vector<std::string>& paths) = 0;
  // Puts the picture of an image file on the clipboard as image data, like write_item
  // ("image file could not be read: {reason}").
  virtual void write_image_file(const std::string& path) = 0;

  // The following block for a while (call them off the main thread) and never throw: every
  // problem is reported in the outcome. Without the permission to press keys each answers
  // copied_needs_permission() and does nothing else.

  // Hides the windows, brings the previous application back and presses the paste chord there.
  virtual PasteOutcome paste_into_previous() = 0;
  // Waits `pause` and presses the paste chord in whatever application is in front.
  virtual PasteOutcome paste_in_front(std::chrono::milliseconds pause) = 0;
  // With the replacement already on the clipboard: brings the previous application back,
  // selects the text pasted last there and pastes `text` over it.
  virtual PasteOutcome replace_last_paste(std::string_view text) = 0;
};

}  // namespace vorlix::base
