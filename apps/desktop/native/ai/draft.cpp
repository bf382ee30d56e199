/*
 * Turns one sentence of the user into a checked command or workflow by way of the language model.
 * Each generate function trims the request, builds its system prompt with the platform filled in,
 * and passes converse a reader that parses and checks the answer. The reader reports a bad answer
 * by throwing Unusable, which converse turns into one correcting turn or, at the end, into an
 * AiError. Errors of the client itself pass straight through.
 */
#include "ai/draft.hpp"

#include <functional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "ai/error.hpp"
#include "ai/printable.hpp"
#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"
#include "terminal/login_shell.hpp"
#include "workflow_engine/error.hpp"
#include "workflow_engine/shell.hpp"
#include "workflow_engine/validate.hpp"

namespace vorlix::ai {

namespace json = foundation::json;
namespace flow = workflow_engine::flow;

namespace {

// "{}" marks the place for the platform and must occur once. The double braces of {{name}} are
// sent as they stand, since with_platform replaces only "{}" and does no other formatting.
constexpr std::string_view kCommandPrompt =
    R"P(You write terminal commands for {}. Answer with ONE JSON object and nothing else:)P"
    "\n"
    R"P({"title": short title, "command": the command line, "description": one sentence what it does, "risky": true if it deletes, overwrites, uses sudo or changes system settings})P"
    "\n"
    R"P(Use {{name}} placeholders (double braces) for values the user must fill in each time, e.g. {{folder}}. Prefer safe, commonly available tools. Use the language of the request for title and description.)P";

// This text describes the form that generate_workflow parses and validates, so the two must change
// together: a step or field taught here but not accepted there costs a correcting turn. Here too
// "{}" occurs once, in the line on shell steps; the other braces are literal.
constexpr std::string_view kWorkflowPrompt =
    R"P(You design file workflows for VORLIX, a desktop app. The user drops files (mostly images) on a workflow and it runs step by step. Originals are never changed.)P"
    "\n"
    "\n"
    R"P(Answer with ONE JSON object and nothing else:)P"
    "\n"
    R"P({"name": short title (max 40 chars), "description": one sentence, "icon": one of "image","file-text","archive","mail","globe","folder","terminal","workflow", "steps": [...], "output": {"type":"nextToInput"} or {"type":"folder","path":"/abs/or/~/path"}})P"
    "\n"
    "\n"
    R"P("output" is where generated files are written ("nextToInput" = a "VORLIX Output" folder next to the dropped files). Use a folder only if the user names one for the results.)P"
    "\n"
    "\n"
    R"P(Every step has a "source": "previous" (files produced by the step before; the dropped files for step 1), "input" (the dropped files) or "all" (everything produced so far). Step types:)P"
    "\n"
    R"P(- {"type":"image","source":…,"maxWidth":px or 0,"maxHeight":px or 0,"format":"keep"|"jpeg"|"png"|"webp","quality":1-100,"targetKb":number or null,"suffix":"-small"}  new version of each image (never upscales))P"
    "\n"
    R"P(- {"type":"pdf","source":…,"name":"Preview"}  all images combined into one PDF (A4, one per page))P"
    "\n"
    R"P(- {"type":"zip","source":…,"name":"Archive"})P"
    "\n"
    R"P(- {"type":"rename","source":…,"pattern":"{date}-{n:3}"}  renamed copies; tokens {name} {n} {n:3} {date} {ext})P"
    "\n"
    R"P(- {"type":"cleanText","source":…,"action":"text.clean"}  for .txt/.md/.csv/.json files)P"
    "\n"
    R"P(- {"type":"copyTo","source":…,"folder":"~/path"}  copy files into a folder (created if missing). Use this when the user wants results copied/moved somewhere.)P"
    "\n"
    R"P(- {"type":"shell","source":…,"command":"…","perFile":true|false}  only if nothing above can do it. Placeholders are inserted already quoted – never add quotes around them: {file} {files} {name} {stem} {ext} {dir} {out} (output folder). The shell is {}. Never delete or overwrite the user's files; prefer writing into {out}. Steps that put a placeholder inside $((…)), ((…)), $[…], ${…}, $'…', an array subscript, a [[ … ]] test with -eq/-lt/-v or the like, after let or eval or a command named by a variable, as a here-document delimiter, or after a case inside $(…) are refused.)P"
    "\n"
    "\n"
    R"P("Make a smaller version" means an image step with about 1600 px and quality 80 unless the user says otherwise. Example: "smaller copy as image, a preview PDF, then copy both to ~/Shared/Review" →)P"
    "\n"
    R"P({"name":"Review pack","description":"Small JPG and preview PDF, copied to Review","icon":"file-text","steps":[{"type":"image","source":"input","maxWidth":1600,"maxHeight":1600,"format":"jpeg","quality":80,"targetKb":null,"suffix":"-small"},{"type":"pdf","source":"input","name":"Preview"},{"type":"copyTo","source":"all","folder":"~/Shared/Review"}],"output":{"type":"nextToInput"}})P"
    "\n"
    "\n"
    R"P(Use the language of the user's request for name and description.)P";

// Replaces the first "{}": "for {}. Answer" with "Linux (bash)" becomes "for Linux (bash).
// Answer". The prompt must contain the marker, because the position is used without a check.
std::string with_platform(std::string_view prompt, std::string_view platform) {
  const std::size_t at = prompt.find("{}");
  std::string out(prompt.substr(0, at));
  out += platform;
  out += prompt.substr(at + 2);
  return out;
}

// Why one answer could not be used; told to the service in the correcting turn.
class Unusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

json::Value message(std::string_view role, json::Value content) {
  return json::Value::object(
      {{"role", json::Value::of_string(std::string(role))}, {"content", std::move(content)}});
}

// Puts a newline between blocks but not after the last. The flag, rather than a test for empty
// text, keeps the newline after an empty first block: "" and "a" give "\na".
std::string joined_text(const std::vector<json::Value>& blocks) {
  std::string text;
  bool first = true;
  for (std::string_view t : text_blocks(blocks)) {
    if (!first) text += '\n';
    text += t;
    first = false;
  }
  return text;
}

// Reads the object text of an answer as a draft, or throws Unusable.
template <class T>
using Reader = std::function<T(std::string_view object)>;

// Asks, reads, and asks once more if the answer was unusable. The conversation grows from one
// message to three: the request, the assistant's blocks, and the reason they failed. `read` must
// throw Unusable for whatever the model could put right; other exceptions end the draft at once.
template <class T>
T converse(const Client& client, std::string_view model, const std::string& system,
           std::string_view request, const Reader<T>& read) {
  std::vector<json::Value> messages{message("user", json::Value::of_string(std::string(request)))};
  std::string failure;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Outside the try block, so a missing key, a network failure or a refusal is not answered with
    // a second request.
    std::vector<json::Value> blocks = client.ask_model(model, system, messages);
    try {
      // The object found below is a view into this string, so the string has to stay alive until
      // `read` returns.
      const std::string text = joined_text(blocks);
      const std::optional<std::string_view> object = extract_json_object(text);
      if (!object) throw Unusable("no JSON object in the answer");
      return read(*object);
    } catch (const Unusable& e) {
      // The reason is quoted both to the model and in the final error, so it is made printable
      // once, here.
      failure = printable(e.what());
    }
    // The blocks are moved, not copied; the joined text was a copy, so nothing still points into
    // them.
    json::Value content = json::Value::array(std::move(blocks));
    // A huge answer is not worth sending back: it would not come back any better.
    if (attempt == 1 || json::write(content).size() > kMaxQuotedAnswer) break;
    // The assistant's turn goes before the correction, so that roles alternate and "That did not
    // work" refers to the answer just quoted.
    messages.push_back(message("assistant", std::move(content)));
    messages.push_back(message(
        "user", json::Value::of_string("That did not work: " + failure +
                                       ". Answer again with only the corrected JSON object.")));
  }
  // Reached after a second unusable answer or a first one too large to quote; `failure` holds the
  // latest reason.
  throw AiError("Claude\u2019s answer could not be used (" + failure + "). Try rephrasing.");
}

// `parse` reads a whole JSON text; its errors say where the problem is.
template <class F>
auto read_or_unusable(std::string_view object, F&& parse) {
  // Only JSON errors are translated, which makes them correctable by the model; anything else
  // `parse` throws passes through unchanged.
  try {
    return parse(object);
  } catch (const json::Error& e) {
    throw Unusable(std::string("invalid JSON: ") + e.what());
  }
}

}  // namespace

