// File URLs in a text/uri-list, both ways: what a copy of files offers and what a write of
// files puts on the clipboard.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlix::capture {

// The local paths of the file URLs in a URI list: comment and empty lines skipped, other hosts
// than "" and "localhost" and other schemes ignored, percent escapes decoded, paths with a NUL
// dropped, the rest repaired to UTF-8.
std::vector<std::string> parse_file_urls(std::string_view uri_list);
// "file://" URLs of absolute paths, each line ended by CRLF.
std::string file_url_list(const std::vector<std::string>& paths);

}  // namespace vorlix::capture
