// Snippets: reusable texts whose body may hold `{{name}}` placeholders, with their JSON forms,
// the stored text of their tags, and the renderer that fills the placeholders.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"

namespace clipboard_core {

struct Snippet {
  std::int64_t id = 0;  // 0 until saved
  std::string title;
  std::string body;               // text with placeholders
  std::string category;           // empty: none
  std::vector<std::string> tags;  // in the order entered
  bool favorite = false;
  std::int64_t created_at = 0;  // ms since the Unix epoch
  std::int64_t updated_at = 0;
};

// ---- JSON ---------------------------------------------------------------------------------

// {"id","title","body","category","tags","favorite","createdAt","updatedAt"}, all present.
void write_json(foundation::json::Writer& w, const Snippet& s);
std::string to_json(const Snippet& s);
// A list answer: an array of snippets in list order ("[]" when empty).
std::string to_json(const std::vector<Snippet>& snippets);

// Reads a snippet given as an object (every member optional with the defaults of `Snippet`,
// unknown members ignored, a member given twice refused) or as an array of up to eight values in
// member order. Integers must be written without fraction or exponent and fit 64 bits; `tags`
// must be an array of strings. Throws foundation::json::Error with the reader's message.
Snippet read_snippet(const foundation::json::Value& v);

namespace snippet {

// The stored form of the tags: a compact JSON array of strings ("[]" when empty).
std::string tags_to_text(const std::vector<std::string>& tags);
// Inverse of tags_to_text. A text that is not a JSON array of strings gives no tags, so a damaged
// row still lists.
std::vector<std::string> tags_from_text(std::string_view text);

// Fills the placeholders of `body` in one pass. A placeholder runs from "{{" to the next "}}";
// its name is the text between, trimmed of white space, looked up exactly. Without a value the
// placeholder is kept as written; an unterminated "{{" and everything after it are kept. Values
// are inserted as they are and never scanned again. Never fails.
std::string render(std::string_view body, const std::map<std::string, std::string>& values);

}  // namespace snippet
}  // namespace clipboard_core
