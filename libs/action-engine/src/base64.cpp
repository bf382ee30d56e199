/*
 * Turns bytes into Base64 and back by regrouping 8-bit and 6-bit units. Encoding takes three bytes
 * at a time and pads the tail; decoding strips the padding, then looks each character up in a
 * reverse table and shifts its bits through an accumulator. The tables are built on the first
 * decode and then shared read-only.
 */
#include "base64.hpp"

#include <array>
#include <cstdint>

namespace action_engine::detail::base64 {

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::array<std::int8_t, 256> reverse_table(Alphabet alphabet) {
  std::array<std::int8_t, 256> t{};
  // -1 marks a character outside the alphabet. "=" keeps it, so padding in the wrong place fails
  // the lookup in decode.
  t.fill(-1);
  for (int i = 0; i < 64; ++i)
    t[static_cast<unsigned char>(kStandard[i])] = static_cast<std::int8_t>(i);
  if (alphabet == Alphabet::UrlSafe) {
    t['+'] = -1;
    t['/'] = -1;
    t['-'] = 62;
    t['_'] = 63;
  }
  return t;
}

}  // namespace

std::string encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto byte = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    // "Man" is 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
    std::uint32_t n = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += kStandard[n >> 18];
    out += kStandard[(n >> 12) & 63];
    out += kStandard[(n >> 6) & 63];
    out += kStandard[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  // One byte fills two characters, the second with four zero bits: "M" gives "TQ==".
  if (rest == 1) {
    std::uint32_t n = byte(i) << 16;
    out += kStandard[n >> 18];
    out += kStandard[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t n = byte(i) << 16 | byte(i + 1) << 8;
    out += kStandard[n >> 18];
    out += kStandard[(n >> 12) & 63];
    out += kStandard[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> decode(std::string_view text, Alphabet alphabet, bool padded) {
  static const std::array<std::int8_t, 256> kStandardTable = reverse_table(Alphabet::Standard);
  static const std::array<std::int8_t, 256> kUrlSafeTable = reverse_table(Alphabet::UrlSafe);
  const auto& table = alphabet == Alphabet::Standard ? kStandardTable : kUrlSafeTable;

  std::string_view data = text;
  if (padded) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    // Stops at two, so a third "=" stays in the data and is refused.
    while (pad < 2 && pad < data.size() && data[data.size() - 1] == '=') {
      data.remove_suffix(1);
      ++pad;
    }
  }
  // Whatever "=" is left is in the wrong place.
  std::size_t rest = data.size() % 4;
  // A single leftover character holds six bits, too few for a byte.
  if (rest == 1) return std::nullopt;
  if (padded && rest != 0 && rest + (text.size() - data.size()) != 4) return std::nullopt;

  std::string out;
  out.reserve(data.size() / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char ch : data) {
    std::int8_t v = table[static_cast<unsigned char>(ch)];
    if (v < 0) return std::nullopt;
    // Old bits may fall off the top of acc; just the lowest `bits` bits, at most 12 here, are
    // still needed.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // The leftover bits (2 or 4) carry no data and must be zero.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace action_engine::detail::base64
