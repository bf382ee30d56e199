// Putting text, files and images on the clipboard.
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

#include "base/error.hpp"
#include "capture/file_urls.hpp"
#include "foundation/utf8.hpp"
#include "image_tools/encode.hpp"
#include "image_tools/error.hpp"
#include "paste/clipboard_write.hpp"
#include "platform_integration/error.hpp"

namespace vorlix::paste {

namespace pi = platform_integration;
using base::CommandError;

namespace {

constexpr std::string_view kHtmlPrefix =
    "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>"
    "<body>";
constexpr std::string_view kHtmlSuffix = "</body></html>";

// Shared last step of the writers: it turns a PlatformError into a CommandError carrying the
// user's message. An unavailable clipboard gets the fixed unsupported text, and any other kind
// gets the prefix followed by the platform's reason. Exceptions of other types pass through
// unchanged.
std::int64_t publish(pi::Clipboard& clipboard, pi::Offer offer) {
  try {
    return clipboard.publish(std::move(offer));
  } catch (const pi::PlatformError& e) {
    if (e.kind() == pi::PlatformError::Kind::Unavailable) {
      throw CommandError(std::string(capture::kUnsupportedClipboard));
    }
    throw CommandError(std::string(kRefusedPrefix) + e.what());
  }
}

bool exists(const std::string& path) {
  struct stat st;
  // The NUL test comes first because c_str() ends at the first NUL, so stat would otherwise check
  // a shortened path. stat follows links, so a dangling link counts as absent.
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> canonical(const std::string& path) {
  // With a null buffer realpath allocates its result with malloc, so the deleter has to be free.
  // It returns null when the path no longer resolves, for instance when the file vanished after
  // the exists check.
  std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

}  // namespace

std::string html_document(std::string_view html) {
  std::string out;
  out.reserve(kHtmlPrefix.size() + html.size() + kHtmlSuffix.size());
  out.append(kHtmlPrefix).append(html).append(kHtmlSuffix);
  return out;
}

std::int64_t write_text(pi::Clipboard& clipboard, std::string_view text,
                        const std::optional<std::string>& html) {
  pi::Offer offer;
  // A given but empty HTML string still adds an HTML entry, the bare wrapper document.
  if (html) offer.add(pi::kHtml, html_document(*html));
  offer.add(pi::kPlainText, text);
  return publish(clipboard, std::move(offer));
}

std::int64_t write_files(pi::Clipboard& clipboard, const std::vector<std::string>& paths) {
  std::vector<std::string> existing;
  for (const std::string& path : paths) {
    if (exists(path)) existing.push_back(path);
  }
  // The two filters stay apart because they fail with different messages: here nothing exists,
  // below something exists but no path resolves to valid UTF-8. A partial loss is no error: with
  // one of three files deleted, the other two are published.
  if (existing.empty()) throw CommandError(std::string(kNoFilesLeft));

  std::vector<std::string> resolved;
  for (const std::string& path : existing) {
    std::optional<std::string> real = canonical(path);
    if (real && foundation::utf8::valid(*real)) resolved.push_back(std::move(*real));
  }
  if (resolved.empty()) throw CommandError(std::string(kNotConvertible));
  return publish(clipboard, pi::Offer{}.add(pi::kFileUrls, capture::file_url_list(resolved)));
}

std::int64_t write_image(pi::Clipboard& clipboard, std::uint32_t width, std::uint32_t height,
                         std::span<const std::uint8_t> rgba) {
  std::uint64_t expected = 0;
  // The buffer must hold exactly 4 bytes a pixel, so 2 by 3 pixels need 24 bytes. Width times 4
  // always fits in 64 bits, but the product with the height may not, hence the checked
  // multiplication before the encoder reads through the raw pointer.
  if (width == 0 || height == 0 ||
      __builtin_mul_overflow(std::uint64_t{width} * 4, std::uint64_t{height}, &expected) ||
      rgba.size() != expected) {
    throw CommandError(std::string(kNotConvertible));
  }
  std::vector<std::uint8_t> png;
  try {
    png = image_tools::encode_png_fast(image_tools::ImageView{width, height, 4, rgba.data()});
  } catch (const image_tools::ImageError&) {
    throw CommandError(std::string(kNotConvertible));
  }
  return write_png(clipboard, std::string(png.begin(), png.end()));
}

std::int64_t write_png(pi::Clipboard& clipboard, std::string png) {
  pi::Offer offer;
  offer.entries.push_back(pi::TypedData{std::string(pi::kPng), std::move(png)});
  return publish(clipboard, std::move(offer));
}

}  // namespace vorlix::paste
