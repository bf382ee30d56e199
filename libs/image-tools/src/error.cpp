/*
 * Builds the exceptions that the library throws. Each factory puts a fixed phrase before the
 * detail it is given, except `other`, which passes its text through unchanged. `read` and `write`
 * keep the errno value beside the message and also spell it out there; the other factories store
 * 0, so a caller can't count on a system error being present.
 */
#include "image_tools/error.hpp"

#include "foundation/paths.hpp"

namespace image_tools {

namespace paths = foundation::paths;

ImageError::ImageError(Kind kind, int os_error, const std::string& message)
    : std::runtime_error(message), kind_(kind), os_error_(os_error) {}

ImageError ImageError::read(std::string_view path, int os_error) {
  return {Kind::Read, os_error,
          "could not read " + paths::display(path) + ": " + paths::os_error_text(os_error)};
}

ImageError ImageError::read_text(std::string_view path, std::string_view text) {
  return {Kind::Read, 0, "could not read " + paths::display(path) + ": " + std::string(text)};
}

ImageError ImageError::decode(std::string_view text) {
  return {Kind::Decode, 0, "could not decode image: " + std::string(text)};
}

ImageError ImageError::encode(std::string_view text) {
  return {Kind::Encode, 0, "could not encode image: " + std::string(text)};
}

ImageError ImageError::write(std::string_view path, int os_error) {
  return {Kind::Write, os_error,
          "could not write " + paths::display(path) + ": " + paths::os_error_text(os_error)};
}

ImageError ImageError::other(std::string_view text) {
  return {Kind::Other, 0, std::string(text)};
}

}  // namespace image_tools
