// A fresh folder per test, a store opened in it, and a settable clock.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "clipboard_core/test_access.hpp"
#include "foundation/time.hpp"

namespace clipboard_core::testing {

// Owns one uniquely named folder, from its creation in the constructor to its removal with all
// contents in the destructor.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the trailing X characters in place, so it needs this writable string and
    // not a literal.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorlix-store-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
  }
  ~TempDir() {
    // The overload with an error code does not report a failed removal by throwing, which in a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : store_(Store::open(dir_.file("vorlix.db"))) {
    // The function reads clock_ at each call, so a test moves time by changing that field.
    foundation::set_clock_for_testing([this] { return clock_; });
  }
  // The installed function refers to this object and must be replaced before the object is gone.
  ~StoreTest() override { foundation::set_clock_for_testing({}); }

  // Runs SQL on the store's own connection, for setting up rows the API cannot make.
  void sql(const std::string& text) { clipboard_core::test_connection(store_).exec(text); }
  std::int64_t scalar(const std::string& text) {
    sqlite::Statement st = clipboard_core::test_connection(store_).prepare(text);
    EXPECT_TRUE(st.step()) << text;
    return st.column_int(0);
  }

  static Capture text_capture(std::string text, std::optional<std::string> source = std::nullopt) {
    Capture c;
    c.text = std::move(text);
    c.source_app = std::move(source);
    return c;
  }

  // Must stay declared before store_: the store's path comes from it, and reverse destruction
  // closes the store before the folder is removed.
  TempDir dir_;
  Store store_;
  std::int64_t clock_ = 1'700'000'000'000;
};

}  // namespace clipboard_core::testing
