// The text actions that are not part of the public face (internal).
#pragma once

#include <string>
#include <string_view>

namespace action_engine::detail {

std::string trim_lines(std::string_view text);
std::string drop_empty_lines(std::string_view text);
std::string sort_lines(std::string_view text);
std::string unique_lines(std::string_view text);

// Throw TextError (NothingFound) when nothing is reported.
std::string extract_emails(std::string_view text);
std::string extract_urls(std::string_view text);
std::string extract_phones(std::string_view text);

// Throws TextError (Invalid) "not valid Base64" or "decoded data is binary, not text".
std::string base64_decode_text(std::string_view text);

}  // namespace action_engine::detail
