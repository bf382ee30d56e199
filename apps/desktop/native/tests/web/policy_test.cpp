#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixture.hpp"
#include "web/policy.hpp"

namespace vorlix::web {
namespace {

namespace fs = std::filesystem;
using vorlix::test_support::TempDir;
using vorlix::test_support::write_file;

TEST(ContentPolicy, AppAndHarnessForms) {
  EXPECT_EQ(content_security_policy("vorlix-img:", ""),
            "default-src 'self'; script-src 'self'; style-src 'self'; "
            "img-src 'self' vorlix-img: data: blob:; font-src 'self' data:; connect-src 'self'; "
            "object-src 'none'; base-uri 'none'; frame-ancestors 'none'; form-action 'none'");
  const std::string harness =
      content_security_policy("http://127.0.0.1:4000", "ws://127.0.0.1:4000");
  EXPECT_NE(harness.find("img-src 'self' http://127.0.0.1:4000 data: blob:;"), std::string::npos);
  EXPECT_NE(harness.find("connect-src 'self' ws://127.0.0.1:4000;"), std::string::npos);
  EXPECT_EQ(harness.find("unsafe"), std::string::npos);
}

TEST(Navigation, OnlyTheAppSchemeAndBlank) {
  const struct {
    const char* uri;
    bool allowed;
  } cases[] = {
      {"vorlix://app/index.html", true},
      {"vorlix://app/", true},
      {"about:blank", true},
      {"vorlix://app@evil.example/", false},
      {"vorlix://apps/index.html", false},
      {"vorlix-img://local/x.png", false},
      {"https://example.com/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"about:blank#x", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(navigation_allowed(c.uri), c.allowed) << c.uri;
}

// The first bytes of each format, padded to the 12 the check reads.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
const std::string kWebp("RIFF\x10\0\0\0WEBP", 12);
const std::string kJpeg("\xff\xd8\xff\xe0\0\x10JFIF\0\x01", 12);

class ImagePath : public ::testing::Test {
 protected:
  ImagePath() {
    fs::create_directories(images_);
    write_file(images_ + "/a b.png", kPng);
    write_file(images_ + "/ü.webp", kWebp);
    write_file(images_ + "/UPPER.JPG", kJpeg);
    write_file(images_ + "/notes.txt", "text");
    write_file(images_ + "/page.svg", "<svg/>");
    write_file(images_ + "/sub/inner.png", kPng);
    write_file(images_ + "/text.png", "not an image at all");
    write_file(images_ + "/webp.png", kWebp);
    write_file(images_ + "/short.png", kPng.substr(0, 8));
    // What a history row may name: a file far larger than any the program writes, sparse.
    write_file(images_ + "/huge.png", kPng);
    fs::resize_file(images_ + "/huge.png", kMaxImageFileBytes + 1);
    write_file(images_ + "/largest.png", kPng);
    fs::resize_file(images_ + "/largest.png", kMaxImageFileBytes);
    write_file(dir_.file("secret.png"), kPng);
    fs::create_symlink(dir_.file("secret.png"), images_ + "/link-out.png");
    fs::create_symlink(images_ + "/a b.png", images_ + "/link-in.png");
    ::mkfifo((images_ + "/fifo.png").c_str(), 0600);
    fs::create_directories(images_ + "/dir.png");
  }

  std::optional<fs::path> resolve(const std::string& url_path) {
    return resolve_image_path(images_, url_path);
  }

  TempDir dir_;
  std::string images_ = dir_.file("images");
};

TEST_F(ImagePath, ServesImageFilesInsideTheFolder) {
  const std::string base = fs::canonical(images_).string();
  const struct {
    std::string url;
    std::string file;
  } cases[] = {
      {images_ + "/a%20b.png", base + "/a b.png"},
      {images_ + "/a b.png", base + "/a b.png"},
      {images_ + "/%C3%BC.webp", base + "/ü.webp"},
      {images_ + "/UPPER.JPG", base + "/UPPER.JPG"},
      {images_ + "/sub/inner.png", base + "/sub/inner.png"},
      {images_ + "/./sub//inner.png", base + "/sub/inner.png"},
      {images_ + "/link-in.png", base + "/a b.png"},
      {images_ + "/largest.png", base + "/largest.png"},
  };
  for (const auto& c : cases) {
    const auto got = resolve(c.url);
    ASSERT_TRUE(got.has_value()) << c.url;
    EXPECT_EQ(got->string(), c.file) << c.url;
  }
  EXPECT_EQ(image_mime(base + "/UPPER.JPG"), "image/jpeg");
  EXPECT_EQ(image_mime(base + "/ü.webp"), "image/webp");
  EXPECT_EQ(image_mime(base + "/notes.txt"), "application/octet-stream");
}

TEST_F(ImagePath, RefusesEverythingElse) {
  const std::string cases[] = {
      images_ + "/../secret.png",         // traversal
      images_ + "/sub/../../secret.png",  // traversal that would stay inside lexically at first
      images_ + "/%2E%2E/secret.png",     // encoded dots are still a ".." segment
      images_ + "/sub%2Finner.png",       // encoded slash
      images_ + "/sub%2finner.png",       // lower-case escape too
      images_ + "/a b.png%00.png",        // encoded NUL
      std::string(images_ + "/a b.png") + std::string(1, '\0') + ".png",  // raw NUL
      images_ + "/a%2",                                                   // cut-off escape
      images_ + "/a%zz.png",                                              // not hex
      images_ + "/link-out.png",                                          // link to a file outside
      images_ + "/notes.txt",                                             // not an image type
      images_ + "/text.png",                                              // not an image
      images_ + "/webp.png",                                              // not what its name says
      images_ + "/short.png",                                             // too short to tell
      images_ + "/huge.png",                                              // larger than we write
      images_ + "/page.svg",                                              // SVG can carry script
      images_ + "/fifo.png",                                              // not a regular file
      images_ + "/dir.png",                                               // a folder
      images_ + "/missing.png",                                           // nothing there
      images_,                                                            // the folder itself
      images_ + "/",                                                      //
      dir_.file("secret.png"),                                            // plainly outside
      "relative/a b.png",                                                 // not absolute
      "a%20b.png",                                                        //
      "",                                                                 //
      "/etc/passwd",                                                      //
  };
  for (const std::string& url : cases) {
    EXPECT_FALSE(resolve(url).has_value()) << url;
  }
}

TEST_F(ImagePath, RefusesWhenTheImagesFolderIsMissing) {
  EXPECT_FALSE(resolve_image_path(dir_.file("nothing"), images_ + "/a%20b.png").has_value());
}

TEST_F(ImagePath, AFolderReachedThroughALinkComparesByItsRealPath) {
  // The data folder may be reached under another spelling (a linked home); the files inside
  // are still served, and a sibling folder sharing the name's prefix is not inside.
  const std::string alias = dir_.file("alias");
  fs::create_directory_symlink(images_, alias);
  EXPECT_TRUE(resolve_image_path(alias, images_ + "/a%20b.png").has_value());
  EXPECT_TRUE(resolve_image_path(images_, alias + "/a%20b.png").has_value());
  write_file(images_ + "-x/a.png", kPng);
  EXPECT_FALSE(resolve(images_ + "-x/a.png").has_value());
}

}  // namespace
}  // namespace vorlix::web
