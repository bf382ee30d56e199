/*
 * Builds the page's Content-Security-Policy from fixed directives and two optional extra sources,
 * and decides by text comparison alone where a page may go.
 */
#include "web/policy.hpp"

namespace vorlix::web {

namespace {

// "name 'self' [extra] [more...]" without doubled spaces when `extra` is empty.
std::string directive(std::string_view name, std::string_view extra, std::string_view more = {}) {
  std::string out(name);
  out += " 'self'";
  if (!extra.empty()) {
    out += ' ';
    out += extra;
  }
  if (!more.empty()) {
    out += ' ';
    out += more;
  }
  return out;
}

}  // namespace

std::string content_security_policy(std::string_view image_source,
                                    std::string_view connect_source) {
  std::string out = "default-src 'self'; script-src 'self'; style-src 'self'; ";
  out += directive("img-src", image_source, "data: blob:");
  out += "; font-src 'self' data:; ";
  // An empty source leaves just "connect-src 'self'".
  out += directive("connect-src", connect_source);
  out += "; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; form-action 'none'";
  return out;
}

bool navigation_allowed(std::string_view uri) {
  return uri == "about:blank" || uri.starts_with("vorlix://app/");
}

}  // namespace vorlix::web
