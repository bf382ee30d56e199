/*
 * Turns the path of an image request into the canonical path of a file, or refuses it. The text is
 * checked first, then the file system resolves links, and only the resolved path is compared with
 * the images folder. Type, size and leading bytes are looked at last, on a file already known to
 * be inside. The same extension table serves this check and the MIME lookup.
 */
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "foundation/percent.hpp"
#include "web/policy.hpp"

namespace vorlix::web {

namespace fs = std::filesystem;

namespace {

// The decoded path, or nothing for a broken escape, NUL (raw or encoded) or an encoded "/":
// a "/" that was not a separator in the address must not become one on disk.
std::optional<std::string> decode_path(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      const std::optional<char> byte = foundation::percent::escape_at(in.substr(i));
      if (!byte || *byte == '/') return std::nullopt;
      c = *byte;
      // Skips the two hex digits; the loop's own step passes the "%". In "a%20b" the escape at 1
      // moves i to 3, and "b" at 4 is next.
      i += 2;
    }
    // Tested after decoding, so it catches both forms. File system calls take a NUL as the end of
    // the path and would open a different name.
    if (c == '\0') return std::nullopt;
    out += c;
  }
  return out;
}

bool has_dot_dot_segment(std::string_view path) {
  std::size_t start = 0;
  // The "<=" lets an empty last segment be looked at too. Only a whole segment counts: "/a/.." is
  // caught, "/a..b" is not.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Whether `inner` is `outer` followed by at least one more whole component.
bool strictly_inside(const fs::path& outer, const fs::path& inner) {
  auto o = outer.begin();
  auto i = inner.begin();
  // Compares component by component, so "/d/images-x" is not inside "/d/images" as a plain prefix
  // test would say. Both paths must be canonical.
  for (; o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *o != *i) return false;
  }
  return i != inner.end();
}

std::string lower_extension(const fs::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

// A new type needs a branch in starts_as as well, or its files are refused.
struct MimeEntry {
  std::string_view ext;
  std::string_view mime;
};

// No SVG: opened as a document it can run script.
constexpr std::array kImageTypes = {
    MimeEntry{".png", "image/png"},   MimeEntry{".jpg", "image/jpeg"},
    MimeEntry{".jpeg", "image/jpeg"}, MimeEntry{".gif", "image/gif"},
    MimeEntry{".webp", "image/webp"}, MimeEntry{".bmp", "image/bmp"},
    MimeEntry{".tif", "image/tiff"},  MimeEntry{".tiff", "image/tiff"},
};

// Whether the file starts as an image of the type `mime` does.
bool starts_as(const fs::path& file, std::string_view mime) {
  char head[12] = {};
  std::ifstream in(file, std::ios::binary);
  // A file shorter than 12 bytes fails here, whatever its type.
  if (!in.read(head, sizeof head)) return false;
  const std::string_view h(head, sizeof head);
  if (mime == "image/png") return h.substr(0, 8) == "\x89PNG\r\n\x1a\n";
  if (mime == "image/jpeg") return h.substr(0, 3) == "\xff\xd8\xff";
  if (mime == "image/gif") return h.substr(0, 6) == "GIF87a" || h.substr(0, 6) == "GIF89a";
  if (mime == "image/webp") return h.substr(0, 4) == "RIFF" && h.substr(8, 4) == "WEBP";
  if (mime == "image/bmp") return h.substr(0, 2) == "BM";
  if (mime == "image/tiff") {
    // The length is given because these marks contain a NUL, where a plain literal would be cut
    // short.
    return h.substr(0, 4) == std::string_view("II*\0", 4) ||
           h.substr(0, 4) == std::string_view("MM\0*", 4);
  }
  return false;
}

const MimeEntry* find_type(const fs::path& path) {
  const std::string ext = lower_extension(path);
  for (const MimeEntry& e : kImageTypes) {
    if (e.ext == ext) return &e;
  }
  return nullptr;
}

}  // namespace

std::optional<fs::path> resolve_image_path(const fs::path& images_dir, std::string_view url_path) {
  const std::optional<std::string> decoded = decode_path(url_path);
  if (!decoded || decoded->empty() || decoded->front() != '/') return std::nullopt;
  // Must come before canonical(), which would resolve the ".." away.
  if (has_dot_dot_segment(*decoded)) return std::nullopt;

  std::error_code ec;
  const fs::path root = fs::canonical(images_dir, ec);
  if (ec) return std::nullopt;
  const fs::path file = fs::canonical(fs::path(*decoded), ec);
  if (ec) return std::nullopt;
  if (!strictly_inside(root, file)) return std::nullopt;
  // Comes before the file is opened, since opening a FIFO for reading could block.
  if (!fs::is_regular_file(fs::status(file, ec)) || ec) return std::nullopt;
  // The path is resolved by now, so a link is judged by its target's extension.
  const MimeEntry* type = find_type(file);
  if (type == nullptr) return std::nullopt;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMaxImageFileBytes || !starts_as(file, type->mime)) return std::nullopt;
  return file;
}

std::string_view image_mime(const fs::path& path) {
  const MimeEntry* e = find_type(path);
  return e != nullptr ? e->mime : std::string_view("application/octet-stream");
}

}  // namespace vorlix::web
