/*
 * Checks Base64 encoding and decoding through `run`, by action id, as a caller would use them. The
 * tables cover the round trip, the lenient forms the decoder accepts, and the message for each
 * kind of refusal.
 */
#include <gtest/gtest.h>

#include <string>

#include "action_engine/text.hpp"

namespace {

using action_engine::TextError;
using action_engine::text::run;

TEST(Base64, EncodesUtf8WithPaddingAndRoundTrips) {
  const std::pair<const char*, const char*> cases[] = {{"a", "YQ=="},    {"ab", "YWI="},
                                                       {"abc", "YWJj"},  {"\u00E9", "w6k="},
                                                       {"?\?>", "Pz8+"}, {"?\??", "Pz8/"}};
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(run("text.base64_encode", text), encoded);
    EXPECT_EQ(run("text.base64_decode", encoded), text);
  }
  // 300 bytes give 400 characters, long enough to show that the output is not wrapped into lines.
  EXPECT_EQ(run("text.base64_encode", std::string(300, 'x')).find('\n'), std::string::npos);
}

TEST(Base64, DecodeTriesPaddedThenUnpaddedThenUrlSafe) {
  const std::pair<const char*, const char*> cases[] = {
      {" YW\r\nJj\n", "abc"},
      {"\u00A0YWJj\u3000", "abc"},
      {"YQ", "a"},
      {"YQ=", "a"},
      {"YQ===", "a"},
      {"YWI", "ab"},
      {"Pz8-", "?\?>"},
      {"Pz8_Pz8", "?\?\?\?\?"},
  };
  for (const auto& [encoded, text] : cases) {
    EXPECT_EQ(run("text.base64_decode", encoded), text) << encoded;
  }
}

TEST(Base64, DecodeFailures) {
  // A lone "Y" carries six bits, less than a byte. In "YQ==YQ==" just the trailing "=" are
  // stripped, so the inner ones remain and are refused.
  const std::pair<const char*, const char*> cases[] = {
      {"Y!Jj", "not valid Base64"},
      {"YR==", "not valid Base64"},  // the bits beyond the data are not zero
      {"YWJ", "not valid Base64"},   // likewise, unpadded
      {"Y", "not valid Base64"},
      {"YQ==YQ==", "not valid Base64"},
      {"Pz8+Pz8_", "not valid Base64"},  // both alphabets at once
      {"/w==", "decoded data is binary, not text"},
      {"_w", "decoded data is binary, not text"},
  };
  for (const auto& [encoded, message] : cases) {
    try {
      std::string got = run("text.base64_decode", encoded);
      // Without this, input that decodes by mistake would pass unnoticed.
      ADD_FAILURE() << encoded << " decoded to " << got;
    } catch (const TextError& e) {
      EXPECT_EQ(e.kind(), TextError::Kind::Invalid);
      EXPECT_STREQ(e.what(), message) << encoded;
    }
  }
}

}  // namespace
