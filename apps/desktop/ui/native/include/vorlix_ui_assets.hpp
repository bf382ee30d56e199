// The web page, embedded: every file of the built page as (path, MIME type, Brotli bytes).
// Generated at build time from apps/desktop/ui/dist; the desktop shell and the browser harness
// serve it from here.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vorlix::ui_assets {

struct Asset {
  std::string_view path;        // "index.html", "assets/index-1a2b3c.js" (no leading slash)
  std::string_view mime;        // "text/html; charset=utf-8", "text/javascript; charset=utf-8", ...
  std::string_view compressed;  // Brotli bytes
  std::size_t size;             // decompressed size
};

// Every asset, sorted by path.
std::span<const Asset> assets();

// The asset at exactly this path (no leading slash), or nullptr. "" and "/" are not mapped:
// callers map "/" to "index.html".
const Asset* find_asset(std::string_view path);

// The asset's bytes. Throws std::runtime_error when the data is corrupt or not of the recorded
// size.
std::string decompress(const Asset& asset);

}  // namespace vorlix::ui_assets
