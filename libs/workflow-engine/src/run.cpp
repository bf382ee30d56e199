/*
 * Runs a droplet over a list of input paths and reports what was written, skipped or failed. The
 * steps are first merged into one Settings, so each accepted input is handled in a single pass: as
 * an image, as text, or as a plain copy. A zip or PDF step is held back and run once at the end
 * over all results. Failures of single inputs are collected in the report while the run goes on;
 * an output folder that cannot be made ends it with an exception. Cancelling is noticed between
 * inputs and before the closing step.
 */
#include "workflow_engine/run.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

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
#include "image_tools/error.hpp"
#include "image_tools/pdf.hpp"
#include "image_tools/process_file.hpp"
#include "workflow_engine/error.hpp"
#include "workflow_engine/validate.hpp"

namespace workflow_engine {

namespace paths = foundation::paths;

namespace {

// What the working steps amount to, merged before the first input is handled.
struct Settings {
  // Stays empty unless a resize, convert, compress or rotate step asks for it; handle chooses the
  // image pass by its presence.
  std::optional<image_tools::ImageOptions> image;
  std::optional<std::string> rename_pattern;
  std::vector<std::string> text_actions;
};

Settings merge(const std::vector<Step>& working) {
  Settings s;
  // Creates the options on first use, so a droplet without image steps keeps none; the quality of
  // 85 holds until a compress step replaces it.
  auto image = [&s]() -> image_tools::ImageOptions& {
    if (!s.image) {
      image_tools::ImageOptions o;
      o.quality = 85;
      s.image = o;
    }
    return *s.image;
  };
  auto limit = [](std::uint32_t v) -> std::optional<std::uint32_t> {
    return v == 0 ? std::nullopt : std::optional<std::uint32_t>(v);
  };
  for (const Step& step : working) {
    if (const auto* r = std::get_if<Step::Resize>(&step.kind)) {
      // A later step of the same kind replaces the earlier one entirely, and 0 means no limit: 800
      // by 0 followed by 0 by 600 leaves the width free and the height at 600.
      image().max_width = limit(r->max_width);
      image().max_height = limit(r->max_height);
    } else if (const auto* c = std::get_if<Step::Convert>(&step.kind)) {
      image().format = c->format;
    } else if (const auto* q = std::get_if<Step::Compress>(&step.kind)) {
      image().quality = q->quality;
      image().target_kb = q->target_kb;
    } else if (const auto* t = std::get_if<Step::Rotate>(&step.kind)) {
      image().rotate = t->degrees;
    } else if (const auto* n = std::get_if<Step::Rename>(&step.kind)) {
      s.rename_pattern = n->pattern;
    } else if (const auto* a = std::get_if<Step::CleanText>(&step.kind)) {
      // Unlike the other settings these add up, and text_pass applies them in step order.
      s.text_actions.push_back(a->action);
    }
  }
  return s;
}

// A closing step makes one file out of all results together, where the other steps work on each
// input by itself.
bool is_closing(const Step& step) {
  return std::holds_alternative<Step::Zip>(step.kind) ||
         std::holds_alternative<Step::Pdf>(step.kind);
}

// The stem and extension of a name by the name rule: no extension when there is no dot or the
// only dot leads.
std::string stem_text(std::string_view name) {
  // Only the last dot splits: "a.tar.gz" gives "a.tar" here and "gz" below, while ".env" is all
  // stem.
  std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

std::string extension_of_name(std::string_view name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string()
                                                   : std::string(name.substr(dot + 1));
}

std::string file_name_text(std::string_view path) {
  return paths::display(paths::file_name(path));
}

// Moves `from` to a free name made of `stem` and `ext` in `dir`, never replacing a file.
// Returns the new path, or none with `error` set to the errno value.
std::optional<std::string> move_to_free_name(const std::string& from, std::string_view dir,
                                             std::string_view stem, std::string_view ext,
                                             int& error) {
  for (;;) {
    std::string to = file_tools::unique_path(dir, stem, ext);
    // RENAME_NOREPLACE joins the check and the move in one system call, so a file created after
    // unique_path looked makes the call fail with EEXIST instead of being overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      return to;
    }
    // Someone took the free name in between: look again.
    if (errno != EEXIST) {
      error = errno;
      return std::nullopt;
    }
  }
}

// Holds the state of one run. The report is built up in a member and moved out on return, so an
// object serves for a single call.
class Runner {
 public:
  Runner(const Droplet& droplet, std::string_view output_dir, std::string_view today,
         const std::atomic<bool>& cancel, const ProgressFn& progress)
      : droplet_(droplet), out_(output_dir), today_(today), cancel_(cancel), progress_(progress) {}

