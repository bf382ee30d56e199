// Drafting a terminal command or a workflow from one sentence of the user.
//
// Each draft is a short conversation with the language-model service: a fixed system prompt
// that teaches the JSON form of the answer, the user's request and, when the first answer
// cannot be used, one correcting turn that quotes the assistant's answer back unchanged and
// says what was wrong. Nothing is saved or run here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ai/client.hpp"
#include "foundation/json.hpp"
#include "workflow_engine/workflow.hpp"

namespace vorlix::ai {

// A drafted command. JSON {"title","command","description","risky"}.
struct CommandDraft {
  std::string title;
  std::string command;  // may hold {{name}} placeholders
  std::string description;
  bool risky = false;  // deletes, overwrites, uses sudo or changes system settings

  bool operator==(const CommandDraft&) const = default;
};

void write_json(foundation::json::Writer& w, const CommandDraft& draft);
std::string to_json(const CommandDraft& draft);
// An object (title and command required, description "" and risky false when missing, other
// members skipped, a member given twice refused) or an array of the four in order. Throws
// foundation::json::Error naming "struct CommandDraft".
CommandDraft read_command_draft(const foundation::json::Value& v);

// The span from the first "{" to the last "}" of `text`, both included; nothing when either is
// missing or the last "}" comes before the first "{". Braces inside strings count like any
// other: the reader decides whether the span is one object.
std::optional<std::string_view> extract_json_object(std::string_view text);

// "Linux ({shell})" with the file name of the user's login shell, as the prompts name it.
std::string platform_text();

// The two system prompts with `platform` in their one "{}".
std::string command_prompt(std::string_view platform);
std::string workflow_prompt(std::string_view platform);

// The largest first answer (its content blocks as JSON) quoted back in a correcting turn; a
// larger unusable one ends the draft at once.
inline constexpr std::size_t kMaxQuotedAnswer = 64u << 10;

// Drafts from `request` (trimmed first) with the model `model`, making at most two requests.
// Throws AiError: "Describe what the command should do." (nothing sent), any message of
// Client::ask_model unchanged (no second request then), or, when the second answer cannot be
// used either, "Claude’s answer could not be used ({why}). Try rephrasing.".
// A command draft comes back as read, untrimmed.
CommandDraft generate_command(const Client& client, std::string_view model,
                              std::string_view request);

// As generate_command ("Describe what the workflow should do." for a blank request). The
// workflow is read and validated as a saved one would be, then given the empty id, builtin
// false and the trimmed request as its prompt.
workflow_engine::flow::Workflow generate_workflow(const Client& client, std::string_view model,
                                                  std::string_view request);

}  // namespace vorlix::ai
