/*
 * Turns a port number into the addresses the server answers on, prepares the page's HTML and shell
 * script for one window, and does the text work behind the request checks. The functions keep no
 * state: each builds its result from its arguments. A label should come through window_label
 * first, because inject_shell_tag pastes it into an attribute unescaped.
 */
#include "page.hpp"

#include <string>

#include "action_engine/convert.hpp"
#include "foundation/json.hpp"

namespace vorlix::harness {

Origin origin_for_port(unsigned port) {
  Origin o;
  o.host = "127.0.0.1:" + std::to_string(port);
  o.url = "http://" + o.host;
  o.ws = "ws://" + o.host;
  return o;
}

std::optional<std::string> window_label(const std::optional<std::string>& query_value) {
  if (!query_value) return "main";
  // An empty value, as in "?window=", is still a value and ends in the rejection below; only an
  // absent one means "main".
  if (*query_value == "main" || *query_value == "peek" || *query_value == "island") {
    return *query_value;
  }
  return std::nullopt;
}

std::string shell_script(const Origin& origin, std::string_view window, std::string_view token) {
  foundation::json::Writer w;
  w.begin_object();
  w.key("window").string(window);
  w.key("transport").string("http");
  w.key("imageBase").string(origin.url + "/img");
  w.key("transparent").boolean(false);
  w.key("url").string(origin.url);
  w.key("token").string(token);
  w.end_object();
  return "window.__VORLIX_SHELL__ = " + w.take() + ";\n";
}

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where the start tag <head> (with or without attributes) ends, just past its '>'.
std::optional<std::size_t> end_of_head_tag(std::string_view html) {
  // The bound keeps html[i + 4] inside the text, so a document that breaks off after "<hea" is
  // never read past its end.
  for (std::size_t i = 0; i + 5 <= html.size(); ++i) {
    if (html[i] != '<') continue;
    if (lower(html[i + 1]) != 'h' || lower(html[i + 2]) != 'e' || lower(html[i + 3]) != 'a' ||
        lower(html[i + 4]) != 'd') {
      continue;
    }
    const std::size_t after = i + 5;
    if (after >= html.size()) return std::nullopt;
    const char c = html[after];
    if (c != '>' && c != ' ' && c != '\t' && c != '\n' && c != '\r') continue;  // <header>
    const std::size_t close = html.find('>', after);
    if (close == std::string_view::npos) return std::nullopt;
    return close + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> inject_shell_tag(std::string_view index_html, std::string_view window) {
  const std::optional<std::size_t> at = end_of_head_tag(index_html);
  if (!at) return std::nullopt;
  std::string out(index_html.substr(0, *at));
  out += "<script src=\"/shell.js?window=";
  out += window;  // one of the three labels
  out += "\"></script>";
  out += index_html.substr(*at);
  return out;
}

std::string encode_path(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    // For the last segment `slash` is npos, and substr cuts the oversized count to what remains.
    // "/a b/c" is encoded as "", "a b" and "c", with the slashes put back between them.
    out += action_engine::convert::url_encode(path.substr(start, slash - start));
    if (slash == std::string_view::npos) return out;
    out += '/';
    start = slash + 1;
  }
}

bool same_secret(std::string_view a, std::string_view b) {
  // A length difference sets a bit that the OR below can't clear. Two empty texts don't match
  // either, so an empty token opens nothing.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0 && !a.empty();
}

std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t end = header.find(';', pos);
    if (end == std::string_view::npos) end = header.size();
    std::string_view pair = header.substr(pos, end - pos);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    // Only the first '=' splits the pair, so a value may itself contain '='. In "a=1; b=2=3" the
    // name "b" gives "2=3"; if a name occurs twice, the first one wins.
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
      return std::string(pair.substr(eq + 1));
    }
    pos = end + 1;
  }
  return std::nullopt;
}

}  // namespace vorlix::harness
