/*
 * Connects the page's file requests to the file tools, the launcher and the clipboard writer. Each
 * body reads its arguments first, makes the call and encodes the result, leaving failures to
 * travel as exceptions to the dispatcher. Renaming takes two commands: one computes a plan for the
 * page to show, the other applies the plan the page sends back, so no plan is kept here in
 * between.
 */
#include "commands/file_commands.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/answers.hpp"
#include "commands/run_flag.hpp"
#include "file_tools/files.hpp"
#include "file_tools/rename.hpp"
#include "file_tools/rename_rule.hpp"
#include "file_tools/zip.hpp"
#include "foundation/json.hpp"
#include "foundation/paths.hpp"
#include "foundation/time.hpp"

namespace vorlix::commands {

namespace {

namespace json = foundation::json;
namespace paths = foundation::paths;
using platform_integration::Launcher;

// Follows symbolic links, so a link to a folder counts as one. When stat fails, as for a missing
// path, the answer is false.
bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder that holds `path`. A bare name's empty parent would mean the process's working
// folder, which the user never chose, so it counts as none.
std::optional<std::string> parent_folder(const std::string& path) {
  std::optional<std::string> parent = paths::parent(path);
  if (parent && parent->empty()) return std::nullopt;
  return parent;
}

std::string compare(Call& call) {
  const std::string a = call.args().text("a");
  const std::string b = call.args().text("b");
  json::Writer w;
  file_tools::write_json(w, file_tools::compare_files(a, b));
  return w.take();
}

std::string hash(Call& call) {
  const std::string path = call.args().text("path");
  return json::quote(file_tools::sha256_file(path));
}

std::string extract(Call& call) {
  const std::string path = call.args().text("path");
  const std::optional<std::string> folder = parent_folder(path);
  // Refused before the run flag exists: a bare "a.zip" has an empty parent, which parent_folder
  // turns into none.
  if (!folder) throw base::CommandError("no parent folder");
  // Stopped by the cancel command like the other long runs.
  RunFlag flag(call.state(), call.order());
  json::Writer w;
  file_tools::write_json(w, file_tools::extract_zip(path, *folder, &flag.flag()));
  return w.take();
}

std::string zip(Call& call) {
  const std::vector<std::string> sources = call.args().texts("paths");
  const std::string out = call.args().text("outPath");
  return base::count_answer(file_tools::zip_paths(sources, out));
}

std::string open_path(Call& call, Launcher& launcher) {
  const std::string path = call.args().text("path");
  launcher.open(path);
  return base::null_answer();
}

std::string reveal_path(Call& call, Launcher& launcher) {
  const std::string path = call.args().text("path");
  // Checked here so that the page gets a readable message; open_path makes no such check.
  if (!file_tools::exists(path)) throw base::CommandError("This file no longer exists.");
  launcher.reveal(path);
  return base::null_answer();
}

std::string open_terminal(Call& call, Launcher& launcher) {
  const std::string path = call.args().text("path");
  std::string folder = path;
  // A missing path is not a folder either, so it takes this branch too: for a deleted
  // "/home/u/a.txt" the terminal opens in "/home/u" if that still exists.
  if (!is_folder(path)) {
    std::optional<std::string> parent = parent_folder(path);
    if (!parent) throw base::CommandError("no folder");
    folder = std::move(*parent);
  }
  // Needed for the parent taken above, which has not been tested yet.
  if (!is_folder(folder)) throw base::CommandError("This folder no longer exists.");
  launcher.open_terminal(folder, {});
  return base::null_answer();
}

std::string copy_text(Call& call, base::ClipboardWriter& writer) {
  const std::string text = call.args().text("text");
  writer.write_text(text);
  return base::null_answer();
}

std::string rename_plan(Call& call) {
  const std::vector<std::string> sources = call.args().texts("paths");
  const file_tools::RenameRule rule = call.args().record("rule", file_tools::read_rename_rule);
  // The date is read while planning and ends up in the plan, so applying it after midnight UTC
  // still uses the names the page showed.
  return file_tools::to_json(
      file_tools::rename::plan_rename_rule(sources, rule, foundation::today_utc()));
}

std::string rename_apply(Call& call) {
  const std::vector<file_tools::RenamePlan> plan =
      call.args().record("plan", file_tools::read_rename_plans);
  const std::uint64_t renamed = file_tools::apply_rename(plan);
  // Reached only when apply_rename returns; if it throws, the page gets the error and no event.
  call.shell().emit("history-changed");
  return base::count_answer(renamed);
}

}  // namespace

void register_file_commands(Dispatcher& d, LaunchServices services) {
  // The lambdas below keep this reference, so the launcher must live as long as the registered
  // bodies.
  Launcher& launcher = services.launcher;
  d.add("files_compare", compare);
  d.add("file_hash", hash);
  d.add("file_extract", extract);
  d.add("files_zip", zip);
  d.add("open_path", [&launcher](Call& call) { return open_path(call, launcher); });
  d.add("reveal_path", [&launcher](Call& call) { return reveal_path(call, launcher); });
  d.add("open_terminal", [&launcher](Call& call) { return open_terminal(call, launcher); });
  add_if(d, "copy_text", services.writer, copy_text);
  d.add("files_rename_plan", rename_plan);
  d.add("files_rename_apply", rename_apply);
}

}  // namespace vorlix::commands
