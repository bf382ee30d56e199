// Deciding the kind of a capture and the one-line preview of an entry. Pure functions over the
// capture's fields; every one of them is linear in the length of the text, because they run
// for every capture and texts can be megabytes long.
//
// "White space" is the 25 code points with the Unicode White_Space property; lower-casing
// touches only ASCII A-Z. Lines are split at "\n", a "\r" before it dropped, and a final "\n"
// does not start an extra empty line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard_core/model.hpp"

namespace clipboard_core::classify {

// Characters of an entry's preview, and of the names part of a file-list preview.
inline constexpr std::size_t kPreviewChars = 240;
inline constexpr std::size_t kFileNamesChars = 200;

// First rule that applies: an image gives "files" when there are files, else "image"; files
// give "files"; the trimmed text is tested as url, color, table, code; a capture that is still
// "text" and has non-blank HTML is "rich".
ClipKind classify(const Capture& capture);

// Each takes the already trimmed text.
//
// A scheme prefix (https://, http://, ftp://, file://, any ASCII case) or "www." followed by at
// least 2 bytes that do not start with "/", "?" or "#"; or "mailto:" with an "@" somewhere.
// Never when the text holds white space.
bool is_url(std::string_view t);
// "#" with 3, 4, 6 or 8 hex digits, or rgb( rgba( hsl( hsla( oklch( oklab( followed by at most
// 59 bytes of digits and " ,.%/)-deg" ending in ")".
bool is_color(std::string_view t);
// At least two non-blank lines, all with the same non-zero number of tabs.
bool is_table(std::string_view t);
// One point per code marker present ("{\n", "};", ");", "=>", "fn ", …), plus up to 3 for lines
// ending in "{", ";" or "}", plus 1 for indentation; code from 3 points.
bool is_code(std::string_view t);

// `s` on one line: leading white space dropped, every white-space run one space, trailing
// white space dropped; cut after `max` characters with "…" appended when more would follow.
std::string preview_of(std::string_view s, std::size_t max);

// The preview stored with a new entry: "Image {w}×{h}" for images, the file name for one file,
// "{n} files: {names}" for several, else preview_of(text, 240).
std::string capture_preview(const Capture& capture, ClipKind kind);

// The name shown for each path: its last component (trailing slashes ignored) when that is an
// ordinary name in valid UTF-8, else the whole path unchanged ("/", "a/..").
std::vector<std::string> file_names(const std::vector<std::string>& paths);

}  // namespace clipboard_core::classify
