#include "paste/platform_writer.hpp"

#include <string>

#include "paste/desktop.hpp"
#include "paste/pasteboard_write.hpp"
#include "base/error.hpp"
#include "image_tools/decode.hpp"
#include "image_tools/error.hpp"

namespace vorlix::capture {

namespace pi = platform_integration;
using clipboard_core::ClipKind;
using commands::CommandError;

PlatformWriter::PlatformWriter(AppState& state, shell::Shell& shell, pi::Platform platform)
    : state_(state), shell_(shell), platform_(platform) {}

void PlatformWriter::write_item(const clipboard_core::ClipItem& item, bool plain) {
  const OwnWrite own(state_);
  pi::Clipboard& clipboard = platform_.clipboard;
  std::int64_t count = 0;
  switch (item.kind) {
    case ClipKind::Image: {
      if (!item.image) throw CommandError("image file missing");
      image_tools::Image image;
      try {
        image = image_tools::to_rgba(image_tools::open(item.image->path).image);
      } catch (const image_tools::ImageError& e) {
        throw CommandError(std::string("image file could not be read: ") + e.what());
      }
      count = write_image(clipboard, image.width, image.height, image.pixels);
      break;
    }
    case ClipKind::Files:
      count = write_files(clipboard, item.files);
      break;
    default:
      count = capture::write_text(clipboard, item.text.value_or(std::string()),
                                  plain ? std::nullopt : item.html);
      break;
  }
  state_.own_change_count.store(count);
}

void PlatformWriter::write_text(std::string_view text) {
  const OwnWrite own(state_);
  state_.own_change_count.store(capture::write_text(platform_.clipboard, text));
}

commands::PasteOutcome PlatformWriter::paste_into_previous() {
  if (!platform_.permission.trusted()) {
    return {true, false, true, std::string(kCopiedPressCtrlV)};
  }
  // Requests for windows that do not exist are skipped by the shell.
  shell_.hide_window(shell::kMain);
  shell_.hide_window(shell::kPeek);
  if (!state_.island_pinned.load()) shell_.emit_to(shell::kIsland, "island-collapse");
  if (const std::optional<FrontApp> previous = state_.previous_app()) {
    activate_app(platform_.apps, previous->id);
  }
  platform_.clock.sleep(kActivationPause);
  try {
    press_command_key(platform_.permission, platform_.keys, pi::Key::V);
  } catch (const std::exception& e) {
    return {true, false, false, std::string(e.what())};
  }
  return {true, true, false, std::nullopt};
}

}  // namespace vorlix::capture
