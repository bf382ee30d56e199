/*
 * Runs the steps of a workflow one after another and gathers outputs, errors and logs in one
 * report. For each step run_workflow picks the files its source asks for and hands them to
 * FlowRunner::step, which calls the run overload for the step's kind and returns the paths
 * produced. Those paths go into the report and become the input of later steps. Tool errors caught
 * within a step are recorded and the workflow goes on, while a shared cancel flag is polled
 * between steps and inside the image and shell loops.
 */
#include "workflow_engine/flow_run.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "action_engine/error.hpp"
#include "action_engine/text.hpp"
#include "file_tools/error.hpp"
#include "file_tools/files.hpp"
#include "file_tools/rename.hpp"
#include "file_tools/zip.hpp"
#include "files.hpp"
#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"
#include "image_tools/error.hpp"
#include "image_tools/files.hpp"
#include "image_tools/pdf.hpp"
#include "image_tools/process_file.hpp"
#include "labels.hpp"
#include "workflow_engine/error.hpp"
#include "workflow_engine/shell.hpp"
#include "workflow_engine/validate.hpp"

namespace workflow_engine::flow {

namespace paths = foundation::paths;
using Files = std::vector<std::string>;

namespace {

Files images_among(const Files& files) {
  Files out;
  for (const std::string& f : files) {
    if (image_tools::is_supported_image(f)) out.push_back(f);
  }
  return out;
}

Files regular_files_among(const Files& files) {
  Files out;
  for (const std::string& f : files) {
    if (detail::is_regular_file(f)) out.push_back(f);
  }
  return out;
}

// Holds what the step handlers share: the output folder, the report and the files produced by the
// current step. Paths stay in their own bytes for file calls and are turned into display text only
// for the report. The cancel flag is held by reference, so it must outlive the runner.
class FlowRunner {
 public:
  FlowRunner(std::string_view output_dir, std::string_view today, const std::atomic<bool>& cancel)
      : out_(output_dir), today_(today), cancel_(cancel) {
    report_.output_dir = paths::display(out_);
  }

  FlowReport& report() { return report_; }

  // Relaxed order is enough because the flag only asks for a stop and no other data is published
  // through it.
  bool cancel_set() const { return cancel_.load(std::memory_order_relaxed); }

  // Runs one step over `files` and returns what it wrote, in order.
  Files step(const FlowStep& step, std::size_t number, const Files& files) {
    // The last call moved this vector out, which leaves its contents unspecified, so it must be
    // cleared before the handlers append to it.
    produced_.clear();
    number_ = number;
    // The overload is chosen by the variant's current type, so a new step kind does not compile
    // until it has its own run.
    std::visit([&](const auto& kind) { run(kind, files); }, step.kind);
    return std::move(produced_);
  }

 private:
  void error(std::string_view path, std::string message) {
    report_.errors.push_back({paths::display(path), std::move(message)});
  }

  void log(std::string entry) { report_.logs.push_back(std::move(entry)); }

  std::string step_note(std::string_view what) const {
    return "Step " + detail::decimal(number_) + ": " + std::string(what);
  }

  // Each step that writes there makes the folder itself, and reports its own failure.
  bool make_output_folder() {
    int e = detail::make_dirs(out_);
    if (e != 0) error(out_, "output folder: " + paths::os_error_text(e));
    return e == 0;
  }

  void run(const FlowStep::Image& step, const Files& files) {
    Files images = images_among(files);
    if (images.empty()) return log(step_note("no images to process"));
    if (!make_output_folder()) return;
    image_tools::ImageOptions options;
    // Zero stands for no limit given, so the option keeps its default instead of becoming a width
    // of 0.
    if (step.max_width != 0) options.max_width = step.max_width;
    if (step.max_height != 0) options.max_height = step.max_height;
    options.format = step.format;
    options.quality = step.quality;
    options.target_kb = step.target_kb;
    options.rotate = 0;
    for (const std::string& image : images) {
      // Images written before the cancel stay in produced_ and are still returned and reported.
      if (cancel_set()) return;
      try {
        image_tools::ProcessResult r = image_tools::process_file(image, options, out_, step.suffix);
        // The result names the written file by its display text; its name is valid UTF-8, so
        // the folder's own bytes are kept.
        produced_.push_back(paths::join(out_, paths::file_name(r.output)));
      } catch (const image_tools::ImageError& e) {
        // One failing image is recorded and the loop goes on with the next.
        error(image, e.what());
      }
    }
  }

