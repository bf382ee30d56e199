/*
 * Turns clipboard items into JSON and maps item kinds to and from their names. The write_json
 * overloads nest: an item writes its kind and image through the other two, into the one Writer
 * that to_json creates and finally empties with take(). Kinds travel as lowercase names, and a
 * name's position in the list is the enum's numeric value, in both directions.
 */
#include "clipboard_core/model.hpp"

#include <algorithm>
#include <array>

#include "foundation/time.hpp"

namespace clipboard_core {

namespace json = foundation::json;

namespace {

// Order matters: entry i names the ClipKind with value i, so "url" at index 2 is kind 2. A new or
// moved kind must change here and in read_clip_kind's list alike.
constexpr std::array<std::string_view, 8> kKindNames = {"text",  "rich",  "url",   "code",
                                                        "color", "table", "image", "files"};

}  // namespace

std::string_view clip_kind_name(ClipKind kind) {
  // Indexes without a range check, so kind must be one of the eight values 0 to 7.
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<ClipKind> parse_clip_kind(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    // The match is exact and case-sensitive: "Text" yields nullopt.
    if (kKindNames[i] == name) return static_cast<ClipKind>(i);
  }
  return std::nullopt;
}

std::int64_t model::now_ms() {
  // A clock set before 1970 reads as the epoch.
  return std::max<std::int64_t>(0, foundation::now_ms());
}

void write_json(json::Writer& w, ClipKind kind) {
  w.string(clip_kind_name(kind));
}

void write_json(json::Writer& w, const ClipImage& image) {
  w.begin_object();
  w.key("path").string(image.path);
  w.key("thumb").string(image.thumb);
  w.key("width").unsigned_integer(image.width);
  w.key("height").unsigned_integer(image.height);
  w.key("bytes").unsigned_integer(image.bytes);
  w.key("hash").string(image.hash);
  w.end_object();
}

void write_json(json::Writer& w, const ClipItem& item) {
  w.begin_object();
  w.key("id").integer(item.id);
  w.key("kind");
  write_json(w, item.kind);
  w.key("createdAt").integer(item.created_at);
  w.key("usedAt").integer(item.used_at);
  w.key("title").string_or_null(item.title);
  w.key("preview").string(item.preview);
  w.key("text").string_or_null(item.text);
  w.key("html").string_or_null(item.html);
  w.key("hasHtml").boolean(item.has_html);
  w.key("files").begin_array();
  for (const std::string& f : item.files) w.string(f);
  w.end_array();
  w.key("image");
  // An item without an image still gets the key, with null as its value.
  if (item.image) {
    write_json(w, *item.image);
  } else {
    w.null();
  }
  w.key("sourceApp").string_or_null(item.source_app);
  w.key("charCount").integer(item.char_count);
  w.key("pinned").boolean(item.pinned);
  w.key("favorite").boolean(item.favorite);
  w.key("collections").begin_array();
  for (std::int64_t id : item.collections) w.integer(id);
  w.end_array();
  w.end_object();
}

std::string to_json(const ClipItem& item) {
  json::Writer w;
  write_json(w, item);
  return w.take();
}

std::string to_json(const std::vector<ClipItem>& items) {
  json::Writer w;
  w.begin_array();
  for (const ClipItem& item : items) write_json(w, item);
  w.end_array();
  return w.take();
}

ClipKind read_clip_kind(const json::Value& v) {
  std::size_t i =
      json::as_variant(v, {"text", "rich", "url", "code", "color", "table", "image", "files"});
  return static_cast<ClipKind>(i);
}

}  // namespace clipboard_core
