// The store's connection for tests and benchmarks: to look at rows the API does not show, to
// seed or damage a database the way no caller of the program may, or to batch many saves in one
// transaction. Only targets that link clipboard_core_test_access can include it; the program's
// code goes through the store's own operations.
#pragma once

#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"

namespace clipboard_core {

struct StoreTestAccess {
  static sqlite::Connection& connection(const Store& store) { return *store.db_; }
};

// The store's connection (see above).
inline sqlite::Connection& test_connection(const Store& store) {
  return StoreTestAccess::connection(store);
}

}  // namespace clipboard_core
