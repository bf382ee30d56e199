/*
 * Checks the path helpers on their edge cases, with plain strings as input and expected result.
 * One table drives the four splitting functions, so each path fixes its file name, stem, extension
 * and parent together. Home expansion needs a fixture because it depends on HOME, which belongs to
 * the whole process and has to be put back after each test.
 */
#include "foundation/paths.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

namespace foundation::paths {
namespace {

using std::nullopt;

// An absent extension differs from an empty one: b has none, while "a." has an empty one. For
// parent, nullopt means nothing lies above, as for / and the empty path, while "" is the parent of
// a single relative component.
struct PieceCase {
  const char* path;
  const char* file_name;
  const char* stem;
  std::optional<std::string> extension;
  std::optional<std::string> parent;
};

TEST(PathsTest, Pieces) {
  const PieceCase cases[] = {
      {"/a/b.txt", "b.txt", "b", "txt", "/a"},
      {"b.txt", "b.txt", "b", "txt", ""},
      {"dir/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz", "dir"},
      {".profile", ".profile", ".profile", nullopt, ""},
      {"a.", "a.", "a", "", ""},
      {"a/..x", "..x", ".", "x", "a"},
      {"a/b/", "b", "b", nullopt, "a"},
      {"a/b/.", "b", "b", nullopt, "a"},
      {"/a/./", "a", "a", nullopt, "/"},
      {"a/./b", "b", "b", nullopt, "a"},
      {"//a//b.md//", "b.md", "b", "md", "//a"},
      {"/a", "a", "a", nullopt, "/"},
      {"./a", "a", "a", nullopt, "."},
      {"a/..", "", "", nullopt, "a"},
      {"a/../b", "b", "b", nullopt, "a/.."},
      {"..", "", "", nullopt, ""},
      {".", "", "", nullopt, ""},
      {"/", "", "", nullopt, nullopt},
      {"//", "", "", nullopt, nullopt},
      {"", "", "", nullopt, nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(file_name(c.path), c.file_name);
    EXPECT_EQ(stem(c.path), c.stem);
    EXPECT_EQ(extension(c.path), c.extension);
    EXPECT_EQ(parent(c.path), c.parent);
  }
}

TEST(PathsTest, Join) {
  EXPECT_EQ(join("a", "b"), "a/b");
  EXPECT_EQ(join("a/", "b"), "a/b");
  EXPECT_EQ(join("/", "b"), "/b");
  EXPECT_EQ(join("", "b"), "b");
  // An absolute second part replaces the first.
  EXPECT_EQ(join("a", "/b"), "/b");
  EXPECT_EQ(join("a", ""), "a/");
}

TEST(PathsTest, DisplayReplacesInvalidUtf8) {
  EXPECT_EQ(display("/tmp/caf\xc3\xa9.txt"), "/tmp/caf\xc3\xa9.txt");
  EXPECT_EQ(display("a\xff"
                    "b"),
            "a\xef\xbf\xbd"
            "b");
  // A truncated sequence is one maximal subpart; an overlong lead byte is not.
  EXPECT_EQ(display("x\xe2\x82.png"), "x\xef\xbf\xbd.png");
  EXPECT_EQ(display("\xc0\xaf"), "\xef\xbf\xbd\xef\xbf\xbd");
  // The raw name survives for reopening; only the shown text is repaired.
  EXPECT_EQ(file_name("/d/a\xff.txt"), "a\xff.txt");
}

class ExpandHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because the pointer from getenv may stop being valid after setenv. An
    // empty saved_ means HOME was not set, which differs from set but empty.
    if (const char* h = std::getenv("HOME")) saved_ = h;
  }
  void TearDown() override {
    if (saved_) {
      setenv("HOME", saved_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }
  std::optional<std::string> saved_;
};

TEST_F(ExpandHomeTest, WithHome) {
  setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(expand_home("~"), "/home/ann");
  EXPECT_EQ(expand_home("~/Desktop"), "/home/ann/Desktop");
  EXPECT_EQ(expand_home("~/"), "/home/ann/");
  // What follows ~/ is /etc, an absolute path, so it replaces the home directory, the same outcome
  // as join gives for /b.
  EXPECT_EQ(expand_home("~//etc"), "/etc");
  EXPECT_EQ(expand_home("~bob/x"), "~bob/x");
  EXPECT_EQ(expand_home("a/~/b"), "a/~/b");
  EXPECT_EQ(expand_home(" ~/x"), " ~/x");
  EXPECT_EQ(expand_home(""), "");
}

TEST_F(ExpandHomeTest, EmptyOrUnsetHome) {
  setenv("HOME", "", 1);
  EXPECT_EQ(expand_home("~"), "");
  // An empty HOME still counts as set, so the tilde goes; with HOME unset the path stays
  // unchanged.
  EXPECT_EQ(expand_home("~/x"), "x");
  unsetenv("HOME");
  EXPECT_EQ(expand_home("~"), "~");
  EXPECT_EQ(expand_home("~/x"), "~/x");
}

TEST(PathsTest, OsErrorText) {
  // The wording and numbers are those of Linux with glibc.
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
  EXPECT_EQ(os_error_text(ENOSPC), "No space left on device (os error 28)");
  EXPECT_EQ(os_error_text(99999), "Unknown error 99999 (os error 99999)");
  EXPECT_EQ(os_error_text(-1), "Unknown error -1 (os error -1)");
}

}  // namespace
}  // namespace foundation::paths
