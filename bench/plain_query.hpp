// The reference every faster search plan is measured against and must agree with: the
// substring query as first written, over a copy of a history without the list-order and
// trigram indexes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clipboard_core/model.hpp"
#include "clipboard_core/query.hpp"
#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"

namespace vorlix_bench {

// Copies the store's database to `path` and drops the search additions from the copy.
std::unique_ptr<clipboard_core::sqlite::Connection> plain_copy(clipboard_core::Store& store,
                                                               const std::string& path);

// The substring query exactly as first written, its fuzzy fallback and the collection ids.
// Words are split at spaces only and bound without escapes: the queries given must hold no
// "%", "_" or "\\".
std::vector<clipboard_core::ClipItem> plain_list(clipboard_core::sqlite::Connection& db,
                                                 const clipboard_core::ListQuery& q);

}  // namespace vorlix_bench
