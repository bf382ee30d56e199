// Running a workflow over dropped files.
//
// The steps run in order. Each takes its files by its source: the files the step before
// produced ("previous"; the dropped files until some step produced something), the dropped
// files ("input"), or everything produced so far ("all"; the previous list until then). The
// dropped files are never changed: images are written as new versions, renames and copies are
// copies, cleaned text goes to new files. One failing item never ends the run.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"
#include "workflow_engine/run.hpp"
#include "workflow_engine/workflow.hpp"

namespace workflow_engine::flow {

// How long one command of a shell step may run.
inline constexpr std::chrono::seconds shell_step_limit{300};

// The result of a workflow run. JSON {"outputDir","outputs","errors","logs","cancelled"}.
struct FlowReport {
  std::string output_dir;           // display text
  std::vector<OutputFile> outputs;  // every file a step produced, in order; never a source
  std::vector<ItemError> errors;    // in the order they happened
  // One entry per shell command run ("$ {line}", then its trimmed output and error output on
  // lines of their own), and "Step {n}: no images to process" / "Step {n}: no images for the
  // PDF" for image and PDF steps that found no image.
  std::vector<std::string> logs;
  bool cancelled = false;

  bool operator==(const FlowReport&) const = default;
};

void write_json(foundation::json::Writer& w, const FlowReport& report);
std::string to_json(const FlowReport& report);

// Runs `workflow` over `inputs` (in the order received). Steps that write into `output_dir`
// create it when they need it; a shell step runs there when it exists, else in the folder of its
// first file, else in ".". `today` fills the {date} token of rename steps.
//
// Progress: before each step (done = steps begun before it, current = its label) and once at
// the end (done = total = the number of steps, current ""), also after a cancel.
// `cancel` is read before each step, before each image of an image step, before each command of
// a shell step, inside a running command (which is then killed), and once after the last step.
//
// Per-item failures become ItemErrors, among them:
//   "output folder: {system text}"              (the output folder) the step does nothing more
//   "not readable as UTF-8 text: {reason}"      (the file) clean-text input; a file over
//                                               64 MiB is refused unread ("the file is larger
//                                               than 64 MiB")
//   "could not create folder: {system text}"    (the target) copy-to target
//   "could not start the shell: {reason}"       (the working folder)
//   "command timed out after 5 minutes"         (the working folder)
//   "command failed (exit code {n})"            (the working folder; "–" when killed)
// Throws only WorkflowError::Kind::Invalid from validate_workflow(), before anything happens.
FlowReport run_workflow(const Workflow& workflow, const std::vector<std::string>& inputs,
                        std::string_view output_dir, std::string_view today,
                        const std::atomic<bool>& cancel, const ProgressFn& progress);

}  // namespace workflow_engine::flow
