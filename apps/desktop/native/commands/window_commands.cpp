#include "commands/window_commands.hpp"

#include "app/island.hpp"
#include "paste/paste_list.hpp"
#include "shell/placement.hpp"

namespace vorlix::commands {

namespace {

void reactivate_previous(Call& call, platform_integration::Apps& apps) {
  shell::Shell& shell = call.shell();
  if (!shell.has_window(shell::kIsland)) return;
  // The user may have clicked into another application meanwhile: leave that one in front.
  if (shell.is_window_focused(shell::kIsland) != true) return;
  const std::optional<AppRecord> previous = call.state().previous_app();
  const bool back = previous && !previous->id.empty() && apps.activate(previous->id);
  // Folded, the island takes no keys again.
  shell.order_front(shell::kIsland);
  // With no application to go back to it would keep the keyboard, and the palette shortcut, which
  // folds a focused island, could not open it again. Not while an application is being activated:
  // the window manager may already have moved the keyboard there, and taking it to the pointer
  // then leaves it where the window manager does not know it is (the copies that follow count as
  // the island's, and xfwm4 ignores a request to activate the window it thinks is active).
  if (!back) shell.release_focus(shell::kIsland);
}

}  // namespace

void register_window_commands(Dispatcher& d, platform_integration::Apps& apps, AppHooks& hooks) {
  d.add("island_set_pinned", [](Call& call) {
    const bool pinned = call.args().flag("pinned");
    call.state().island_pinned.store(pinned);
    return std::string("null");
  });
  d.add("island_collapsed", [&apps](Call& call) {
    reactivate_previous(call, apps);
    return std::string("null");
  });
  d.add("island_toggle_main", [](Call& call) {
    open_island_app(call.shell());
    return std::string("null");
  });
  d.add("island_set_size", [](Call& call) {
    const double width = call.args().number("width");
    const double height = call.args().number("height");
    const shell::Size size = shell::clamp_island_request(width, height);
    place_island(call.shell(), size.width, size.height);
    return std::string("null");
  });
  d.add("peek_hide", [](Call& call) {
    paste::hide_paste_list(call.shell());
    return std::string("null");
  });
  d.add("peek_open_main", [&hooks](Call& call) {
    paste::hide_paste_list(call.shell());
    hooks.show_palette();
    return std::string("null");
  });
}

}  // namespace vorlix::commands
