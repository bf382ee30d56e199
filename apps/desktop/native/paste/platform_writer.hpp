// The clipboard writer of the running program: history entries and texts go to the desktop's
// clipboard, and pasting brings the previous application back and presses Control+V there.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.hpp"
#include "base/clipboard_writer.hpp"
#include "platform_integration/platform.hpp"
#include "shell/shell.hpp"

namespace vorlix::paste {

// The pause before the paste chord, from the request to bring the previous application back.
inline constexpr std::chrono::milliseconds kActivationPause{140};
// How long the previous application gets to come to the front before the chord is pressed
// wherever the focus is.
inline constexpr std::chrono::milliseconds kActivationLimit{2000};

class PlatformWriter final : public base::ClipboardWriter {
 public:
  // All three must outlive the writer.
  PlatformWriter(AppState& state, shell::Shell& shell, platform_integration::Platform platform);

  // An image entry is read from its PNG file ("image file missing" without an image record,
  // "image file could not be read: {reason}"); a file list must still exist; every other kind
  // is its text.
  void write_item(const clipboard_core::ClipItem& item, bool plain) override;
  void write_text(std::string_view text) override;
  void write_files(const std::vector<std::string>& paths) override;
  void write_image_file(const std::string& path) override;

  // Hides the palette and the peek, collapses the island unless it is pinned, brings the
  // previous application back, waits until it is in front (kActivationLimit at most) and
  // kActivationPause in all, at least kAfterActivation after its coming, and presses Control+V.
  base::PasteOutcome paste_into_previous() override;
  base::PasteOutcome paste_in_front(std::chrono::milliseconds pause) override;
  // paste/replace.hpp
  base::PasteOutcome replace_last_paste(std::string_view text) override;

 private:
  AppState& state_;
  shell::Shell& shell_;
  platform_integration::Platform platform_;
};

}  // namespace vorlix::paste
