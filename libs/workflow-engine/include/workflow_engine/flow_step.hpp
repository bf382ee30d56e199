// The steps of a workflow: a new version of each image, one PDF, one ZIP, renamed copies,
// cleaned text files, copies into a folder and a shell command. Every step names the files it
// takes by its source.
//
// JSON: an object with the tag "type" first, then "source", then the kind's members, every
// member always written ("targetKb" as null when absent):
//   {"type":"image","source":"previous","maxWidth":0,"maxHeight":0,"format":"keep",
//    "quality":85,"targetKb":null,"suffix":""}
//   {"type":"zip","source":"previous","name":"Attachments"}
//   {"type":"shell","source":"previous","command":"ls {files}","perFile":false}
// A reader finds "type" anywhere in the object (a fault in the tag is reported before any other),
// or first in an array form holding the members by position. A missing member takes its default
// (see the fields below); only the one text member of pdf, zip, rename, cleanText, copyTo and
// shell is required. Unknown members are skipped, a member given twice is refused, numbers are
// whole and within their width. Sources and formats are names or one-member objects
// ({"input":null}). The useful ranges are checked by validate_workflow(), not here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/json.hpp"
#include "image_tools/options.hpp"

namespace workflow_engine::flow {

// Which files a step takes.
enum class StepSource : std::uint8_t {
  Previous,  // the files of the step before (the inputs until a step produced something)
  Input,     // the dropped files
  All,       // every file produced so far (the inputs until a step produced something)
};

// "previous", "input", "all".
std::string_view source_name(StepSource s);

struct FlowStep {
  // Each image written again; 0 means no limit in that direction.
  struct Image {
    std::uint32_t max_width = 0;
    std::uint32_t max_height = 0;
    image_tools::OutFormat format = image_tools::OutFormat::keep;
    std::uint8_t quality = 85;
    std::optional<std::uint32_t> target_kb;  // the wanted largest size in KB
    std::string suffix;                      // added to each output file name
    bool operator==(const Image&) const = default;
  };
  struct Pdf {
    std::string name;  // without ".pdf"
    bool operator==(const Pdf&) const = default;
  };
  struct Zip {
    std::string name;  // without ".zip"
    bool operator==(const Zip&) const = default;
  };
  struct Rename {
    std::string pattern;  // the rename planner's tokens
    bool operator==(const Rename&) const = default;
  };
  struct CleanText {
    std::string action;  // a text action of the catalogue
    bool operator==(const CleanText&) const = default;
  };
  struct CopyTo {
    std::string folder;  // a leading "~" stands for the home folder
    bool operator==(const CopyTo&) const = default;
  };
  struct Shell {
    std::string command;    // a template with {files}, {file}, {out}, … placeholders
    bool per_file = false;  // once per file instead of once for all of them
    bool operator==(const Shell&) const = default;
  };

  StepSource source = StepSource::Previous;
  // A default step is the image step that {"type":"image"} reads as.
  std::variant<Image, Pdf, Zip, Rename, CleanText, CopyTo, Shell> kind = Image{};

  // One line for the user: "Image version", "Image version max 1600×1600 as JPG",
  // "PDF “Preview”", "ZIP “Attachments”", "Rename “{date}”", "Text: Clean Text" ("Text: ?" for
  // an action the catalogue does not know), "Copy to ~/Out", "Run: {first line of the command}".
  std::string label() const;

  bool operator==(const FlowStep&) const = default;
};

void write_json(foundation::json::Writer& w, const FlowStep& step);

// From a parsed value (errors without a position) or from a whole JSON text (errors with
// " at line L column C"). All throw foundation::json::Error; a list fails as a whole.
FlowStep read_flow_step(const foundation::json::Value& v);
std::vector<FlowStep> read_flow_steps(const foundation::json::Value& v);
FlowStep parse_flow_step(std::string_view text);
std::vector<FlowStep> parse_flow_steps(std::string_view text);

}  // namespace workflow_engine::flow
