// The summary of a collection that the page shows: a named, hand-ordered group of entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clipboard_core/model.hpp"
#include "foundation/json.hpp"

namespace clipboard_core {

struct Collection {
  static constexpr std::size_t kMaxThumbs = 4;

  std::int64_t id = 0;
  std::string name;
  std::string icon;             // free text; the page uses "folder"
  std::string color;            // free text; the page uses its colour names
  std::int64_t created_at = 0;  // ms since the Unix epoch
  std::int64_t item_count = 0;
  std::vector<std::string> thumbs;  // thumbnails of the first entries that have one, in order
  std::vector<ClipKind> kinds;      // distinct kinds of the entries, in no set order
};

// {"id","name","icon","color","createdAt","itemCount","thumbs","kinds"}, all present.
void write_json(foundation::json::Writer& w, const Collection& c);
// A list answer: an array of collections in list order ("[]" when empty).
std::string to_json(const std::vector<Collection>& collections);

}  // namespace clipboard_core
