// The program's only way to read the clipboard's contents: one snapshot for the capture.
// The writers are paste/clipboard_write.hpp.
//
// Reading repairs what comes from outside: text and HTML that are not valid UTF-8 get U+FFFD,
// file paths holding a NUL byte are dropped, and an image's size is taken from its header and
// held against the caller's limit before any pixel is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_integration/clipboard.hpp"

namespace vorlix::capture {

inline constexpr std::string_view kUnsupportedClipboard =
    "The selected clipboard is not supported with the current system configuration.";
// Texts longer than this are not taken from the clipboard.
inline constexpr std::size_t kMaxTextBytes = 2'000'000;

// 8-bit RGBA, not premultiplied, rows top to bottom without gaps: rgba.size() is
// width × height × 4.
struct CapturedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// One reading of the clipboard.
struct ClipboardSnapshot {
  std::vector<std::string> files;   // paths of the offered file URLs, in offered order
  std::optional<std::string> text;  // absent when none is offered or it is empty
  std::optional<std::string> html;  // as offered; absent when only white space
  // Looked for only when there are neither files nor text: a text wins over an image.
  std::optional<CapturedImage> image;
  // Offered but left unread for their size: a text beyond kMaxTextBytes, an image whose pixels
  // exceed the caller's limit. Such a text still counts as the clipboard's text.
  bool text_too_large = false;
  bool image_too_large = false;
  // A value offered did not arrive within the time allowed; it is left out like one not offered.
  bool timed_out = false;
};

// The types on offer now.
std::vector<std::string> offered_types(platform_integration::Clipboard& clipboard);

// True when one of the offered types is a marker that asks clipboard managers not to keep the
// contents (concealed, transient, generated, or a password manager's), compared exactly.
bool is_concealed(const std::vector<std::string>& types);

// Reads the values of `types` (as offered_types answered them). `max_image_bytes` is the largest
// image to decode, in bytes of RGBA pixels; with 0 no image is fetched at all. A value that
// cannot be read (gone, refused, too slow, damaged) is left empty; only an unreachable clipboard
// throws (platform_integration::PlatformError).
ClipboardSnapshot read(platform_integration::Clipboard& clipboard,
                       const std::vector<std::string>& types, std::uint64_t max_image_bytes);

}  // namespace vorlix::capture
