// The one error of the image tools.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace image_tools {

// Why an image operation failed. `what()` is the message shown to the user:
//   Read    "could not read {path}: {error}"   the path's display text and the system's text
//   Decode  "could not decode image: {text}"   the codec's own message
//   Encode  "could not encode image: {text}"   the codec's own message
//   Write   "could not write {path}: {error}"
//   Other   the text alone                     ("no images to combine")
class ImageError : public std::runtime_error {
 public:
  enum class Kind { Read, Decode, Encode, Write, Other };

  // `path` is shown through foundation::paths::display; `os_error` is an errno value whose
  // text is foundation::paths::os_error_text.
  static ImageError read(std::string_view path, int os_error);
  static ImageError read_text(std::string_view path, std::string_view text);
  static ImageError decode(std::string_view text);
  static ImageError encode(std::string_view text);
  static ImageError write(std::string_view path, int os_error);
  static ImageError other(std::string_view text);

  Kind kind() const { return kind_; }
  // The errno value behind a Read or Write error from the system; 0 otherwise.
  int os_error() const { return os_error_; }

 private:
  ImageError(Kind kind, int os_error, const std::string& message);
  Kind kind_;
  int os_error_;
};

}  // namespace image_tools
