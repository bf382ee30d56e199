// The three clipboard writers (text with optional HTML, a file list, an RGBA image) for the paste
// and image commands.
//
// A writer builds the whole offer first and publishes it in one step, so a refused write leaves
// the clipboard as it was. Each answers the change count its own publish produced; the clipboard
// itself remembers it as ours (Clipboard::own_change), so the capture skips exactly that change
// and still sees a copy another program makes right after it. No writer adds a marker type.
//
// Errors are base::CommandError with the user's message:
//   "The selected clipboard is not supported with the current system configuration."
//   "Unknown error while interacting with the clipboard: {the desktop's reason}"
//   "none of these files exist any more"
//   "The image or the text that was about the be transferred to/from the clipboard could not be
//    converted to the appropriate format."
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/clipboard_read.hpp"
#include "platform_integration/clipboard.hpp"

namespace vorlix::paste {

inline constexpr std::string_view kNotConvertible =
    "The image or the text that was about the be transferred to/from the clipboard could not be "
    "converted to the appropriate format.";
inline constexpr std::string_view kRefusedPrefix =
    "Unknown error while interacting with the clipboard: ";
inline constexpr std::string_view kNoFilesLeft = "none of these files exist any more";

// The HTML as a whole document declaring UTF-8, which is how it is put on the clipboard.
std::string html_document(std::string_view html);

// Plain text, with the HTML (as html_document) beside it when given.
std::int64_t write_text(platform_integration::Clipboard& clipboard, std::string_view text,
                        const std::optional<std::string>& html = std::nullopt);
// The paths that exist (links followed), as file URLs of their canonical form.
std::int64_t write_files(platform_integration::Clipboard& clipboard,
                         const std::vector<std::string>& paths);
// The pixels as a PNG.
std::int64_t write_image(platform_integration::Clipboard& clipboard, std::uint32_t width,
                         std::uint32_t height, std::span<const std::uint8_t> rgba);
// A PNG file's bytes as they are.
std::int64_t write_png(platform_integration::Clipboard& clipboard, std::string png);

}  // namespace vorlix::paste