  RunReport operator()(const std::vector<std::string>& paths) {
    // Comes before anything is created or read, so a droplet refused here leaves the disk
    // untouched.
    validate(droplet_);
    report_.output_dir = paths::display(out_);

    std::vector<std::string> taken;
    for (const std::string& p : paths) {
      if (accepts(droplet_, p)) {
        taken.push_back(p);
      } else {
        report_.skipped.push_back(paths::display(p));
      }
    }
    // With no accepted input the output folder is not created and no progress is sent.
    if (taken.empty()) return std::move(report_);

    if (int e = detail::make_dirs(out_); e != 0) throw WorkflowError::output_folder(out_, e);

    std::vector<Step> working;
    const Step* closing = nullptr;
    for (const Step& step : droplet_.steps) {
      if (closing == nullptr && is_closing(step)) {
        closing = &step;
      } else {
        working.push_back(step);
      }
    }
    // The closing step counts as one more unit: three inputs and a zip make 4, reported as 0, 1
    // and 2 for the inputs, 3 for the zip and 4 at the end.
    const std::uint64_t total = taken.size() + (closing != nullptr ? 1 : 0);
    settings_ = merge(working);
    // Planned over all accepted inputs at once; entry i belongs to taken[i].
    std::vector<std::optional<std::string>> new_names = plan_names(taken);

    std::vector<std::string> handed;  // the closing step's material, in input order
    for (std::size_t i = 0; i < taken.size(); ++i) {
      if (cancelled()) return std::move(report_);
      report(RunProgress{i, total, file_name_text(taken[i])});
      const std::string& input = taken[i];
      // Where working steps apply, the size is added only once a result exists, so a failed input
      // does not count towards the bytes before.
      const std::uint64_t size = detail::file_size(input);
      // With nothing to do to the single files, the originals themselves go to the closing step
      // and no copies are made.
      if (working.empty()) {
        handed.push_back(input);
        report_.bytes_before += size;
        continue;
      }
      std::optional<std::string> result = handle(input, new_names[i]);
      // The reason is already in the report, and the next input is still handled.
      if (!result) continue;
      const std::uint64_t result_size = detail::file_size(*result);
      report_.bytes_before += size;
      // Before a closing step the results are only intermediate files, so they are neither listed
      // nor counted.
      if (closing == nullptr) {
        report_.bytes_after += result_size;
        report_.outputs.push_back({paths::display(*result), result_size, paths::display(input)});
      }
      handed.push_back(*result);
    }

    if (closing != nullptr) {
      if (cancelled()) return std::move(report_);
      report(RunProgress{taken.size(), total, closing->label()});
      close_with(*closing, handed);
      // Without working steps the list holds the user's own input files, and unlinking them would
      // delete the originals; only files made by this run may go.
      if (!working.empty()) {
        for (const std::string& p : handed) ::unlink(p.c_str());
      }
    }
    report(RunProgress{total, total, ""});
    return std::move(report_);
  }

 private:
  void report(RunProgress p) {
    if (progress_) progress_(std::move(p));
  }

  bool cancelled() {
    // Relaxed order is enough because the flag guards no other data. A true answer also marks the
    // report, so callers return it at once.
    if (!cancel_.load(std::memory_order_relaxed)) return false;
    report_.cancelled = true;
    return true;
  }

  std::vector<std::optional<std::string>> plan_names(const std::vector<std::string>& taken) {
    // An empty entry means that the output keeps the name it would have had without a rename step.
    std::vector<std::optional<std::string>> names(taken.size());
    if (!settings_.rename_pattern) return names;
    std::vector<file_tools::RenamePlan> plan =
        file_tools::plan_rename(taken, *settings_.rename_pattern, 1, today_);
    // Problems in the plan (clashes and the like) do not matter: every output is written
    // under a free name.
    for (std::size_t i = 0; i < names.size() && i < plan.size(); ++i) {
      // Only the last component of the planned path is used; the folder is always the run's output
      // folder.
      std::string name = file_name_text(plan[i].to);
      if (!name.empty()) names[i] = std::move(name);
    }
    return names;
  }

