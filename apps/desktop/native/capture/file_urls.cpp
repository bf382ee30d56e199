/*
 * Converts between URI lists and file paths. Reading splits the list into lines, has local_path
 * reduce each to a decoded path, and drops what is not a local file without failing the rest.
 * Writing escapes each path byte by byte, so no character in a name can end its line early.
 */
#include "capture/file_urls.hpp"

#include <optional>
#include <string>

#include "foundation/percent.hpp"
#include "foundation/utf8.hpp"

namespace vorlix::capture {

namespace {

// The path of a local file URL ("file:///p", "file://localhost/p", "file:/p"); nothing for
// anything else.
std::optional<std::string> local_path(std::string_view url) {
  constexpr std::string_view kScheme = "file:";
  if (url.size() < kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return std::nullopt;
  }
  std::string_view rest = url.substr(kScheme.size());
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  // A query or fragment is no part of a file's path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  // Decoding follows the cut, so an escaped %3F or %23 stays part of the name.
  return foundation::percent::decode(rest);
}

bool unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::vector<std::string> parse_file_urls(std::string_view uri_list) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start <= uri_list.size()) {
    std::size_t end = uri_list.find('\n', start);
    if (end == std::string_view::npos) end = uri_list.size();
    std::string_view line = uri_list.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // For the last line this passes the list's size, which ends the loop.
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    std::optional<std::string> path = local_path(line);
    // Tested after decoding, because %00 becomes a NUL only then.
    if (!path || path->find('\0') != std::string::npos) continue;
    paths.push_back(foundation::utf8::lossy(*path));
  }
  return paths;
}

std::string file_url_list(const std::vector<std::string>& paths) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const std::string& path : paths) {
    out += "file://";
    for (char ch : path) {
      // Unsigned, since a negative char would index outside kHex below.
      const auto c = static_cast<unsigned char>(ch);
      if (unreserved(c)) {
        out += ch;
      } else {
        out += '%';
        // The high half of the byte comes first: a space, 0x20, gives 2 and 0, so "%20".
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace vorlix::capture
