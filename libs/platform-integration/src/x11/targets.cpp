/*
 * Maps X11 target names to clipboard types and converts the bytes both ways. For reading,
 * types_of_targets condenses an owner's list, fetch_targets names what to ask for, and from_target
 * normalises what arrives. For serving, offered_targets lists the names and to_target makes the
 * bytes for one of them. Both ways rest on type_of_target, which folds the text names into one
 * type and the two file-list names into another. No state is kept between calls.
 */
#include "x11/targets.hpp"

#include <array>
#include <cstdint>

#include "foundation/utf8.hpp"

namespace platform_integration::x11 {
namespace {

// The order is the preference, since fetch_targets returns it unchanged: the names that promise
// UTF-8 come before "text/plain", which states no encoding, and STRING, which holds only Latin-1.
constexpr std::array<std::string_view, 4> kTextTargets = {"UTF8_STRING", "text/plain;charset=utf-8",
                                                          "text/plain", "STRING"};
constexpr std::string_view kUriList = "text/uri-list";
constexpr std::string_view kGnomeFiles = "x-special/gnome-copied-files";

// Valid UTF-8 of code points up to U+00FF only: lead bytes 0xC2 and 0xC3 at most.
bool is_latin1(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    // C3 A9 (U+00E9) passes, while E2 82 AC (U+20AC) fails at its first byte. The size test keeps
    // a lead byte at the very end from reading past the text.
    if ((c != 0xc2 && c != 0xc3) || i + 1 == text.size()) return false;
    const auto next = static_cast<unsigned char>(text[++i]);
    if ((next & 0xc0) != 0x80) return false;
  }
  return true;
}

bool is_text_target(std::string_view target) {
  for (std::string_view t : kTextTargets) {
    if (t == target) return true;
  }
  return false;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(s[i]) != prefix[i]) return false;
  }
  return true;
}

// "%00" would end the path early in every C string that later holds it.
bool has_encoded_nul(std::string_view url) {
  // Written as i + 2 < size because size - 2 would wrap round for a URL shorter than two
  // characters.
  for (std::size_t i = 0; i + 2 < url.size(); ++i) {
    if (url[i] == '%' && url[i + 1] == '0' && url[i + 2] == '0') return true;
  }
  return false;
}

// A URL naming a file of this machine: "file:///p", "file://localhost/p" or "file:/p".
bool is_local_file_url(std::string_view url) {
  if (!starts_with_nocase(url, "file:")) return false;
  std::string_view rest = url.substr(5);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view host = rest.substr(0, slash);
    // The length test turns the prefix match into an exact one, so "localhost.example" is refused
    // like any other host.
    if (!host.empty() && !(host.size() == 9 && starts_with_nocase(host, "localhost"))) {
      return false;
    }
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') return false;
  // Reading as unsigned char matters: where char is signed, bytes from 0x80 up would be negative
  // and count as control characters.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return !has_encoded_nul(url);
}

// Calls `body` with each line of a uri-list (LF or CRLF), skipping blank lines and comments.
template <typename Body>
void for_each_url(std::string_view uri_list, Body body) {
  std::size_t start = 0;
  while (start < uri_list.size()) {
    std::size_t end = uri_list.find('\n', start);
    if (end == std::string_view::npos) end = uri_list.size();
    std::string_view line = uri_list.substr(start, end - start);
    // After a last line without LF this is size + 1, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() != '#') body(line);
  }
}

std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    // A low half met here has no high half before it, because a complete pair is consumed whole
    // below.
    if (cp >= 0xdc00 && cp <= 0xdfff) return std::nullopt;
    if (cp >= 0xd800 && cp <= 0xdbff) {
      // A pair takes four bytes from i, so a high half at the end is refused before the next unit
      // is read.
      if (i + 4 > bytes.size()) return std::nullopt;
      const char32_t low = unit(i + 2);
      if (low < 0xdc00 || low > 0xdfff) return std::nullopt;
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
      i += 2;
    }
    foundation::utf8::append(out, cp);
  }
  return out;
}

}  // namespace

bool is_protocol_target(std::string_view target) {
  static constexpr std::array<std::string_view, 12> kProtocol = {
      "TARGETS",         "MULTIPLE",      "TIMESTAMP", "SAVE_TARGETS",
      "DELETE",          "INCR",          "ATOM_PAIR", "INSERT_SELECTION",
      "INSERT_PROPERTY", "CLIENT_WINDOW", "LENGTH",    "_VORLIX_SELECTION"};
  for (std::string_view p : kProtocol) {
    if (p == target) return true;
  }
  return false;
}

std::optional<std::string> type_of_target(std::string_view target) {
  if (target.empty() || is_protocol_target(target)) return std::nullopt;
  if (is_text_target(target)) return std::string(kPlainText);
  if (target == kUriList || target == kGnomeFiles) return std::string(kFileUrls);
  return std::string(target);
}

// UTF8_STRING, TARGETS, STRING, text/html gives kPlainText and text/html: a type takes the place
// of the first of its names.
std::vector<std::string> types_of_targets(const std::vector<std::string>& targets) {
  std::vector<std::string> types;
  for (const std::string& target : targets) {
    std::optional<std::string> type = type_of_target(target);
    if (!type) continue;
    bool seen = false;
    for (const std::string& t : types) seen = seen || t == *type;
    if (!seen) types.push_back(std::move(*type));
  }
  return types;
}

