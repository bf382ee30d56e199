/*
 * Checks the embedded page files through lookup and decompression, using the real table except for
 * entries damaged on purpose. The page is followed from its HTML to the files it names, then each
 * entry is unpacked and compared with its record. The last tests cover near-miss paths and data
 * that must throw.
 */
#include "vorlix_ui_assets.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>

namespace ua = vorlix::ui_assets;

TEST(UiAssets, IndexPageIsEmbeddedAndEveryReferenceResolves) {
  const ua::Asset* index = ua::find_asset("index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->mime, "text/html; charset=utf-8");
  const std::string html = ua::decompress(*index);
  EXPECT_NE(html.find("<title>VORLIX</title>"), std::string::npos);
  EXPECT_NE(html.find("id=\"root\""), std::string::npos);

  // The page loads its script and style sheet from the table; a missing one is a blank window.
  const std::regex ref(R"re((?:src|href)="/([^"]+)")re");
  int refs = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), ref), end; it != end; ++it) {
    // Group 1 leaves out the leading slash, because table paths have none: "/a.js" is looked up as
    // "a.js".
    const std::string path = (*it)[1];
    const ua::Asset* asset = ua::find_asset(path);
    ASSERT_NE(asset, nullptr) << path;
    ++refs;
  }
  EXPECT_GE(refs, 2);
}

TEST(UiAssets, EveryAssetDecompressesToItsSizeWithATypeByExtension) {
  ASSERT_FALSE(ua::assets().empty());
  for (const ua::Asset& asset : ua::assets()) {
    EXPECT_EQ(ua::decompress(asset).size(), asset.size) << asset.path;
    EXPECT_NE(asset.path.front(), '/') << asset.path;
    if (asset.path.ends_with(".js")) {
      EXPECT_EQ(asset.mime, "text/javascript; charset=utf-8");
    }
    if (asset.path.ends_with(".css")) {
      EXPECT_EQ(asset.mime, "text/css; charset=utf-8");
    }
  }
}

TEST(UiAssets, LookupIsExact) {
  // Near misses in case, length and prefix: lower_bound may land on a neighbour, which the
  // equality check must turn into null.
  for (const char* path :
       {"", "/", "/index.html", "index.htm", "INDEX.HTML", "assets", "../index.html"}) {
    EXPECT_EQ(ua::find_asset(path), nullptr) << path;
  }
}

TEST(UiAssets, CorruptOrMisrecordedDataThrows) {
  const ua::Asset* index = ua::find_asset("index.html");
  ASSERT_NE(index, nullptr);
  ua::Asset garbage{"x", "text/plain", "not brotli at all", 10};
  EXPECT_THROW(ua::decompress(garbage), std::runtime_error);
  ua::Asset truncated = *index;
  truncated.compressed = truncated.compressed.substr(0, truncated.compressed.size() / 2);
  EXPECT_THROW(ua::decompress(truncated), std::runtime_error);
  ua::Asset wrong_size = *index;
  // One less than the true size still leaves room for the whole stream, so decoding succeeds and
  // the size comparison throws. Adding two then records one byte too many, which the same
  // comparison catches.
  wrong_size.size -= 1;
  EXPECT_THROW(ua::decompress(wrong_size), std::runtime_error);
  wrong_size.size += 2;
  EXPECT_THROW(ua::decompress(wrong_size), std::runtime_error);
}
