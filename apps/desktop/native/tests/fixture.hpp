// A fresh data folder per test with the history store opened in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/state.hpp"
#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "foundation/paths.hpp"

namespace vorlix::test_support {

// Owns one folder from construction to destruction. Copying is deleted because the first copy to
// go would remove the folder under the other.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorlix-app-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of tmpl.
    // ADD_FAILURE is used because the ASSERT macros return from the function, which a constructor
    // does not allow.
    if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
  }
  ~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return foundation::paths::join(path_, name); }

 private:
  std::string path_;
};

// Creates missing parent folders first and replaces the content of a file that is already there.
inline void write_file(const std::string& path, std::string_view content = "x") {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline bool exists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing.
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// The state over a new store in a fresh data folder, with its images folder created.
inline std::shared_ptr<AppState> make_state(const TempDir& dir, Settings settings = {}) {
  // The database and the images both live in dir, so the TempDir must outlive the returned state.
  std::filesystem::create_directories(dir.file("images"));
  return std::make_shared<AppState>(dir.path(), clipboard_core::Store::open(dir.file("vorlix.db")),
                                    std::move(settings));
}

}  // namespace vorlix::test_support
