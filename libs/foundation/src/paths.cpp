/*
 * Answers questions about paths from their text alone, without touching the file system or
 * resolving "..". The queries for name, stem, extension and parent all rest on one left-to-right
 * scan that remembers the last two components, so repeated and trailing slashes do not count.
 * Joining, home expansion and the text for system error numbers stand apart from that scan.
 */
#include "foundation/paths.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "foundation/utf8.hpp"

namespace foundation::paths {
namespace {

enum class Kind { CurDir, ParentDir, Normal };

// A half-open byte range into the scanned path.
struct Component {
  std::size_t begin = 0;
  std::size_t end = 0;
  Kind kind = Kind::Normal;
};

// The last two counted components of a path; only these matter for the queries here.
struct Tail {
  bool root = false;
  std::optional<Component> last;
  std::optional<Component> before_last;
};

Tail scan(std::string_view path) {
  Tail t;
  t.root = !path.empty() && path[0] == '/';
  std::size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') {
      ++i;
      continue;
    }
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view token = path.substr(i, j - i);
    std::optional<Kind> kind;
    if (token == ".") {
      // Only a leading "." of a relative path is kept, so "./a" still has "." as its parent.
      if (i == 0) kind = Kind::CurDir;
    } else if (token == "..") {
      kind = Kind::ParentDir;
    } else {
      kind = Kind::Normal;
    }
    // A "." past the start has no kind and is skipped, so "a/./b" has the components "a" and "b".
    if (kind) {
      t.before_last = t.last;
      t.last = Component{i, j, *kind};
    }
    i = j;
  }
  return t;
}

std::string_view name_of(std::string_view path) {
  Tail t = scan(path);
  // A path that ends in "..", or is just ".", has no name.
  if (!t.last || t.last->kind != Kind::Normal) return {};
  return path.substr(t.last->begin, t.last->end - t.last->begin);
}

// Position of the dot that starts the extension of a non-empty name, npos when it has none.
std::size_t extension_dot(std::string_view name) {
  std::size_t dot = name.rfind('.');
  // A leading dot belongs to the name: ".profile" has no extension, while "a." has an empty one.
  if (dot == 0) return std::string_view::npos;
  return dot;
}

std::string decimal(int n) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, res.ptr);
}

}  // namespace

std::string file_name(std::string_view path) {
  return std::string(name_of(path));
}

std::string stem(std::string_view path) {
  std::string_view name = name_of(path);
  std::size_t dot = extension_dot(name);
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::optional<std::string> extension(std::string_view path) {
  std::string_view name = name_of(path);
  std::size_t dot = extension_dot(name);
  if (dot == std::string_view::npos) return std::nullopt;
  return std::string(name.substr(dot + 1));
}

// Cuts after the second-last component, which also drops the slashes behind it: "a//b/" gives "a",
// "/a" gives "/", "a" gives an empty string, and "/" or an empty path gives nullopt.
std::optional<std::string> parent(std::string_view path) {
  Tail t = scan(path);
  if (!t.last) return std::nullopt;
  if (t.before_last) return std::string(path.substr(0, t.before_last->end));
  return t.root ? std::string("/") : std::string();
}

std::string join(std::string_view dir, std::string_view name) {
  // An absolute name replaces dir.
  if (!name.empty() && name.front() == '/') return std::string(name);
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string display(std::string_view path) {
  return utf8::lossy(path);
}

std::string expand_home(std::string_view path) {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::string(path);
  if (path == "~") return home;
  // Only the "~" of HOME itself is expanded; "~user/x" falls through unchanged.
  if (path.substr(0, 2) == "~/") return join(home, path.substr(2));
  return std::string(path);
}

std::string os_error_text(int n) {
  // strerrordesc_np gives glibc's untranslated text, independent of the locale.
  const char* desc = strerrordesc_np(n);
  std::string out = desc != nullptr ? std::string(desc) : "Unknown error " + decimal(n);
  out += " (os error ";
  out += decimal(n);
  out += ')';
  return out;
}

}  // namespace foundation::paths
