// Pieces of the one-line step labels shared by droplet and workflow steps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "image_tools/options.hpp"

namespace workflow_engine::detail {

std::string decimal(std::uint64_t n);

// The output files' extension in capitals: "PNG" (keep and png), "JPG", "WEBP".
std::string_view format_caption(image_tools::OutFormat f);

// The catalogue name of a text action, or "?" when the catalogue has no such action.
std::string action_caption(std::string_view id);

}  // namespace workflow_engine::detail
