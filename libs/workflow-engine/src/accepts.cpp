/*
 * Decides which dropped paths a droplet takes, from the path's kind and name alone. A folder is
 * settled first, by the droplet's steps; anything else goes by the droplet's accepted kind, with
 * text names compared to a fixed extension list. No state is kept between calls.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"
#include "image_tools/files.hpp"
#include "workflow_engine/validate.hpp"

namespace workflow_engine {

namespace {

constexpr std::array<std::string_view, 10> text_extensions = {
    "md", "txt", "csv", "tsv", "htm", "xml", "log", "json", "html", "markdown"};

bool is_folder(std::string_view path) {
  std::error_code ec;
  auto status = std::filesystem::status(std::filesystem::path(path), ec);
  // A missing path or a failed lookup gives false instead of throwing, so accepts() then goes on
  // to judge the path by its name.
  return !ec && std::filesystem::is_directory(status);
}

}  // namespace

bool is_text_file(std::string_view path) {
  std::optional<std::string> ext = foundation::paths::extension(path);
  if (!ext || !foundation::utf8::valid(*ext)) return false;
  // Only ASCII letters are folded: the names compared are ASCII.
  for (char& c : *ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return std::find(text_extensions.begin(), text_extensions.end(), *ext) != text_extensions.end();
}

bool accepts(const Droplet& droplet, std::string_view path) {
  if (is_folder(path)) {
    // all_of is true for an empty list, so a droplet without steps would take folders here;
    // validate() is what refuses such a droplet.
    return droplet.accepts == Accepts::Any &&
           std::all_of(droplet.steps.begin(), droplet.steps.end(),
                       [](const Step& s) { return std::holds_alternative<Step::Zip>(s.kind); });
  }
  switch (droplet.accepts) {
    case Accepts::Images:
      return image_tools::is_supported_image(path);
    case Accepts::Text:
      return is_text_file(path);
    case Accepts::Any:
      break;
  }
  return true;
}

}  // namespace workflow_engine
