// The collection commands: collections_list, collection_create, collection_update,
// collection_delete, collection_add, collection_remove, collection_reorder. Each runs one store
// operation under the store lock and, when it changed the collections, sends
// "collections-changed" after releasing it (collection_reorder sends nothing: the page that
// reordered already shows the new order). Dropped files are added by collection_add_paths,
// with the history commands.
#pragma once

#include "commands/dispatcher.hpp"

namespace vorlix::commands {

void register_collection_commands(Dispatcher& d);

}  // namespace vorlix::commands