std::vector<std::string> fetch_targets(std::string_view type) {
  if (type == kPlainText) return {kTextTargets.begin(), kTextTargets.end()};
  if (type == kFileUrls) return {std::string(kUriList), std::string(kGnomeFiles)};
  return {std::string(type)};
}

std::optional<std::string> from_target(std::string_view target, std::string bytes) {
  if (target == "STRING") return latin1_to_utf8(bytes);
  // Latin-1 gives every byte a meaning, so this fallback cannot fail: a lone E9 becomes C3 A9.
  // Valid UTF-8 falls through and is returned as it came.
  if (target == "text/plain" && !foundation::utf8::valid(bytes)) return latin1_to_utf8(bytes);
  if (target == kHtml) return html_to_utf8(bytes);
  if (target == kUriList) return local_file_urls(bytes);
  if (target == kGnomeFiles) return file_urls_from_gnome(bytes);
  return bytes;
}

std::vector<std::string> offered_targets(const Offer& offer) {
  std::vector<std::string> targets;
  // Keeps the first place of a name, as two entries can lead to the same target.
  auto add = [&](std::string_view target) {
    for (const std::string& t : targets) {
      if (t == target) return;
    }
    targets.emplace_back(target);
  };
  for (const TypedData& entry : offer.entries) {
    if (entry.type == kPlainText) {
      for (std::string_view t : kTextTargets) {
        // Leaving STRING out here keeps it from being announced for text that utf8_to_latin1 would
        // refuse in to_target.
        if (t != "STRING" || is_latin1(entry.bytes)) add(t);
      }
    } else if (entry.type == kFileUrls) {
      add(kUriList);
      // An entry named like a protocol target, such as TARGETS, is skipped, in line with
      // type_of_target, which would find no type for it.
      add(kGnomeFiles);
    } else if (!entry.type.empty() && !is_protocol_target(entry.type)) {
      add(entry.type);
    }
  }
  return targets;
}

std::optional<std::string> to_target(const Offer& offer, std::string_view target) {
  const std::optional<std::string> type = type_of_target(target);
  if (!type) return std::nullopt;
  const std::string* bytes = offer.find(*type);
  if (bytes == nullptr) return std::nullopt;
  if (target == "STRING") return utf8_to_latin1(*bytes);
  if (target == kGnomeFiles) return gnome_from_file_urls(*bytes);
  return *bytes;
}

std::optional<std::string> html_to_utf8(std::string_view bytes) {
  // substr shortens its length to what is there, so input under two bytes simply compares unequal.
  const bool little = bytes.substr(0, 2) == "\xff\xfe";
  if (little || bytes.substr(0, 2) == "\xfe\xff") {
    std::optional<std::string> html = utf16_to_utf8(bytes.substr(2), !little);
    // A NUL is no part of a document, and would cut it wherever it is later held as C text.
    if (html && html->find('\0') != std::string::npos) return std::nullopt;
    return html;
  }
  if (bytes.substr(0, 3) == "\xef\xbb\xbf") bytes.remove_prefix(3);
  // UTF-16 without a byte-order mark cannot be told apart reliably; it is not valid UTF-8 as
  // soon as it holds a NUL, so it ends here too.
  if (!foundation::utf8::valid(bytes) || bytes.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(bytes);
}

std::optional<std::string> local_file_urls(std::string_view uri_list) {
  std::string out;
  for_each_url(uri_list, [&](std::string_view url) {
    // Other URLs are dropped one by one, so a mixed list keeps its local files; only a list left
    // with none gives nothing.
    if (!is_local_file_url(url)) return;
    out += url;
    out += "\r\n";
  });
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> file_urls_from_gnome(std::string_view copied_files) {
  const std::size_t newline = copied_files.find('\n');
  if (newline == std::string_view::npos) return std::nullopt;
  std::string_view verb = copied_files.substr(0, newline);
  if (!verb.empty() && verb.back() == '\r') verb.remove_suffix(1);
  if (verb != "copy" && verb != "cut") return std::nullopt;
  return local_file_urls(copied_files.substr(newline + 1));
}

// The lines are joined by LF with none at the end: two URLs a and b give "copy\na\nb". Unlike
// local_file_urls it does not filter, and an empty list gives just "copy".
std::string gnome_from_file_urls(std::string_view uri_list) {
  std::string out = "copy";
  for_each_url(uri_list, [&](std::string_view url) {
    out += '\n';
    out += url;
  });
  return out;
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // With a signed char, E9 would turn into a huge code point instead of U+00E9.
  for (unsigned char c : bytes) foundation::utf8::append(out, c);
  return out;
}

std::optional<std::string> utf8_to_latin1(std::string_view text) {
  // Checked before decoding starts; one character above U+00FF then refuses the whole text, so
  // nothing is replaced or lost.
  if (!foundation::utf8::valid(text)) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // The loop has no step of its own: next() moves i past the character.
    const char32_t cp = foundation::utf8::next(text, i);
    if (cp > 0xff) return std::nullopt;
    out += static_cast<char>(cp);
  }
  return out;
}

}  // namespace platform_integration::x11
