// The error of every history-store operation.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace clipboard_core {

// what() is the text the user sees:
//   Db        "database error: {SQLite's own text}"
//   Json      "serialisation error: {JSON error text}"
//   NotFound  "not found"
//   Invalid   the message unchanged, such as "empty text"
class StoreError : public std::runtime_error {
 public:
  enum class Kind { Db, Json, NotFound, Invalid };

  static StoreError db(std::string_view detail);
  // A Db error caused by a full file system: nothing was written, and what is stored is intact.
  static StoreError disk_full(std::string_view detail);
  static StoreError json(std::string_view detail);
  static StoreError not_found();
  static StoreError invalid(std::string_view message);

  Kind kind() const { return kind_; }
  // The payload without its prefix: the database or JSON text, or the invalid-input message.
  const std::string& detail() const { return detail_; }
  bool is_disk_full() const { return disk_full_; }

 private:
  StoreError(Kind kind, std::string detail, const std::string& message);
  Kind kind_;
  std::string detail_;
  bool disk_full_ = false;
};

}  // namespace clipboard_core
