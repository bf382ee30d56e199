#include "clipboard_core/sensitive.hpp"

#include <gtest/gtest.h>

#include <string>

namespace clipboard_core {
namespace {

// Every vendor prefix decides on its own once the token has 16 characters: the filler is a
// single repeated letter, which the general test would reject.
TEST(LooksLikeSecret, KnownTokenPrefixes) {
  const char* prefixes[] = {"sk-",   "sk_live_", "sk_test_", "rk_live_",    "pk_live_", "ghp_",
                            "gho_",  "ghu_",     "ghs_",     "github_pat_", "glpat-",   "xoxb-",
                            "xoxp-", "xapp-",    "AKIA",     "ASIA",        "AIza",     "ya29.",
                            "npm_",  "pypi-",    "shpat_",   "SG."};
  for (std::string prefix : prefixes) {
    std::string token = prefix + std::string(16, 'a');
    token.resize(16);
    EXPECT_TRUE(looks_like_secret(token)) << token;
    // One character short: back to the general test, which a repeated letter fails.
    token.pop_back();
    EXPECT_FALSE(looks_like_secret(token)) << token;
  }
}

TEST(LooksLikeSecret, Table) {
  const std::pair<std::string, bool> cases[] = {
      // realistic tokens
      {"sk-proj-4fG7hJ2kL9mN3pQ8rS", true},
      {"ghp_1A2b3C4d5E6f7G8h9I0jKlMnOpQrStUvWxYz", true},
      {"AKIAIOSFODNN7EXAMPLE", true},
      {"xoxb-123456789012-abcdefABCDEF", true},
      // prefixes are compared exactly, case included
      {"SK-aaaaaaaaaaaaaaaa", false},
      {"akiaaaaaaaaaaaaaaaaa", false},
      // a prefixed token longer than 200 characters
      {"sk-" + std::string(198, 'a'), false},
      // surrounding white space is trimmed; white space inside never passes
      {"\n  aB3$dE6&gH9 \t", true},
      {"aB3$ dE6&gH9", false},
      {"aB3$\u00a0dE6&gH9", false},
      {"ghp_aaaa aaaaaaaaaaaaaaaa", false},
      // eight distinct characters have exactly 3 bits; one repeat gives 2.75
      {"aB3$dE6&", true},
      {"aB3$dE6a", false},
      {"aB3$dE6", false},
      // without a prefix, at most 64 characters
      {"aB3$dE6&gH9!jK2%lM5*nP8(qR1)sT4+uV7=wX0?yZ3;bC6:eF9<hI2>kL5.mN8,", true},
      {"aB3$dE6&gH9!jK2%lM5*nP8(qR1)sT4+uV7=wX0?yZ3;bC6:eF9<hI2>kL5.mN8,p", false},
      // links, paths, tags, home paths, addresses, handles
      {"https://aB3$dE6&", false},
      {"/aB3$dE6&gH9", false},
      {"#aB3$dE6&gH9", false},
      {"~aB3$dE6&gH9", false},
      {"aB3$dE6&@gH9", false},
      // too few classes or class changes
      {"k3j5h2l9m8n7b6v4", false},  // small letters and digits only
      {"Password123!", false},      // capital-then-small does not count as a change
      {"abcd-1234-efgh", false},    // separators neither break nor make a change
      {"ab-12-cd-34-ef", true},     // ... but do mark the class other
      // case from Unicode properties, not ASCII only
      {"äÖ1ü2Ä3!", true},
      // ordinary text
      {"", false},
      {"   ", false},
      {"hello", false},
      {"Mississippi", false},
      {"src/main.cpp", false},
      {"john.doe@example.com", false},
      {"The quick brown fox", false},
  };
  for (const auto& [text, secret] : cases) {
    EXPECT_EQ(looks_like_secret(text), secret) << text;
  }
}

TEST(LooksLikeSecret, PemBlocks) {
  const std::string key =
      "-----BEGIN RSA PRIVATE KEY-----\n"
      "MIIEpAIBAAKCAQEA3Tz2mr7SZiAMfQyuvBjM9Oi3HtFbH1tKLdK1cB4T0J0x\n"
      "-----END RSA PRIVATE KEY-----\n";
  EXPECT_TRUE(looks_like_secret(key));
  EXPECT_TRUE(looks_like_secret("\n\n" + key));
  EXPECT_TRUE(looks_like_secret("-----BEGIN OPENSSH PRIVATE KEY-----\n" + std::string(100000, 'A') +
                                "\n-----END OPENSSH PRIVATE KEY-----"));
  EXPECT_FALSE(looks_like_secret(
      "-----BEGIN PUBLIC KEY-----\nMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE\n-----END PUBLIC "
      "KEY-----"));
  EXPECT_FALSE(looks_like_secret(
      "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIU\n-----END CERTIFICATE-----"));
  // the words must be in capitals
  EXPECT_FALSE(looks_like_secret("-----BEGIN private key-----\nabc\n-----END private key-----"));
}

TEST(LooksLikeSecret, LargeTextsAreRejected) {
  EXPECT_FALSE(looks_like_secret(std::string(10 << 20, 'x')));
  std::string random_looking;
  while (random_looking.size() < (10 << 20)) random_looking += "aB3$dE6&";
  EXPECT_FALSE(looks_like_secret(random_looking));
}

}  // namespace
}  // namespace clipboard_core
