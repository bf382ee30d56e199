/*
 * Turns numbers, output formats and action ids into the short texts used in labels and messages.
 */
#include "labels.hpp"

#include <charconv>

#include "action_engine/registry.hpp"

namespace workflow_engine::detail {

std::string decimal(std::uint64_t n) {
  // The largest 64-bit value has 20 digits, so the conversion cannot run out of room. to_chars
  // writes no terminator, hence the length taken from r.ptr.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

std::string_view format_caption(image_tools::OutFormat f) {
  switch (f) {
    case image_tools::OutFormat::jpeg:
      return "JPG";
    case image_tools::OutFormat::webp:
      return "WEBP";
    // Listed without a default so that compilers can warn about a format added later.
    case image_tools::OutFormat::keep:
    case image_tools::OutFormat::png:
      break;
  }
  return "PNG";
}

std::string action_caption(std::string_view id) {
  std::optional<action_engine::registry::Action> action = action_engine::registry::find(id);
  return action ? action->name : "?";
}

}  // namespace workflow_engine::detail
