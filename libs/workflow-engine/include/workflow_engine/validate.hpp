// Whether a droplet or workflow may be saved or run, and which dropped paths a droplet takes.
#pragma once

#include <cstddef>
#include <string_view>

#include "workflow_engine/droplet.hpp"
#include "workflow_engine/error.hpp"
#include "workflow_engine/workflow.hpp"

namespace workflow_engine {

// Throws WorkflowError::Kind::Invalid naming the first problem, checked in this order:
//   "a droplet needs a name"               the name is blank (Unicode white space)
//   "a droplet needs at least one step"
//   "ZIP and PDF must be the last step"    the first ZIP or PDF step is not the last step
//   then each step in order:
//   "resize needs a width or height"       both limits 0
//   "quality must be between 1 and 100"
//   "rotation must be 90, 180 or 270"
//   "invalid rename pattern"               blank, or "/", ":" or "\" outside its {…} groups
//   "unknown text action {id}"             not in the catalogue, or not an action on text
//   "invalid output name"                  a blank ZIP or PDF name, or one with "/", ":", "\"
//   and last:
//   "a droplet cannot mix image and text steps"   a text step beside resize, convert,
//                                                 compress, rotate or PDF
void validate(const Droplet& droplet);

// Whether `droplet` takes the dropped `path`. A folder (links followed) is taken only by a
// droplet that accepts any and whose steps are all ZIP steps; anything else, including a path
// that cannot be examined, goes by its name: images take supported image extensions, text takes
// is_text_file names, any takes everything. File contents are never read.
bool accepts(const Droplet& droplet, std::string_view path);

// Whether the file name's extension is md, txt, csv, tsv, htm, xml, log, json, html or markdown,
// ASCII case ignored. ".md" and "README" have no extension; "x." has an empty one.
bool is_text_file(std::string_view path);

namespace flow {

inline constexpr std::size_t max_steps = 30;

// Throws WorkflowError::Kind::Invalid naming the first problem, checked in this order:
//   "a workflow needs a name"              the name is blank (Unicode white space)
//   "a workflow needs at least one step"
//   "a workflow can have at most 30 steps"
//   then each step in order:
//   "quality must be between 1 and 100"    image
//   "an image step must change something (size, format or quality)"
//                                          image: no limit, format keep, no target size and
//                                          quality 100
//   "invalid output file name"             pdf, zip: blank, or "/", ":" or "\" in it
//   "invalid rename pattern"               blank, or "/", ":" or "\" outside its {…} groups
//   "unknown text action {id}"             not in the catalogue, or not an action on text
//   "choose a target folder for “copy to”" copyTo with a blank folder
//   "a shell step needs a command"         shell with a blank command
// Sources, ids, icons, descriptions, output targets, prompts and suffixes are not checked.
void validate_workflow(const Workflow& workflow);

}  // namespace flow
}  // namespace workflow_engine
