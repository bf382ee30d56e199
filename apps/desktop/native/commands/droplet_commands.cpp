/*
 * Serves the droplet commands by reading the arguments, passing them to one shared SavedRecords
 * value and turning the result into JSON. Saving, removing, finding and merging go through that
 * value, which is built from settings keys, an id prefix and two functions; the AppState is passed
 * in with each call. A run looks up its droplet, settles the output folder and hands both to the
 * workflow engine, with a flag for cancelling and a callback for progress.
 */
#include "commands/droplet_commands.hpp"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/settings_table.hpp"
#include "commands/run_flag.hpp"
#include "commands/saved_records.hpp"
#include "foundation/utf8.hpp"
#include "workflow_engine/builtins.hpp"
#include "workflow_engine/run.hpp"
#include "workflow_engine/shell.hpp"
#include "workflow_engine/validate.hpp"

namespace vorlix::commands {

namespace {

namespace we = workflow_engine;
using we::Droplet;

constexpr detail::SavedRecords<Droplet> droplets{kDropletsKey, kHiddenDropletsKey, "custom-",
                                                 we::builtin_droplets, we::parse_droplets};

// ---- commands -------------------------------------------------------------------------------

std::string list(Call& call) {
  return we::to_json(load_droplets(call.state()));
}

std::string save(Call& call) {
  Droplet droplet = call.args().record("droplet", we::read_droplet);
  // Validation comes before the store call, so a droplet it rejects by throwing is never saved.
  we::validate(droplet);
  return we::to_json(droplets.save(call.state(), std::move(droplet)));
}

std::string remove(Call& call) {
  const std::string id = call.args().text("id");
  const bool hide = call.args().flag("remove");
  droplets.remove(call.state(), id, hide);
  return "null";
}

std::string hidden_counts(Call& call) {
  foundation::json::Writer w;
  w.begin_array();
  // Sizes are written, not the ids: two hidden droplets and no hidden workflows give [2,0].
  w.unsigned_integer(load_hidden_ids(call.state(), kHiddenDropletsKey).size());
  w.unsigned_integer(load_hidden_ids(call.state(), kHiddenWorkflowsKey).size());
  w.end_array();
  return w.str();
}

std::string restore(Call& call) {
  const std::string kind = call.args().text("kind");
  save_hidden_ids(call.state(), kind == "workflows" ? kHiddenWorkflowsKey : kHiddenDropletsKey, {});
  call.shell().emit("workflows-changed");
  return "null";
}

std::string run(Call& call) {
  const std::string id = call.args().text("id");
  const std::vector<std::string> paths = call.args().texts("paths");
  const Droplet droplet = droplets.find(call.state(), id, "droplet not found");
  // Checked after the lookup, so an unknown id is reported even when no paths came with it.
  if (paths.empty()) throw base::CommandError("Drop files onto the droplet to run it.");
  const std::string out = detail::output_folder(droplet.output, paths);
  RunFlag flag(call.state(), call.order());
  shell::Shell& shell = call.shell();
  // Already on a pool thread: the run blocks nobody, and its events are queued before the answer.
  return we::to_json(we::run(
      droplet, paths, out, we::today_utc(), flag.flag(),
      [&shell](const we::RunProgress& p) { shell.emit("droplet-progress", we::to_json(p)); }));
}

std::string cancel(Call& call) {
  // Runs inline on the main thread, so it gets through while a run occupies a pool thread.
  cancel_runs(call.state(), call.order());
  return "null";
}

}  // namespace

std::vector<Droplet> load_droplets(AppState& state) {
  return droplets.merged(state);
}

namespace detail {

std::string output_folder(const we::OutputTarget& output, const std::vector<std::string>& paths) {
  if (const auto* folder = std::get_if<we::OutputTarget::Folder>(&output.kind)) {
    // A chosen folder whose path is blank, such as a few spaces, does not count as chosen and
    // falls through to resolve_output.
    if (!foundation::utf8::is_blank(folder->path)) return we::flow::expand_home(folder->path);
  }
  return we::resolve_output(output, paths);
}

}  // namespace detail

void register_droplet_commands(Dispatcher& d) {
  d.add("droplets_list", list);
  d.add("droplet_save", save);
  d.add("droplet_delete", remove);
  d.add("builtins_hidden", hidden_counts);
  d.add("builtins_restore", restore);
  d.add("droplet_run", run);
  d.add("droplet_cancel", cancel);
}

}  // namespace vorlix::commands
