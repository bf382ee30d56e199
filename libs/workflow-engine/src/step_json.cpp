/*
 * Turns steps into JSON objects and back. Writing puts the "type" tag first and then the members
 * of the active alternative; reading splits the tag from the other members, and the tag's position
 * in one table selects the fields to expect and the struct to fill. The table, the reading switch
 * and the alternatives of the step's variant must keep the same order, since position is all that
 * links them.
 */
#include <string_view>
#include <type_traits>

#include "readers.hpp"
#include "record_json.hpp"
#include "record_reader.hpp"
#include "workflow_engine/step.hpp"

namespace workflow_engine {

namespace json = foundation::json;
using detail::Field;
using detail::shape;

namespace {

// Indexed by the variant's index when writing and matched by case number when reading: "resize" is
// 0 and "pdf" is 7. Moving an entry here alone would give steps the tag of another kind.
constexpr std::string_view tags[] = {"resize", "convert",   "compress", "rotate",
                                     "rename", "cleanText", "zip",      "pdf"};

// Every member is required; only "targetKb" may be left out of an object.
constexpr Field resize_fields[] = {{"maxWidth", true, true}, {"maxHeight", true, true}};
constexpr Field convert_fields[] = {{"format", true, true}};
constexpr Field compress_fields[] = {{"quality", true, true}, {"targetKb", false, true}};
constexpr Field rotate_fields[] = {{"degrees", true, true}};
constexpr Field rename_fields[] = {{"pattern", true, true}};
constexpr Field clean_text_fields[] = {{"action", true, true}};
constexpr Field name_fields[] = {{"name", true, true}};

// The struct to build is deduced from the member pointers, so no caller names it. Each call lists
// the pointers in the order of its `fields`, and the element count in the text has to agree with
// both.
template <class Kind, class... Member>
Step kind(const detail::Members& m, std::span<const Field> fields,
          std::string_view short_expectation, Member Kind::*... members) {
  return {detail::read_record(m, shape(fields, short_expectation), members...)};
}

// The case numbers are positions in `tags`. A tag added there needs its own case here, or the
// default would read it as a Pdf.
Step read_kind(std::size_t tag, const detail::Members& m) {
  switch (tag) {
    case 0:
      return kind(m, resize_fields, "struct variant Step::Resize with 2 elements",
                  &Step::Resize::max_width, &Step::Resize::max_height);
    case 1:
      return kind(m, convert_fields, "struct variant Step::Convert with 1 element",
                  &Step::Convert::format);
    case 2:
      return kind(m, compress_fields, "struct variant Step::Compress with 2 elements",
                  &Step::Compress::quality, &Step::Compress::target_kb);
    case 3:
      return kind(m, rotate_fields, "struct variant Step::Rotate with 1 element",
                  &Step::Rotate::degrees);
    case 4:
      return kind(m, rename_fields, "struct variant Step::Rename with 1 element",
                  &Step::Rename::pattern);
    case 5:
      return kind(m, clean_text_fields, "struct variant Step::CleanText with 1 element",
                  &Step::CleanText::action);
    case 6:
      // Zip and Pdf share one field list; only the member pointer decides which of the two is
      // built.
      return kind(m, name_fields, "struct variant Step::Zip with 1 element", &Step::Zip::name);
    default:
      return kind(m, name_fields, "struct variant Step::Pdf with 1 element", &Step::Pdf::name);
  }
}

}  // namespace

// Writes the tag and then the members in a fixed order, which the built-in catalogue tests compare
// as text. The names written here must match the field tables above, or a written step could not
// be read back.
void write_json(json::Writer& w, const Step& step) {
  w.begin_object().key("type").string(tags[step.kind.index()]);
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, Step::Resize>) {
          w.key("maxWidth").unsigned_integer(s.max_width);
          w.key("maxHeight").unsigned_integer(s.max_height);
        } else if constexpr (std::is_same_v<T, Step::Convert>) {
          w.key("format");
          detail::write_format(w, s.format);
        } else if constexpr (std::is_same_v<T, Step::Compress>) {
          w.key("quality").unsigned_integer(s.quality);
          // The key is written even without a target: quality 80 alone gives
          // "quality":80,"targetKb":null.
          w.key("targetKb");
          detail::write_or_null(w, s.target_kb);
        } else if constexpr (std::is_same_v<T, Step::Rotate>) {
          w.key("degrees").unsigned_integer(s.degrees);
        } else if constexpr (std::is_same_v<T, Step::Rename>) {
          w.key("pattern").string(s.pattern);
        } else if constexpr (std::is_same_v<T, Step::CleanText>) {
          w.key("action").string(s.action);
        } else {
          // The last branch serves the two kinds that have just a name. A new alternative stops
          // the build here until it gets a branch of its own.
          static_assert(std::is_same_v<T, Step::Zip> || std::is_same_v<T, Step::Pdf>);
          w.key("name").string(s.name);
        }
      },
      step.kind);
  w.end_object();
}

namespace detail {

// The tag is taken out first, because which members are expected depends on it; only the rest goes
// to the reader of that kind.
Step step_from(const json::Value& v) {
  Tagged t = read_tagged(v, "internally tagged enum Step", tags);
  return read_kind(t.tag, t.rest);
}

}  // namespace detail

WORKFLOW_ENGINE_DEFINE_READERS(detail::step_from, step, steps)

}  // namespace workflow_engine
