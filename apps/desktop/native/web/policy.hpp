// What the pages may load and where they may go, shared by the desktop shell's schemes and the
// browser-test harness. Nothing here touches GTK.
//
// The images of the history are served from the images folder only: a request names an absolute
// file path (percent-encoded, as the page's fileUrl() writes it) and is answered only when that
// path, with every link resolved, is a regular image file inside the folder, of a size the
// program writes and starting as the format its name says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "image_tools/decode.hpp"

namespace vorlix::web {

// The largest image file served. The program writes the images folder's files itself, from at
// most image_tools::kMaxDecodedBytes of pixels; a PNG stored without compression is that plus a
// little framing. Anything larger was not written by it.
inline constexpr std::uintmax_t kMaxImageFileBytes =
    image_tools::kMaxDecodedBytes + image_tools::kMaxDecodedBytes / 64;

// The Content-Security-Policy header of the page. `image_source` is the extra origin images may
// come from ("vorlix-img:" in the app) and `connect_source` the extra origin connections may go
// to ("" in the app, the harness's own origin there); an empty one adds nothing.
std::string content_security_policy(std::string_view image_source, std::string_view connect_source);

// The file an image request names, or nothing when it is refused. `url_path` is the path part of
// the request (for "vorlix-img://local/a%20b/c.png": "/a%20b/c.png"). Refused: a bad or encoded
// "/" (%2F) or NUL escape, a relative path, a ".." segment, a path that does not exist, is not a
// regular file, lies outside `images_dir` once links are resolved, has no image extension, is
// larger than kMaxImageFileBytes, or does not start as its extension's format does. The answer
// is the canonical path.
std::optional<std::filesystem::path> resolve_image_path(const std::filesystem::path& images_dir,
                                                        std::string_view url_path);

// The MIME type served for an image file by its extension (ASCII case ignored), or
// "application/octet-stream" for anything else.
std::string_view image_mime(const std::filesystem::path& path);

// Whether a page may navigate to `uri`: only the app's own pages ("vorlix://app/…") and
// "about:blank". Everything else (other schemes, other hosts of the app scheme) is refused.
bool navigation_allowed(std::string_view uri);

}  // namespace vorlix::web