  void run(const FlowStep::Pdf& step, const Files& files) {
    Files images = images_among(files);
    if (images.empty()) return log(step_note("no images for the PDF"));
    if (!make_output_folder()) return;
    // The name is chosen first, and IfExists::Fail covers the gap until the document is written: a
    // file that takes the name meanwhile must not be replaced.
    std::string document = file_tools::unique_path(out_, step.name, "pdf");
    try {
      image_tools::pdf::images_to_pdf(images, document, 88, image_tools::IfExists::Fail);
      // Reached only when the document was written, so a failed one is never passed on to later
      // steps.
      produced_.push_back(document);
    } catch (const image_tools::ImageError& e) {
      error(document, e.what());
    }
  }

  void run(const FlowStep::Zip& step, const Files& files) {
    // The list goes to the archive unfiltered, whereas rename and copy steps keep regular files
    // only. An empty list ends the step without a note.
    if (files.empty() || !make_output_folder()) return;
    std::string archive = file_tools::unique_path(out_, step.name, "zip");
    try {
      file_tools::zip_paths(files, archive);
      produced_.push_back(archive);
    } catch (const file_tools::FileError& e) {
      error(archive, e.what());
    }
  }

  void run(const FlowStep::Rename& step, const Files& files) {
    Files regular = regular_files_among(files);
    if (regular.empty() || !make_output_folder()) return;
    // Planned over the filtered list, so that plan[i] belongs to regular[i]. Only the file name of
    // each planned target is used; the copy goes to the output folder.
    std::vector<file_tools::RenamePlan> plan =
        file_tools::plan_rename(regular, step.pattern, 1, today_);
    // A problem noted in the plan does not stop the copy: copy_as picks a free name.
    for (std::size_t i = 0; i < regular.size() && i < plan.size(); ++i) {
      copy_into(regular[i], out_, paths::file_name(plan[i].to));
    }
  }

  void run(const FlowStep::CleanText& step, const Files& files) {
    Files texts;
    for (const std::string& f : files) {
      if (is_text_file(f)) texts.push_back(f);
    }
    if (texts.empty() || !make_output_folder()) return;
    for (const std::string& file : texts) {
      std::string reason;
      // Each file is read and cleaned by itself, so one that is unreadable or refused by the
      // action costs only its own output.
      std::optional<std::string> text = detail::read_utf8(file, reason);
      if (!text) {
        error(file, std::move(reason));
        continue;
      }
      try {
        std::string cleaned = action_engine::text::run(step.action, *text);
        // Stem and extension come from the input, so the cleaned file keeps both; a name without
        // an extension passes "".
        produced_.push_back(file_tools::write_text(
            out_, paths::stem(file), detail::extension_text(paths::file_name(file)), cleaned));
      } catch (const action_engine::TextError& e) {
        error(file, e.what());
      } catch (const file_tools::FileError& e) {
        error(file, e.what());
      }
    }
  }

  void run(const FlowStep::CopyTo& step, const Files& files) {
    // The files go to the step's own folder and not to out_, so this step does not create the
    // output folder.
    const std::string target = expand_home(step.folder);
    if (int e = detail::make_dirs(target); e != 0) {
      return error(target, "could not create folder: " + paths::os_error_text(e));
    }
    for (const std::string& file : regular_files_among(files)) {
      copy_into(file, target, paths::file_name(file));
    }
  }