void write_json(json::Writer& w, const CommandDraft& draft) {
  w.begin_object();
  w.key("title").string(draft.title);
  w.key("command").string(draft.command);
  w.key("description").string(draft.description);
  w.key("risky").boolean(draft.risky);
  w.end_object();
}

std::string to_json(const CommandDraft& draft) {
  json::Writer w;
  write_json(w, draft);
  return w.take();
}

CommandDraft read_command_draft(const json::Value& v) {
  const json::Record r(v, "struct CommandDraft", {"title", "command", "description", "risky"});
  CommandDraft draft;
  draft.title = json::as_string(r.required("title"));
  draft.command = json::as_string(r.required("command"));
  if (const json::Value* m = r.optional("description")) draft.description = json::as_string(*m);
  if (const json::Value* m = r.optional("risky")) draft.risky = json::as_bool(*m);
  return draft;
}

// In "Sure: {1} ok" the braces are at 6 and 8, so 8 - 6 + 1 = 3 characters are returned: "{1}".
// This drops any prose or code fence around the object. Two objects in a row come back as one
// span, which the JSON reader then has to judge. The result points into `text`.
std::optional<std::string_view> extract_json_object(std::string_view text) {
  const std::size_t open = text.find('{');
  const std::size_t close = text.rfind('}');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  return text.substr(open, close - open + 1);
}

