#include "commands/command_table.hpp"

#include <array>

namespace vorlix::commands {

namespace {

constexpr Runs I = Runs::Inline;
constexpr Runs T = Runs::Task;

constexpr std::array kCommands = {
    // history and items
    CommandSpec{"history_list", T},  // a newer search stops an older one (Store::list)
    CommandSpec{"item_get", I},
    CommandSpec{"item_copy", T},  // waits for the clipboard's owner thread; decodes images
    CommandSpec{"item_set_pinned", I},
    CommandSpec{"item_set_favorite", I},
    CommandSpec{"item_set_title", I},
    CommandSpec{"item_update_text", I},
    CommandSpec{"items_delete", T},   // deletes image files
    CommandSpec{"history_clear", T},  // deletes image files, VACUUM
    CommandSpec{"history_stats", I},
    CommandSpec{"items_export", T},  // writes one file per item
    CommandSpec{"recent_source_apps", I},
    CommandSpec{"collection_add_paths", T},  // one save per dropped file
    // capture state, permission, application
    CommandSpec{"monitor_set_paused", I},
    CommandSpec{"request_paste_permission", I},
    CommandSpec{"paste_permission", I},
    CommandSpec{"hide_window", I},
    CommandSpec{"frontmost_before_open", I},
    CommandSpec{"quit_app", I},
    // collections and snippets
    CommandSpec{"collections_list", I},
    CommandSpec{"collection_create", I},
    CommandSpec{"collection_update", I},
    CommandSpec{"collection_delete", I},
    CommandSpec{"collection_add", I},
    CommandSpec{"collection_remove", I},
    CommandSpec{"collection_reorder", I},
    CommandSpec{"snippets_list", I},
    CommandSpec{"snippet_save", I},
    CommandSpec{"snippet_delete", I},
    CommandSpec{"snippet_use", T},
    // settings and windows
    CommandSpec{"settings_get", I},
    CommandSpec{"settings_set", I},
    CommandSpec{"island_set_pinned", I},
    CommandSpec{"island_collapsed", I},
    CommandSpec{"island_toggle_main", I},
    CommandSpec{"island_set_size", I},
    CommandSpec{"peek_open_main", I},
    CommandSpec{"peek_hide", I},
    // capture, paste and the paste stack
    CommandSpec{"item_paste", T},
    CommandSpec{"paste_replace", T},
    CommandSpec{"paste_text", T},
    CommandSpec{"image_paste", T},
    CommandSpec{"images_import", T},
    CommandSpec{"monitor_status", I},
    CommandSpec{"stack_get", I},
    CommandSpec{"stack_add", I},
    CommandSpec{"stack_remove", I},
    CommandSpec{"stack_set_order", I},
    CommandSpec{"stack_clear", I},
    CommandSpec{"stack_reset_cursor", I},
    CommandSpec{"stack_set_options", I},
    CommandSpec{"stack_paste_next", T},
    CommandSpec{"stack_combine", I},
    CommandSpec{"stack_save_collection", I},
    // text actions
    CommandSpec{"actions_list", I},
    CommandSpec{"action_run_text", T},  // a pretty-printed result can be a hundred times its input
    // file and image tools
    CommandSpec{"image_presets", I},
    CommandSpec{"images_process", T},
    CommandSpec{"image_to_clipboard", T},
    CommandSpec{"images_pdf", T},
    CommandSpec{"images_zip", T},
    CommandSpec{"images_save", T},  // copies image files
    CommandSpec{"image_info", I},
    CommandSpec{"files_zip", T},
    CommandSpec{"file_extract", T},
    CommandSpec{"file_hash", T},
    CommandSpec{"files_compare", T},
    CommandSpec{"files_rename_plan", I},
    CommandSpec{"files_rename_apply", T},  // renames many files
    CommandSpec{"copy_text", I},
    CommandSpec{"reveal_path", I},
    CommandSpec{"open_path", I},
    CommandSpec{"open_terminal", I},
    // droplets and workflows
    CommandSpec{"droplets_list", I},
    CommandSpec{"droplet_save", I},
    CommandSpec{"droplet_delete", I},
    CommandSpec{"builtins_hidden", I},
    CommandSpec{"builtins_restore", I},
    CommandSpec{"droplet_run", T},
    CommandSpec{"droplet_cancel", I},
    CommandSpec{"workflows_list", I},
    CommandSpec{"workflow_save", I},
    CommandSpec{"workflow_delete", I},
    CommandSpec{"workflow_run", T},
    // saved terminal commands and drafting
    CommandSpec{"commands_list", I},
    CommandSpec{"command_save", I},
    CommandSpec{"command_delete", I},
    CommandSpec{"command_run", T},
    CommandSpec{"command_open_terminal", I},
    CommandSpec{"command_paste", T},
    CommandSpec{"command_cancel", I},
    CommandSpec{"ai_status", T},   // reads the keyring
    CommandSpec{"ai_set_key", T},  // writes the keyring
    CommandSpec{"ai_command", T},
    CommandSpec{"ai_workflow", T},
};

static_assert(kCommands.size() == 95);

}  // namespace

std::span<const CommandSpec> command_table() {
  return kCommands;
}

const CommandSpec* find_command(std::string_view name) {
  for (const CommandSpec& c : kCommands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace vorlix::commands
