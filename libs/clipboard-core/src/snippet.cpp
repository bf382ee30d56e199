/*
 * Turns snippets into JSON and back, keeps tag lists as JSON text, and fills the placeholders of a
 * snippet body. A single snippet and a list are written by the same function, so both give objects
 * of one shape, and the reader asks for the same keys. The text functions stand apart from that:
 * they work on plain strings and hold no state between calls.
 */
#include "clipboard_core/snippet.hpp"

#include "foundation/utf8.hpp"

namespace clipboard_core {

namespace json = foundation::json;

void write_json(json::Writer& w, const Snippet& s) {
  w.begin_object();
  w.key("id").integer(s.id);
  w.key("title").string(s.title);
  w.key("body").string(s.body);
  w.key("category").string(s.category);
  w.key("tags").begin_array();
  for (const std::string& tag : s.tags) w.string(tag);
  w.end_array();
  w.key("favorite").boolean(s.favorite);
  w.key("createdAt").integer(s.created_at);
  w.key("updatedAt").integer(s.updated_at);
  w.end_object();
}

std::string to_json(const Snippet& s) {
  json::Writer w;
  write_json(w, s);
  return w.take();
}

std::string to_json(const std::vector<Snippet>& snippets) {
  json::Writer w;
  w.begin_array();
  for (const Snippet& s : snippets) write_json(w, s);
  w.end_array();
  return w.take();
}

// A key that `optional` does not find leaves its member as Snippet initialises it, so partial
// objects are accepted.
Snippet read_snippet(const json::Value& v) {
  const json::Record r(
      v, "struct Snippet",
      {"id", "title", "body", "category", "tags", "favorite", "createdAt", "updatedAt"});
  Snippet s;
  if (const json::Value* f = r.optional("id")) s.id = json::as_i64(*f);
  if (const json::Value* f = r.optional("title")) s.title = json::as_string(*f);
  if (const json::Value* f = r.optional("body")) s.body = json::as_string(*f);
  if (const json::Value* f = r.optional("category")) s.category = json::as_string(*f);
  if (const json::Value* f = r.optional("tags")) s.tags = json::as_strings(*f);
  if (const json::Value* f = r.optional("favorite")) s.favorite = json::as_bool(*f);
  if (const json::Value* f = r.optional("createdAt")) s.created_at = json::as_i64(*f);
  if (const json::Value* f = r.optional("updatedAt")) s.updated_at = json::as_i64(*f);
  return s;
}

namespace snippet {

std::string tags_to_text(const std::vector<std::string>& tags) {
  json::Writer w;
  w.begin_array();
  for (const std::string& tag : tags) w.string(tag);
  w.end_array();
  return w.take();
}

// Text that does not parse, or parses to something other than an array, counts as no tags, so a
// damaged value does not stop the caller.
std::vector<std::string> tags_from_text(std::string_view text) {
  try {
    const json::Value v = json::parse(text);
    if (v.type != json::Type::Array) return {};
    return json::as_strings(v);
  } catch (const json::Error&) {
    return {};
  }
}

// One pass from left to right: an inserted value is not searched again, so a value that itself
// contains "{{x}}" comes out unchanged.
std::string render(std::string_view body, const std::map<std::string, std::string>& values) {
  static constexpr std::string_view kOpen = "{{";
  static constexpr std::string_view kClose = "}}";
  std::string out;
  out.reserve(body.size());
  std::string name;  // reused for the look-ups
  std::string_view rest = body;
  for (;;) {
    const std::size_t open = rest.find(kOpen);
    if (open == std::string_view::npos) break;
    out.append(rest.substr(0, open));
    // The nearest "}}" ends the name: "{{a {{b}}" asks for the name "a {{b".
    const std::size_t close = rest.find(kClose, open + kOpen.size());
    if (close == std::string_view::npos) {
      // An opening without an end is plain text: what precedes it is already in `out`, and the
      // last append adds the remainder, braces included.
      rest = rest.substr(open);
      break;
    }
    // In "Hi {{ name }}!" open is 3 and close is 11, so the 6 characters from 5 are " name ",
    // looked up as "name".
    name.assign(
        foundation::utf8::trim(rest.substr(open + kOpen.size(), close - open - kOpen.size())));
    if (auto it = values.find(name); it != values.end()) {
      out.append(it->second);
    } else {
      // An unknown name stays visible exactly as typed, with its braces and inner spaces.
      out.append(rest.substr(open, close + kClose.size() - open));
    }
    rest = rest.substr(close + kClose.size());
  }
  out.append(rest);
  return out;
}

}  // namespace snippet
}  // namespace clipboard_core
