// Base64 of RFC 4648 with strict decoding (internal).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace action_engine::detail::base64 {

enum class Alphabet { Standard, UrlSafe };  // "+/" or "-_" for 62 and 63

// Standard alphabet, "=" padding, no line breaks.
std::string encode(std::string_view bytes);

// Strict: only characters of the alphabet; with `padded` the length is a multiple of four and
// "=" fills only the last one or two places, without it no "=" at all (and a length of 4n+1 is
// refused); the bits the last character carries beyond the data must be zero. nullopt on any
// fault, so the caller can try another form.
std::optional<std::string> decode(std::string_view text, Alphabet alphabet, bool padded);

}  // namespace action_engine::detail::base64
