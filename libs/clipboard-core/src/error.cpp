/*
 * Builds each kind of store error through one constructor, pairing the bare detail with the what()
 * text, which adds a prefix for database and serialisation failures.
 */
#include "clipboard_core/error.hpp"

#include <utility>

namespace clipboard_core {

StoreError::StoreError(Kind kind, std::string detail, const std::string& message)
    : std::runtime_error(message), kind_(kind), detail_(std::move(detail)) {}

StoreError StoreError::db(std::string_view detail) {
  std::string d(detail);
  // `d` is copied, not moved: the message argument reads it too, in unspecified order.
  return StoreError(Kind::Db, d, "database error: " + d);
}

// Keeps Kind::Db and its message; only the flag tells it apart.
StoreError StoreError::disk_full(std::string_view detail) {
  StoreError e = db(detail);
  e.disk_full_ = true;
  return e;
}

StoreError StoreError::json(std::string_view detail) {
  std::string d(detail);
  return StoreError(Kind::Json, d, "serialisation error: " + d);
}

StoreError StoreError::not_found() {
  return StoreError(Kind::NotFound, "", "not found");
}

StoreError StoreError::invalid(std::string_view message) {
  std::string m(message);
  return StoreError(Kind::Invalid, m, m);
}

}  // namespace clipboard_core