  void run(const FlowStep::Shell& step, const Files& files) {
    std::string dir;
    // This step does not create the output folder either. Commands run there if it exists,
    // otherwise in the folder of the first file, so "/pics/a.png" gives "/pics", and with no files
    // in the current folder.
    if (detail::is_folder(out_)) {
      dir = out_;
    } else if (!files.empty()) {
      dir = paths::parent(files.front()).value_or("");
    } else {
      dir = ".";
    }

    // Every line is filled in before the first runs, so a refused one stops the whole step.
    std::vector<std::string> lines;
    try {
      // With three files this gives three lines, each for its own file; otherwise a single line is
      // made without a current file.
      if (step.per_file) {
        for (const std::string& file : files) {
          lines.push_back(render_command(step.command, file, files, out_));
        }
      } else {
        lines.push_back(render_command(step.command, std::nullopt, files, out_));
      }
    } catch (const WorkflowError& e) {
      return error(dir, e.what());
    }

    for (const std::string& line : lines) {
      if (cancel_set()) return;
      ShellOutput result;
      try {
        result = run_shell(line, dir, shell_step_limit, cancel_);
      } catch (const WorkflowError& e) {
        error(dir, e.what());
        // A line that could not be run is recorded, and the next one still gets its turn.
        continue;
      }
      std::string entry = "$ " + line;
      // Standard output comes before standard error, and a blank stream adds nothing. The entry is
      // logged before the result is judged, so a failed command's output is kept too.
      for (const std::string* stream : {&result.standard_output, &result.standard_error}) {
        if (foundation::utf8::is_blank(*stream)) continue;
        entry += '\n';
        entry += foundation::utf8::trim_end(*stream);
      }
      log(std::move(entry));
      // Tested first, so that a command stopped by the limit reports the timeout alone and not an
      // exit code as well.
      if (result.timed_out) {
        // This text states the limit in words, so it has to change together with shell_step_limit.
        error(dir, "command timed out after 5 minutes");
      } else if (result.code != 0) {
        // The code is optional, and an absent one compares unequal to 0. It therefore counts as a
        // failure and is shown as a dash.
        error(dir, "command failed (exit code " +
                       (result.code ? detail::decimal(static_cast<std::uint64_t>(*result.code))
                                    : std::string("\u2013")) +
                       ")");
      }
    }
  }

  void copy_into(const std::string& file, const std::string& folder, const std::string& name) {
    try {
      // The path that copy_as returns is recorded, since it may differ from the requested name.
      produced_.push_back(file_tools::copy_as(file, folder, name));
    } catch (const file_tools::FileError& e) {
      error(file, e.what());
    }
  }

  const std::string out_;
  const std::string today_;
  const std::atomic<bool>& cancel_;
  FlowReport report_;
  Files produced_;
  std::size_t number_ = 0;
};

}  // namespace

FlowReport run_workflow(const Workflow& workflow, const std::vector<std::string>& inputs,
                        std::string_view output_dir, std::string_view today,
                        const std::atomic<bool>& cancel, const ProgressFn& progress) {
  // Comes before the first step, so an exception from it leaves nothing half done.
  validate_workflow(workflow);
  auto report_progress = [&progress](RunProgress p) {
    if (progress) progress(std::move(p));
  };

  FlowRunner runner(output_dir, today, cancel);
  FlowReport& report = runner.report();
  const std::uint64_t total = workflow.steps.size();
  Files previous = inputs;
  Files produced_so_far;

  for (std::size_t i = 0; i < workflow.steps.size(); ++i) {
    if (runner.cancel_set()) break;
    const FlowStep& step = workflow.steps[i];
    // Reports the number of finished steps before each step: with three steps 0, 1 and 2 of 3. The
    // call after the loop reports 3 of 3, even when the run was cancelled.
    report_progress(RunProgress{i, total, step.label()});
    Files files;
    switch (step.source) {
      case StepSource::Previous:
        files = previous;
        break;
      case StepSource::Input:
        files = inputs;
        break;
      case StepSource::All:
        // While nothing has been produced, previous still holds the inputs, so this falls back to
        // them.
        files = produced_so_far.empty() ? previous : produced_so_far;
        break;
    }
    // Steps count from 0 here but from 1 in the log notes.
    Files produced = runner.step(step, i + 1, files);
    for (const std::string& p : produced) {
      report.outputs.push_back({paths::display(p), detail::file_size(p), std::nullopt});
    }
    produced_so_far.insert(produced_so_far.end(), produced.begin(), produced.end());
    // A step that wrote nothing leaves previous alone, so a ZIP step after a shell step still gets
    // the files from before it. The move must follow the loop and the insert, which both read
    // produced.
    if (!produced.empty()) previous = std::move(produced);
  }
  // Also catches a cancel that arrived during the last step.
  if (runner.cancel_set()) report.cancelled = true;
  report_progress(RunProgress{total, total, ""});
  // report is a reference into the runner, so without the move the whole report would be copied.
  return std::move(report);
}

}  // namespace workflow_engine::flow
