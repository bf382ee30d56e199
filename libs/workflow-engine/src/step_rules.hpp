// The checks droplet steps and workflow steps share, with the messages both give: each throws
// WorkflowError::Kind::Invalid with the text in quotes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace workflow_engine::detail {

// Throws WorkflowError::Kind::Invalid with `message`.
[[noreturn]] void refuse(std::string message);

// 1 to 100: "quality must be between 1 and 100".
void check_quality(std::uint8_t quality);

// valid_rename_pattern: "invalid rename pattern".
void check_rename_pattern(std::string_view pattern);

// A text action of the catalogue: "unknown text action {action}".
void check_text_action(std::string_view action);

}  // namespace workflow_engine::detail
