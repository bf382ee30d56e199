/*
 * Passes one dispatcher through the register functions of the command groups, giving a group just
 * the services it takes: clipboard writer, shell hooks, launcher, permission, secrets or the
 * assistant's options. The groups that paste or copy share the single writer in `s`, and settings,
 * history and window commands share the same hooks. Collections, droplets and workflows get
 * nothing but the dispatcher.
 */
#include "root/registration.hpp"

#include "commands/action_commands.hpp"
#include "commands/ai_commands.hpp"
#include "commands/collection_commands.hpp"
#include "commands/droplet_commands.hpp"
#include "commands/file_commands.hpp"
#include "commands/history_commands.hpp"
#include "commands/image_commands.hpp"
#include "commands/image_paste_commands.hpp"
#include "commands/paste_commands.hpp"
#include "commands/replace_commands.hpp"
#include "commands/settings_commands.hpp"
#include "commands/snippet_commands.hpp"
#include "commands/stack_commands.hpp"
#include "commands/terminal_commands.hpp"
#include "commands/window_commands.hpp"
#include "commands/workflow_commands.hpp"

namespace vorlix {

void register_commands(commands::Dispatcher& d, const CommandServices& s) {
  namespace c = commands;
  // Refers into `s` instead of copying, so the members handed on below belong to the caller's
  // CommandServices.
  const platform_integration::Platform& p = s.platform;
  c::register_settings_commands(d, s.hooks);
  c::register_history_commands(d, {s.hooks, p.permission, &s.writer});
  c::register_collection_commands(d);
  c::register_snippet_commands(d, &s.writer);
  c::register_paste_commands(d, {s.writer, p.permission});
  c::register_stack_commands(d, s.writer);
  c::register_image_paste_commands(d, s.writer);
  c::register_replace_command(d, s.writer);
  c::register_action_commands(d, &s.writer);
  c::register_image_commands(d, s.writer);
  c::register_file_commands(d, {p.launcher, &s.writer});
  c::register_droplet_commands(d);
  c::register_workflow_commands(d);
  c::register_terminal_commands(d, {p.launcher, &s.writer});
  c::register_ai_commands(d, {p.secrets, s.ai});
  c::register_window_commands(d, p.apps, s.hooks);
}

}  // namespace vorlix
