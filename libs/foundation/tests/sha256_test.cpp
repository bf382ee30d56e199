/*
 * Checks SHA-256 against published digests, then feeds the streaming class in pieces and expects
 * the digest to depend only on the bytes, not on how they were split.
 */
#include "foundation/sha256.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace foundation {
namespace {

// 56 bytes: with the padding byte and the 8-byte length this no longer fits one 64-byte block, so
// finishing needs a second.
constexpr const char* kNist448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

TEST(Sha256Test, NistVectorsOneShot) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex(kNist448),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256Test, StreamingMatchesOneShot) {
  // One million 'a' in chunks that straddle the 64-byte block boundaries.
  Sha256 million;
  const std::string chunk(999, 'a');
  std::size_t left = 1'000'000;
  while (left > 0) {
    // 999 is 39 more than a multiple of 64, so block offsets keep shifting; after 1001 full chunks
    // one byte is left.
    std::size_t n = std::min(left, chunk.size());
    million.update(std::string_view(chunk).substr(0, n));
    left -= n;
  }
  EXPECT_EQ(to_hex(million.finish()),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

  // Byte by byte through the pointer overload, with empty updates in between.
  Sha256 bytes;
  for (const char* p = kNist448; *p != '\0'; ++p) {
    bytes.update(p, 1);
    bytes.update("", 0);
  }
  EXPECT_EQ(bytes.finish(), sha256(kNist448));
}

TEST(Sha256Test, ToHexIsLowerCaseAndPadded) {
  const std::uint8_t b[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(to_hex(b, sizeof b), "000fa0ff");
  EXPECT_EQ(to_hex(b, 0), "");
}

}  // namespace
}  // namespace foundation
