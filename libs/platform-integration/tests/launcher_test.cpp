// Paths and URLs handed to the default handler.
#include "launcher/gio_launcher.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace platform_integration::launcher {
namespace {

TEST(LauncherTest, PathsBecomeFileUrisAndUrlsStayAsTheyAre) {
  EXPECT_EQ(uri_for("/tmp/a b/ü#1.txt"), "file:///tmp/a%20b/%C3%BC%231.txt");
  EXPECT_EQ(uri_for("/tmp/x/../y"), "file:///tmp/y");
  EXPECT_EQ(uri_for("https://example.com/a?b=c"), "https://example.com/a?b=c");
  EXPECT_EQ(uri_for("mailto:someone@example.com"), "mailto:someone@example.com");
  // Not a scheme: a relative path that happens to hold a colon.
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(uri_for("notes:draft.txt"), "notes:draft.txt");
  EXPECT_EQ(uri_for("./notes:draft.txt"), "file://" + cwd + "/notes:draft.txt");
  EXPECT_EQ(uri_for("1a:b"), "file://" + cwd + "/1a:b");
}

}  // namespace
}  // namespace platform_integration::launcher
