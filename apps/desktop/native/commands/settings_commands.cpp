#include "commands/settings_commands.hpp"

#include <exception>
#include <string>

#include "app/floating_windows.hpp"
#include "app/settings_table.hpp"
#include "foundation/utf8.hpp"

namespace vorlix::commands {

namespace {

Settings normalise_choices(Settings s) {
  if (s.opacity < 60) s.opacity = 60;
  if (s.opacity > 100) s.opacity = 100;
  if (s.after_paste != "off" && s.after_paste != "list" && s.after_paste != "open") {
    s.after_paste = "list";
  }
  if (s.peek_style != "card") s.peek_style = "glass";
  if (s.language != "en" && s.language != "de" && s.language != "system") s.language = "system";
  return s;
}

Settings normalise_ai_model(Settings s) {
  if (foundation::utf8::is_blank(s.ai_model)) s.ai_model = Settings{}.ai_model;
  return s;
}

// What can be refused (a shortcut another program holds, the autostart entry, the store) is
// done first and undone when a later step refuses, so a refused change leaves nothing of itself
// applied; what cannot fail is applied only once the record is stored.
std::string set_settings(Call& call, AppHooks& hooks) {
  Settings next = call.args().record("settings", read_settings);
  AppState& state = call.state();
  shell::Shell& shell = call.shell();
  const Settings old = state.settings();
  next = normalise_ai_model(normalise_choices(std::move(next)));

  const bool shortcuts_changed =
      next.shortcut != old.shortcut || next.queue_shortcut != old.queue_shortcut;
  const auto restore_shortcuts = [&] {
    try {
      hooks.register_shortcuts(old);
    } catch (const std::exception&) {
      // The first failure is the one the user needs to hear about.
    }
  };
  if (shortcuts_changed) {
    try {
      hooks.register_shortcuts(next);
    } catch (const std::exception& e) {
      restore_shortcuts();
      throw base::CommandError(std::string("Shortcut could not be registered (") + e.what() +
                               "). It may be used by another app.");
    }
  }
  const bool login_changed = next.launch_at_login != old.launch_at_login;
  if (login_changed) {
    try {
      shell.set_launch_at_login(next.launch_at_login);
    } catch (const std::exception& e) {
      if (shortcuts_changed) restore_shortcuts();
      throw base::CommandError(std::string("Launch at login could not be changed: ") + e.what());
    }
  }
  try {
    auto store = state.lock_store();
    save_settings(*store, next);
  } catch (const std::exception&) {
    if (login_changed) {
      try {
        shell.set_launch_at_login(old.launch_at_login);
      } catch (const std::exception&) {
        // The store's refusal is the one to report.
      }
    }
    if (shortcuts_changed) restore_shortcuts();
    throw;
  }

  if (next.show_in_dock != old.show_in_dock) {
    try {
      shell.set_show_in_taskbar(next.show_in_dock);
    } catch (const std::exception&) {
      // Cosmetic; the rest of the record still applies.
    }
  }
  if (next.theme != old.theme) hooks.apply_theme(next.theme);
  if (floating_windows_inputs_differ(old, next)) hooks.arrange_windows(next);
  if (next.island != old.island) hooks.set_island_visible(next.island);
  state.replace_settings(next);
  if (next.history_limit != old.history_limit || next.retention_days != old.retention_days) {
    // Removing and unlinking many entries takes long: it runs on the worker pool, which tells
    // the pages again once it has removed something.
    shell.emit("history-changed");
    state.enforce_retention_soon([&shell](std::uint64_t removed) {
      if (removed > 0) shell.emit("history-changed");
    });
  }
  if (next.language != old.language) hooks.update_tray(state.paused.load());
  std::string stored = to_json(next);
  shell.emit("settings-changed", stored);
  // Turned off from inside the island, which is about to hide: the palette takes over, or the
  // user would be left with no window at all.
  if (old.island && !next.island && call.window() == shell::kIsland) hooks.show_palette();
  return stored;
}

}  // namespace

void register_settings_commands(Dispatcher& d, AppHooks& hooks) {
  d.add("settings_get", [](Call& call) { return to_json(call.state().settings()); });
  d.add("settings_set", [&hooks](Call& call) { return set_settings(call, hooks); });
}

}  // namespace vorlix::commands
