// The records of the history: an entry's kind, its stored image, the entry itself and a capture
// handed to the store, with the JSON form in which entries travel to the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"

namespace clipboard_core {

// The kind of an entry. The lower-case name is its only external form: the `kind` column, the
// JSON member and the kind filter of a query all use it.
enum class ClipKind { Text, Rich, Url, Code, Color, Table, Image, Files };

// "text", "rich", "url", "code", "color", "table", "image", "files".
std::string_view clip_kind_name(ClipKind kind);
// Exact, case-sensitive match of one of the eight names; anything else gives nothing.
std::optional<ClipKind> parse_clip_kind(std::string_view name);

// The stored image of an entry. The capture side writes the files and fills this in; the store
// only records the values.
struct ClipImage {
  std::string path;          // full image (PNG) in the images folder
  std::string thumb;         // thumbnail (WebP); empty when the row holds none
  std::uint32_t width = 0;   // pixels
  std::uint32_t height = 0;  // pixels
  std::uint64_t bytes = 0;   // size of the image file
  std::string hash;          // 32 lower-case hex digits; equal images carry equal hashes

  bool operator==(const ClipImage&) const = default;
};

// One history entry. Only the store builds these, from a database row.
struct ClipItem {
  std::int64_t id = 0;
  ClipKind kind = ClipKind::Text;
  std::int64_t created_at = 0;  // ms since the epoch, first save
  std::int64_t used_at = 0;     // ms since the epoch, last capture, copy or paste
  std::optional<std::string> title;
  std::string preview;              // one line, at most 240 characters plus "…"
  std::optional<std::string> text;  // always absent in list results
  std::optional<std::string> html;  // always absent in list results
  bool has_html = false;            // also set in list results
  std::vector<std::string> files;   // file-list entries, in capture order
  std::optional<ClipImage> image;
  std::optional<std::string> source_app;
  std::int64_t char_count = 0;  // code points of the text
  bool pinned = false;
  bool favorite = false;
  std::vector<std::int64_t> collections;  // ids of the collections holding the entry
};

// What a caller hands to Store::save_capture. Every field may be empty.
struct Capture {
  std::optional<std::string> text;
  std::optional<std::string> html;
  std::vector<std::string> files;  // in the order the source gave them
  std::optional<ClipImage> image;
  std::optional<std::string> source_app;
};

namespace model {

// Milliseconds since the Unix epoch, 0 before 1970. Every time stamp of the history is read here.
std::int64_t now_ms();

}  // namespace model

// ---- JSON ---------------------------------------------------------------------------------
// Compact objects with every member present (absent values as null), camelCase keys in field
// order. Text that is not valid UTF-8 is written with U+FFFD, so writing never fails.

// The kind as a bare string, such as "url".
void write_json(foundation::json::Writer& w, ClipKind kind);
// {"path","thumb","width","height","bytes","hash"}
void write_json(foundation::json::Writer& w, const ClipImage& image);
// {"id","kind","createdAt","usedAt","title","preview","text","html","hasHtml","files","image",
//  "sourceApp","charCount","pinned","favorite","collections"}
void write_json(foundation::json::Writer& w, const ClipItem& item);

// One entry as a response body.
std::string to_json(const ClipItem& item);
// A list answer: an array of entries in list order ("[]" when empty).
std::string to_json(const std::vector<ClipItem>& items);

// A kind sent by the page. Any other string fails with foundation::json::Error
// "unknown variant `x`, expected one of `text`, `rich`, …"; a non-string with "invalid type".
ClipKind read_clip_kind(const foundation::json::Value& v);

}  // namespace clipboard_core
