// Putting content on the clipboard and pasting it into the application the user came from, as
// the commands need it. The capture code implements it over the platform's clipboard and keys;
// tests give a fake.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "clipboard_core/model.hpp"
#include "foundation/json.hpp"

namespace vorlix::commands {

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

class ClipboardWriter {
 public:
  virtual ~ClipboardWriter() = default;

  // Puts one history entry on the clipboard: an image as image data, a file list as file URLs,
  // anything else as its text (empty when it has none) with its HTML beside it unless `plain`.
  // Remembers the change count of the write so the capture does not record it. Throws with the
  // message for the user ("image file missing", the clipboard's own error text).
  virtual void write_item(const clipboard_core::ClipItem& item, bool plain) = 0;
  // Puts `text` on the clipboard as plain text, like write_item.
  virtual void write_text(std::string_view text) = 0;
  // Hides the windows, brings the previous application back and presses the paste chord there.
  // Blocks for a while (call it off the main thread); never throws: every problem is reported
  // in the outcome.
  virtual PasteOutcome paste_into_previous() = 0;
};

}  // namespace vorlix::commands
