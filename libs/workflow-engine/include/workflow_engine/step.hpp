// The steps of a droplet: four image changes, a rename, a text clean-up and the closing ZIP or
// PDF.
//
// JSON: an object with the tag "type" first and the kind's members after it, every member
// always written ("targetKb" as null when absent):
//   {"type":"resize","maxWidth":1920,"maxHeight":1920}   {"type":"convert","format":"webp"}
//   {"type":"compress","quality":80,"targetKb":null}      {"type":"rotate","degrees":90}
//   {"type":"rename","pattern":"{name}-web"} {"type":"cleanText","action":"text.clean"}
//   {"type":"zip","name":"Archive"}                       {"type":"pdf","name":"Images"}
// A reader finds "type" anywhere in the object (or first in an array form holding the members
// by position, where "targetKb" must be given, null for none), reads the other members by the
// kind's rules, skips unknown ones and refuses a member given twice. Numbers are whole and within
// their width (u32, u16, u8); the useful ranges are checked by validate(), not here. A format is
// "keep", "png", "jpeg" or "webp", or a one-member object such as {"webp":null}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/json.hpp"
#include "image_tools/options.hpp"

namespace workflow_engine {

struct Step {
  // 0 in one direction means no limit in that direction.
  struct Resize {
    std::uint32_t max_width = 0;
    std::uint32_t max_height = 0;
    bool operator==(const Resize&) const = default;
  };
  struct Convert {
    image_tools::OutFormat format = image_tools::OutFormat::keep;
    bool operator==(const Convert&) const = default;
  };
  struct Compress {
    std::uint8_t quality = 0;
    std::optional<std::uint32_t> target_kb;  // the wanted largest size in KB; none: no target
    bool operator==(const Compress&) const = default;
  };
  struct Rotate {
    std::uint16_t degrees = 0;
    bool operator==(const Rotate&) const = default;
  };
  // The pattern of the new names, with the rename planner's tokens ("{date}-{n:3}").
  struct Rename {
    std::string pattern;
    bool operator==(const Rename&) const = default;
  };
  // A text action of the catalogue, such as "text.clean".
  struct CleanText {
    std::string action;
    bool operator==(const CleanText&) const = default;
  };
  // The archive's name without ".zip".
  struct Zip {
    std::string name;
    bool operator==(const Zip&) const = default;
  };
  // The document's name without ".pdf".
  struct Pdf {
    std::string name;
    bool operator==(const Pdf&) const = default;
  };

  std::variant<Resize, Convert, Compress, Rotate, Rename, CleanText, Zip, Pdf> kind;

  // One line for the user: "Resize to max 1920×1920", "Convert to WEBP",
  // "Compress (quality 80)", "Compress (quality ≤ 80, target 400 KB)", "Rotate 90°",
  // "Rename to “{date}-{n:3}”", "Text: Clean Text" ("Text: ?" for an action the catalogue does
  // not know), "Pack into Archive.zip", "Combine into Images.pdf".
  std::string label() const;

  bool operator==(const Step&) const = default;
};

void write_json(foundation::json::Writer& w, const Step& step);

// From a parsed value (errors without a position) or from a whole JSON text (errors with
// " at line L column C"). All throw foundation::json::Error; a list fails as a whole.
Step read_step(const foundation::json::Value& v);
std::vector<Step> read_steps(const foundation::json::Value& v);
Step parse_step(std::string_view text);
std::vector<Step> parse_steps(std::string_view text);

}  // namespace workflow_engine
