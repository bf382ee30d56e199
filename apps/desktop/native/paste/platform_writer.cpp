/*
 * Carries out clipboard writes and pastes for the running program by combining the clipboard
 * writers, the keystroke steps and the replacement of the last paste. Writing and pasting are
 * separate calls: a paste presses Control+V for whatever the clipboard holds, so the content has
 * to be written first. Write failures are thrown, while paste failures come back in the outcome.
 */
#include "paste/platform_writer.hpp"

#include <algorithm>
#include <string>

#include "base/error.hpp"
#include "image_tools/decode.hpp"
#include "image_tools/error.hpp"
#include "paste/clipboard_write.hpp"
#include "paste/keystrokes.hpp"
#include "paste/replace.hpp"

namespace vorlix::paste {

namespace pi = platform_integration;
using base::CommandError;
using clipboard_core::ClipKind;

PlatformWriter::PlatformWriter(AppState& state, shell::Shell& shell, pi::Platform platform)
    : state_(state), shell_(shell), platform_(platform) {}

void PlatformWriter::write_item(const clipboard_core::ClipItem& item, bool plain) {
  switch (item.kind) {
    case ClipKind::Image:
      if (!item.image) throw CommandError("image file missing");
      write_image_file(item.image->path);
      break;
    case ClipKind::Files:
      write_files(item.files);
      break;
    default:
      // An entry without text writes an empty string. Plain drops the HTML, so the receiving
      // application has only the bare text to take.
      paste::write_text(platform_.clipboard, item.text.value_or(std::string()),
                        plain ? std::nullopt : item.html);
      break;
  }
}

void PlatformWriter::write_text(std::string_view text) {
  paste::write_text(platform_.clipboard, text);
}

void PlatformWriter::write_files(const std::vector<std::string>& paths) {
  paste::write_files(platform_.clipboard, paths);
}

void PlatformWriter::write_image_file(const std::string& path) {
  image_tools::Image image;
  try {
    // Conversion to RGBA is needed because write_image accepts exactly 4 bytes a pixel. The
    // clipboard write stays outside this try block, since its errors already carry their own
    // message.
    image = image_tools::to_rgba(image_tools::open(path).image);
  } catch (const image_tools::ImageError& e) {
    throw CommandError(std::string("image file could not be read: ") + e.what());
  }
  write_image(platform_.clipboard, image.width, image.height, image.pixels);
}

base::PasteOutcome PlatformWriter::paste_into_previous() {
  // Checked before any window is hidden, so a refusal leaves the palette where it was.
  if (!platform_.permission.trusted()) return base::copied_needs_permission();
  // Requests for windows that do not exist are skipped by the shell.
  shell_.hide_window(shell::kMain);
  shell_.hide_window(shell::kPeek);
  if (!state_.island_pinned.load()) shell_.emit_to(shell::kIsland, "island-collapse");
  std::chrono::milliseconds pause = kActivationPause;
  if (const std::optional<AppRecord> previous = state_.previous_app()) {
    if (const auto waited =
            bring_to_front(platform_.apps, platform_.clock, previous->id, kActivationLimit)) {
      // The time already waited counts towards the 140 ms, but at least 60 ms remain after the
      // arrival: 30 ms waited leaves 110, 100 ms leaves 60 rather than 40, and 500 ms also leaves
      // 60. With no previous application, or one that did not arrive, the full 140 ms stays.
      pause = std::max(kAfterActivation, kActivationPause - *waited);
    }
  }
  return paste_in_front(pause);
}

base::PasteOutcome PlatformWriter::paste_in_front(std::chrono::milliseconds pause) {
  return press_paste(platform_.permission, platform_.keys, platform_.clock, pause);
}

base::PasteOutcome PlatformWriter::replace_last_paste(std::string_view text) {
  return paste::replace_last_paste(text, state_, platform_);
}

}  // namespace vorlix::paste
