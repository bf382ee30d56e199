// The pure parts of serving the page over HTTP: the shell object for one window, the tag that
// loads it, and the request checks. No libsoup here, so they are tested alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlix::harness {

// The address the harness serves on, e.g. "http://127.0.0.1:41234".
struct Origin {
  std::string url;
  std::string host;  // "127.0.0.1:41234": the only Host header accepted
  std::string ws;    // "ws://127.0.0.1:41234"
};

Origin origin_for_port(unsigned port);

// "main", "peek" or "island" from the query's `window` value; nothing for any other value. No
// value at all is "main".
std::optional<std::string> window_label(const std::optional<std::string>& query_value);

// The script that sets window.__VORLIX_SHELL__ for the http transport.
std::string shell_script(const Origin& origin, std::string_view window, std::string_view token);

// `index_html` with `<script src="/shell.js?window={label}"></script>` as the first child of
// <head>, so the shell object exists before any page script runs. Nothing when the document has
// no <head> element.
std::optional<std::string> inject_shell_tag(std::string_view index_html, std::string_view window);

// `path` with every byte outside [A-Za-z0-9-._~/] percent-encoded, as the page's fileUrl() does.
std::string encode_path(std::string_view path);

// Byte comparison whose time does not depend on where the texts differ.
bool same_secret(std::string_view a, std::string_view b);

// The value of the cookie `name` in a Cookie header, if present.
std::optional<std::string> cookie_value(std::string_view header, std::string_view name);

}  // namespace vorlix::harness
