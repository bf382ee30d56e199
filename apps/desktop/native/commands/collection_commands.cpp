/*
 * Serves the collection commands as thin layers over the store: read the arguments, make one store
 * call, answer in JSON. Handlers that create, edit, delete or change membership finish through
 * changed(), which sends the pages an event; list and reorder answer without one.
 */
#include "commands/collection_commands.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/json.hpp"

namespace vorlix::commands {

namespace {

namespace json = foundation::json;

std::string integer_answer(std::int64_t n) {
  json::Writer w;
  w.integer(n);
  return w.take();
}

// Called after the store call has returned and its lock is released, so a store error sends no
// event and listeners do not run against a held lock. The answer passes through unchanged.
std::string changed(Call& call, std::string answer) {
  call.shell().emit("collections-changed");
  return answer;
}

std::string list(Call& call) {
  std::vector<clipboard_core::Collection> collections;
  {
    // Listing takes the store's read access, where the changing commands use lock_store(). The
    // braces end it before the JSON is built, which needs only the local copy.
    auto store = call.state().read_store();
    collections = store->collections();
  }
  return clipboard_core::to_json(collections);
}

std::string create(Call& call) {
  const std::string name = call.args().text("name");
  const std::string icon = call.args().text("icon");
  const std::string color = call.args().text("color");
  std::int64_t id = 0;
  {
    // The braces limit the lock to the store call; the id is declared outside them so that it
    // outlives the lock.
    auto store = call.state().lock_store();
    id = store->create_collection(name, icon, color);
  }
  return changed(call, integer_answer(id));
}

std::string update(Call& call) {
  const std::int64_t id = call.args().id("id");
  const std::string name = call.args().text("name");
  const std::string icon = call.args().text("icon");
  const std::string color = call.args().text("color");
  {
    auto store = call.state().lock_store();
    store->update_collection(id, name, icon, color);
  }
  return changed(call, "null");
}

std::string remove_collection(Call& call) {
  const std::int64_t id = call.args().id("id");
  {
    auto store = call.state().lock_store();
    store->delete_collection(id);
  }
  return changed(call, "null");
}

std::string add(Call& call) {
  const std::int64_t id = call.args().id("id");
  const std::vector<std::int64_t> items = call.args().ids("items");
  std::uint64_t added = 0;
  {
    auto store = call.state().lock_store();
    // The answer is the count the store reports, not the length of the list sent.
    added = store->add_to_collection(id, items);
  }
  json::Writer w;
  w.unsigned_integer(added);
  return changed(call, w.take());
}

std::string remove_items(Call& call) {
  const std::int64_t id = call.args().id("id");
  const std::vector<std::int64_t> items = call.args().ids("items");
  {
    auto store = call.state().lock_store();
    store->remove_from_collection(id, items);
  }
  return changed(call, "null");
}

std::string reorder(Call& call) {
  const std::int64_t id = call.args().id("id");
  const std::vector<std::int64_t> items = call.args().ids("items");
  // No inner braces are needed here: nothing is emitted afterwards, so the lock can last until the
  // return.
  auto store = call.state().lock_store();
  store->reorder_collection(id, items);
  return "null";
}

}  // namespace

void register_collection_commands(Dispatcher& d) {
  d.add("collections_list", list);
  d.add("collection_create", create);
  d.add("collection_update", update);
  // collection_delete drops the collection itself, while collection_remove below only takes
  // entries out of one.
  d.add("collection_delete", remove_collection);
  d.add("collection_add", add);
  d.add("collection_remove", remove_items);
  d.add("collection_reorder", reorder);
}

}  // namespace vorlix::commands