// Only the last part of the shell's path is named: "/bin/bash" gives "Linux (bash)".
std::string platform_text() {
  return "Linux (" +
         foundation::paths::display(foundation::paths::file_name(terminal::login_shell())) + ")";
}

std::string command_prompt(std::string_view platform) {
  return with_platform(kCommandPrompt, platform);
}

std::string workflow_prompt(std::string_view platform) {
  return with_platform(kWorkflowPrompt, platform);
}

CommandDraft generate_command(const Client& client, std::string_view model,
                              std::string_view request) {
  const std::string_view trimmed = foundation::utf8::trim(request);
  if (trimmed.empty()) throw AiError("Describe what the command should do.");
  // `trimmed` is a view into the caller's request; that is enough, because converse blocks until
  // the draft is finished and copies the text into its first message.
  return converse<CommandDraft>(
      client, model, command_prompt(platform_text()), trimmed, [](std::string_view object) {
        CommandDraft draft = read_or_unusable(object, [](std::string_view text) {
          return json::decode_text(text, read_command_draft);
        });
        // Well-formed JSON can still hold a blank title or command, so this is checked separately
        // and earns a correcting turn. A blank description is accepted.
        if (foundation::utf8::is_blank(draft.title) || foundation::utf8::is_blank(draft.command)) {
          throw Unusable("title and command must not be empty");
        }
        return draft;
      });
}

flow::Workflow generate_workflow(const Client& client, std::string_view model,
                                 std::string_view request) {
  const std::string_view trimmed = foundation::utf8::trim(request);
  if (trimmed.empty()) throw AiError("Describe what the workflow should do.");
  return converse<flow::Workflow>(
      client, model, workflow_prompt(platform_text()), trimmed, [&](std::string_view object) {
        flow::Workflow wf = read_or_unusable(object, flow::parse_workflow);
        // Structure first, then the command template of each shell step; steps of other kinds are
        // passed over. Either check may throw WorkflowError, whose text becomes the reason given
        // to the model.
        try {
          flow::validate_workflow(wf);
          for (const flow::FlowStep& step : wf.steps) {
            if (const auto* sh = std::get_if<flow::FlowStep::Shell>(&step.kind)) {
              flow::check_command_template(sh->command);
            }
          }
        } catch (const workflow_engine::WorkflowError& e) {
          throw Unusable(e.what());
        }
        // Set last, so that whatever the model wrote in these fields is overwritten: a draft can
        // neither take over an existing id nor pass as built in, and its prompt is the user's own
        // wording.
        wf.id.clear();
        wf.builtin = false;
        wf.prompt = std::string(trimmed);
        return wf;
      });
}

}  // namespace vorlix::ai