  // Makes the input's result in the output folder; on failure records it and gives none.
  std::optional<std::string> handle(const std::string& input,
                                    const std::optional<std::string>& new_name) {
    const std::string shown = paths::display(input);
    // These three error types are charged to the input and the run goes on; any other exception
    // leaves the whole run.
    try {
      // Image options take precedence, and text actions run only when there are none; a droplet
      // with neither copies the file, under its new name if it has one.
      if (settings_.image) return image_pass(input, new_name, shown);
      if (!settings_.text_actions.empty()) return text_pass(input, new_name, shown);
      return file_tools::copy_as(input, out_, new_name ? *new_name : file_name_text(input));
    } catch (const image_tools::ImageError& e) {
      report_.errors.push_back({shown, e.what()});
    } catch (const action_engine::TextError& e) {
      report_.errors.push_back({shown, e.what()});
    } catch (const file_tools::FileError& e) {
      report_.errors.push_back({shown, e.what()});
    }
    return std::nullopt;
  }

  std::optional<std::string> image_pass(const std::string& input,
                                        const std::optional<std::string>& new_name,
                                        const std::string& shown) {
    image_tools::ProcessResult r = image_tools::process_file(input, *settings_.image, out_, "");
    // The result names the written file by its display text; its name is valid UTF-8 (made of
    // a UTF-8 stem or "image" and the format's extension), so the folder's own bytes are kept.
    std::string written = paths::join(out_, paths::file_name(r.output));
    if (!new_name) return written;
    // The extension is taken from the written file, not from the planned name: a plan of
    // "trip.png" for an image converted to WebP ends as "trip.webp". That is why the image is
    // written first and moved afterwards.
    int error = 0;
    std::optional<std::string> moved = move_to_free_name(
        written, out_, stem_text(*new_name), paths::extension(written).value_or(""), error);
    // On failure the processed file stays under its first name, unlisted.
    if (!moved) report_.errors.push_back({shown, paths::os_error_text(error)});
    return moved;
  }

  std::optional<std::string> text_pass(const std::string& input,
                                       const std::optional<std::string>& new_name,
                                       const std::string& shown) {
    std::string error;
    std::optional<std::string> text = detail::read_utf8(input, error);
    if (!text) {
      report_.errors.push_back({shown, error});
      return std::nullopt;
    }
    for (const std::string& action : settings_.text_actions) {
      *text = action_engine::text::run(action, *text);
    }
    // A planned name is split again here, so "notes.md" is written with stem "notes" and extension
    // "md", and a name without a dot with an empty extension.
    const std::string name = new_name ? *new_name : file_name_text(input);
    return file_tools::write_text(out_, stem_text(name), extension_of_name(name), *text);
  }

  void close_with(const Step& closing, const std::vector<std::string>& handed) {
    std::string target;
    try {
      std::uint64_t size = 0;
      if (const auto* zip = std::get_if<Step::Zip>(&closing.kind)) {
        target = file_tools::unique_path(out_, zip->name, "zip");
        size = file_tools::zip_paths(handed, target);
      } else {
        const auto& pdf = std::get<Step::Pdf>(closing.kind);
        target = file_tools::unique_path(out_, pdf.name, "pdf");
        size = image_tools::pdf::images_to_pdf(handed, target, 88, image_tools::IfExists::Fail);
      }
      // Assigned, not added: the loop leaves this total at 0 when there is a closing step, and the
      // one file made here is the whole output.
      report_.bytes_after = size;
      report_.outputs.push_back({paths::display(target), size, std::nullopt});
    } catch (const file_tools::FileError& e) {
      // Listed under the output folder, since no single input can be named for it.
      report_.errors.push_back({report_.output_dir, e.what()});
    } catch (const image_tools::ImageError& e) {
      report_.errors.push_back({report_.output_dir, e.what()});
    }
  }

  // The droplet, the cancel flag and the progress function are held by reference and must outlive
  // the object; run satisfies this by using a temporary within one expression.
  const Droplet& droplet_;
  const std::string out_;
  const std::string today_;
  const std::atomic<bool>& cancel_;
  const ProgressFn& progress_;
  Settings settings_;
  RunReport report_;
};

}  // namespace

RunReport run(const Droplet& droplet, const std::vector<std::string>& paths,
              std::string_view output_dir, std::string_view today, const std::atomic<bool>& cancel,
              const ProgressFn& progress) {
  return Runner(droplet, output_dir, today, cancel, progress)(paths);
}

}  // namespace workflow_engine
