/*
 * Pins the page helpers to exact results: where the shell script tag lands in a page, the script
 * that describes the transport, which window labels pass, how secrets and cookies are matched, and
 * how paths are escaped. The strings are compared byte for byte, so a change in key order or
 * spacing fails here. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "page.hpp"

namespace vorlix::harness {
namespace {

TEST(Page, ShellTagIsTheFirstChildOfHead) {
  const struct {
    const char* html;
    const char* expected;
  } cases[] = {
      {"<html><head><title>VORLIX</title></head></html>",
       "<html><head><script src=\"/shell.js?window=peek\"></script><title>VORLIX</title></head>"
       "</html>"},
      {"<!doctype html><HTML><HEAD lang=x>\n<meta charset=utf-8></HEAD>",
       "<!doctype html><HTML><HEAD lang=x><script src=\"/shell.js?window=peek\"></script>\n"
       "<meta charset=utf-8></HEAD>"},
      // <header> is not <head>
      {"<header></header><head></head>",
       "<header></header><head><script src=\"/shell.js?window=peek\"></script></head>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inject_shell_tag(c.html, "peek").value_or("none"), c.expected) << c.html;
  }
  // A page without a head, and a tag cut off before its ">", both give no result.
  EXPECT_FALSE(inject_shell_tag("<html><body></body></html>", "main"));
  EXPECT_FALSE(inject_shell_tag("<head", "main"));
}

TEST(Page, ShellObjectForTheHttpTransport) {
  const Origin o = origin_for_port(4123);
  EXPECT_EQ(o.url, "http://127.0.0.1:4123");
  EXPECT_EQ(o.ws, "ws://127.0.0.1:4123");
  EXPECT_EQ(shell_script(o, "island", "abc"),
            "window.__VORLIX_SHELL__ = {\"window\":\"island\",\"transport\":\"http\",\"imageBase\":"
            "\"http://127.0.0.1:4123/img\",\"transparent\":false,\"url\":\"http://127.0.0.1:4123\","
            "\"token\":\"abc\"};\n");
}

TEST(Page, WindowLabels) {
  EXPECT_EQ(window_label(std::nullopt), "main");
  for (const char* ok : {"main", "peek", "island"}) EXPECT_EQ(window_label(ok), ok);
  // The empty label is refused although a missing one means "main", and case counts.
  for (const char* bad : {"", "Main", "island\"><script>", "settings"}) {
    EXPECT_FALSE(window_label(bad)) << bad;
  }
}

TEST(Page, TokensAndCookies) {
  EXPECT_TRUE(same_secret("abc", "abc"));
  EXPECT_FALSE(same_secret("abc", "abd"));
  EXPECT_FALSE(same_secret("abc", "abcd"));
  EXPECT_FALSE(same_secret("", ""));  // an empty token never matches
  EXPECT_EQ(cookie_value("a=1; vorlix_harness_80=tok; b=2", "vorlix_harness_80"), "tok");
  // The stored name is only a prefix of the wanted one, so whole names must match.
  EXPECT_EQ(cookie_value("vorlix_harness_8=x", "vorlix_harness_80"), std::nullopt);
  EXPECT_EQ(cookie_value("", "a"), std::nullopt);
}

TEST(Page, PathsAreEncodedAsThePageEncodesThem) {
  EXPECT_EQ(encode_path("/a b/ü.png"), "/a%20b/%C3%BC.png");
  // "%" is itself escaped, so "%2F" becomes "%252F" and is not taken for an encoded slash.
  EXPECT_EQ(encode_path("/x%2Fy?#.png"), "/x%252Fy%3F%23.png");
}

}  // namespace
}  // namespace vorlix::harness
