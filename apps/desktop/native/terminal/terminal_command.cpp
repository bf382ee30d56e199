/*
 * Converts saved terminal commands to and from JSON. A lone command and a list share one member
 * order and one set of reading rules, because both writers go through write_json and both readers
 * through command_from.
 */
#include "terminal/terminal_command.hpp"

namespace vorlix::terminal {

namespace json = foundation::json;

namespace {

TerminalCommand command_from(const json::Value& v) {
  // An array is read by position, so the order of these names must stay the same as the order of
  // keys in write_json.
  const json::Record r(
      v, "struct TerminalCommand",
      {"id", "title", "command", "description", "cwd", "tags", "createdAt", "lastRun"});
  TerminalCommand c;
  if (const json::Value* m = r.optional("id")) c.id = json::as_string(*m);
  if (const json::Value* m = r.optional("title")) c.title = json::as_string(*m);
  if (const json::Value* m = r.optional("command")) c.command = json::as_string(*m);
  if (const json::Value* m = r.optional("description")) c.description = json::as_string(*m);
  if (const json::Value* m = r.optional("cwd")) c.cwd = json::as_string(*m);
  if (const json::Value* m = r.optional("tags")) c.tags = json::as_strings(*m);
  if (const json::Value* m = r.optional("createdAt")) c.created_at = json::as_i64(*m);
  // An empty last_run is written as null, so this member is read with non_null: null has to come
  // back as no value instead of reaching as_i64.
  if (const json::Value* m = r.non_null("lastRun")) c.last_run = json::as_i64(*m);
  return c;
}

}  // namespace

void write_json(json::Writer& w, const TerminalCommand& c) {
  w.begin_object();
  w.key("id").string(c.id);
  w.key("title").string(c.title);
  w.key("command").string(c.command);
  w.key("description").string(c.description);
  w.key("cwd").string(c.cwd);
  w.key("tags").begin_array();
  for (const std::string& t : c.tags) w.string(t);
  w.end_array();
  w.key("createdAt").integer(c.created_at);
  w.key("lastRun");
  if (c.last_run) {
    w.integer(*c.last_run);
  } else {
    w.null();
  }
  w.end_object();
}

std::string to_json(const TerminalCommand& c) {
  json::Writer w;
  write_json(w, c);
  return w.take();
}

std::string to_json(const std::vector<TerminalCommand>& list) {
  json::Writer w;
  w.begin_array();
  for (const TerminalCommand& c : list) write_json(w, c);
  w.end_array();
  return w.take();
}

TerminalCommand read_terminal_command(const json::Value& v) {
  return command_from(v);
}

std::vector<TerminalCommand> parse_terminal_commands(std::string_view text) {
  return json::decode_text(text, [](const json::Value& v) {
    std::vector<TerminalCommand> list;
    // A bad item throws out of the loop, so the items already collected are dropped with the list
    // and no caller gets a partial result.
    for (const json::Value& item : json::as_array(v)) list.push_back(command_from(item));
    return list;
  });
}

}  // namespace vorlix::terminal
