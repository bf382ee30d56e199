// Running a droplet over dropped files, and the records that droplet and workflow runs report.
//
// A run checks the droplet, sorts the dropped paths into taken and skipped ones, creates the
// output folder, handles every taken input in one pass (all image steps merged into one set of
// options, so each image is decoded and encoded once; or the text actions in turn; or a copy
// under a new name), then runs the closing ZIP or PDF step over the per-input results. One
// failing input never ends the run: it becomes an ItemError.
//
// Texts made from paths are display texts (invalid UTF-8 as U+FFFD); a path's "file-name text"
// is the display text of foundation::paths::file_name ("" for "/" or "a/..").
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"
#include "workflow_engine/droplet.hpp"
#include "workflow_engine/output.hpp"

namespace workflow_engine {

// One produced file. JSON {"path","bytes","source"}, "source" null when absent.
struct OutputFile {
  std::string path;  // display text
  std::uint64_t bytes = 0;
  std::optional<std::string> source;  // the input it was made from; none for one made of many

  bool operator==(const OutputFile&) const = default;
};

// One failure. JSON {"path","message"}.
struct ItemError {
  std::string path;  // the failed input, or the folder or file the failing step wrote to
  std::string message;

  bool operator==(const ItemError&) const = default;
};

// The result of a droplet run. JSON {"outputDir","outputs","errors","skipped","bytesBefore",
// "bytesAfter","cancelled"}.
struct RunReport {
  std::string output_dir;            // display text
  std::vector<OutputFile> outputs;   // in the order made
  std::vector<ItemError> errors;     // failed inputs in input order, then the closing step
  std::vector<std::string> skipped;  // dropped paths the droplet does not take, in drop order
  std::uint64_t bytes_before = 0;    // the inputs handled successfully
  std::uint64_t bytes_after = 0;     // the listed per-input results, or the closing file
  bool cancelled = false;

  bool operator==(const RunReport&) const = default;
};

// One progress report, the payload of the progress events. JSON {"done","total","current"}.
struct RunProgress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::string current;  // what is being worked on; empty in the last report

  bool operator==(const RunProgress&) const = default;
};

// Called on the runner's thread, in order.
using ProgressFn = std::function<void(RunProgress)>;

// Runs `droplet` over `paths` (in drop order; folders allowed) into `output_dir`. `today` fills
// the {date} token of rename patterns. `cancel` is only read: before each taken input and before
// the closing step, never while one is handled.
//
// Progress: before each taken input (done = its index, current = its file-name text), before
// the closing step (done = inputs, current = the step's label), and once at the end (done =
// total, current ""). total counts the taken inputs plus 1 for a closing step.
//
// Throws WorkflowError: Invalid from validate() before anything happens; OutputFolder when the
// folder cannot be created (only once some path is taken: with none taken the report holds just
// outputDir and skipped, and nothing is created or reported). A cancelled run returns its report
// with `cancelled` set and no further progress; what was written stays, including per-input
// results meant for the closing step, which are not listed.
//
// With working steps and a closing step the per-input results are the closing step's material
// and are deleted after it, whether it succeeded or not; a ZIP droplet without working steps
// packs the dropped originals and deletes nothing.
RunReport run(const Droplet& droplet, const std::vector<std::string>& paths,
              std::string_view output_dir, std::string_view today, const std::atomic<bool>& cancel,
              const ProgressFn& progress);

// The output folder of a run: a chosen folder whose path is not blank, exactly as written;
// else "VORLIX Output" in the folder of the first path ("VORLIX Output" alone for a bare name);
// else (no paths, or a first path that is a root) "VORLIX Output" in $TMPDIR or "/tmp".
// Creates nothing.
std::string resolve_output(const OutputTarget& target, const std::vector<std::string>& paths);

// Today's UTC date, "YYYY-MM-DD", for the {date} token.
std::string today_utc();

void write_json(foundation::json::Writer& w, const OutputFile& file);
void write_json(foundation::json::Writer& w, const ItemError& error);
void write_json(foundation::json::Writer& w, const RunReport& report);
void write_json(foundation::json::Writer& w, const RunProgress& progress);
std::string to_json(const RunReport& report);
std::string to_json(const RunProgress& progress);

}  // namespace workflow_engine
