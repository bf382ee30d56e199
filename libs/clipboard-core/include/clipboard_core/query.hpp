// The history query of the page: search text, filters and paging, as Store::list takes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "clipboard_core/model.hpp"
#include "foundation/json.hpp"

namespace clipboard_core {

struct ListQuery {
  // Page size when `limit` is 0, and the largest page.
  static constexpr std::uint32_t kDefaultLimit = 200;
  static constexpr std::uint32_t kMaxLimit = 2000;

  std::string query;                       // words split at white space; every word must occur
  std::optional<ClipKind> kind;            // only entries of this kind
  bool favorites_only = false;             // only favourites
  std::optional<std::int64_t> collection;  // only this collection's entries, in its order
  std::uint32_t limit = 0;                 // 0 means kDefaultLimit; capped at kMaxLimit
  std::uint32_t offset = 0;                // entries to skip

  std::uint32_t effective_limit() const {
    if (limit == 0) return kDefaultLimit;
    return limit > kMaxLimit ? kMaxLimit : limit;
  }
};

// Reads {"query","kind","favoritesOnly","collection","limit","offset"}: every member optional,
// unknown members ignored, "kind" and "collection" may be null. A kind outside the eight names,
// a negative or fractional limit or offset, or a collection that is not an integer throws
// foundation::json::Error with the reader's message.
ListQuery read_list_query(const foundation::json::Value& v);

}  // namespace clipboard_core
