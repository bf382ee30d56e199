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

// A kind made of one member, which `read(kind, value)` reads.
template <class Kind, class Read>
Step one_member(const detail::Members& m, std::span<const Field> fields,
                std::string_view short_expectation, Read read) {
  Kind s;
  detail::read_fields(m, shape(fields, short_expectation),
                      [&](std::size_t, const json::Value& v) { read(s, v); });
  return {s};
}

void read_text(std::string& to, const json::Value& v) {
  to = json::as_string(v);
}

Step read_kind(std::size_t tag, const detail::Members& m) {
  switch (tag) {
    case 0: {
      Step::Resize s;
      detail::read_fields(m, shape(resize_fields, "struct variant Step::Resize with 2 elements"),
                          [&](std::size_t i, const json::Value& v) {
                            (i == 0 ? s.max_width : s.max_height) = json::as_u32(v);
                          });
      return {s};
    }
    case 1:
      return one_member<Step::Convert>(
          m, convert_fields, "struct variant Step::Convert with 1 element",
          [](Step::Convert& s, const json::Value& v) { s.format = detail::read_format(v); });
    case 2: {
      Step::Compress s;
      detail::read_fields(m,
                          shape(compress_fields, "struct variant Step::Compress with 2 elements"),
                          [&](std::size_t i, const json::Value& v) {
                            if (i == 0) {
                              s.quality = json::as_u8(v);
                            } else {
                              s.target_kb = detail::as_optional_u32(v);
                            }
                          });
      return {s};
    }
    case 3:
      return one_member<Step::Rotate>(
          m, rotate_fields, "struct variant Step::Rotate with 1 element",
          [](Step::Rotate& s, const json::Value& v) { s.degrees = detail::as_u16(v); });
    case 4:
      return one_member<Step::Rename>(
          m, rename_fields, "struct variant Step::Rename with 1 element",
          [](Step::Rename& s, const json::Value& v) { read_text(s.pattern, v); });
    case 5:
      return one_member<Step::CleanText>(
          m, clean_text_fields, "struct variant Step::CleanText with 1 element",
          [](Step::CleanText& s, const json::Value& v) { read_text(s.action, v); });
    case 6:
      return one_member<Step::Zip>(
          m, name_fields, "struct variant Step::Zip with 1 element",
          [](Step::Zip& s, const json::Value& v) { read_text(s.name, v); });
    default:
      return one_member<Step::Pdf>(
          m, name_fields, "struct variant Step::Pdf with 1 element",
          [](Step::Pdf& s, const json::Value& v) { read_text(s.name, v); });
  }
}

}  // namespace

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
          w.key("targetKb");
          detail::write_or_null(w, s.target_kb);
        } else if constexpr (std::is_same_v<T, Step::Rotate>) {
          w.key("degrees").unsigned_integer(s.degrees);
        } else if constexpr (std::is_same_v<T, Step::Rename>) {
          w.key("pattern").string(s.pattern);
        } else if constexpr (std::is_same_v<T, Step::CleanText>) {
          w.key("action").string(s.action);
        } else {
          static_assert(std::is_same_v<T, Step::Zip> || std::is_same_v<T, Step::Pdf>);
          w.key("name").string(s.name);
        }
      },
      step.kind);
  w.end_object();
}

namespace detail {

Step step_from(const json::Value& v) {
  Tagged t = read_tagged(v, "internally tagged enum Step", tags);
  return read_kind(t.tag, t.rest);
}

std::vector<Step> steps_from(const json::Value& v) {
  return Readers<step_from>::list(v);
}

}  // namespace detail

using StepReaders = detail::Readers<detail::step_from>;

Step read_step(const json::Value& v) {
  return StepReaders::read(v);
}

std::vector<Step> read_steps(const json::Value& v) {
  return StepReaders::read_all(v);
}

Step parse_step(std::string_view text) {
  return StepReaders::parse(text);
}

std::vector<Step> parse_steps(std::string_view text) {
  return StepReaders::parse_all(text);
}

}  // namespace workflow_engine
