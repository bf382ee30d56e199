#include <string_view>
#include <type_traits>

#include "readers.hpp"
#include "record_reader.hpp"
#include "workflow_engine/step.hpp"

namespace workflow_engine {

namespace json = foundation::json;
using detail::Field;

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

detail::Shape shape(std::span<const Field> fields, std::string_view short_expectation) {
  return {fields, short_expectation, detail::Extra::InSequence};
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
    case 1: {
      Step::Convert s;
      detail::read_fields(
          m, shape(convert_fields, "struct variant Step::Convert with 1 element"),
          [&](std::size_t, const json::Value& v) { s.format = detail::read_format(v); });
      return {s};
    }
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
    case 3: {
      Step::Rotate s;
      detail::read_fields(
          m, shape(rotate_fields, "struct variant Step::Rotate with 1 element"),
          [&](std::size_t, const json::Value& v) { s.degrees = detail::as_u16(v); });
      return {s};
    }
    case 4: {
      Step::Rename s;
      detail::read_fields(
          m, shape(rename_fields, "struct variant Step::Rename with 1 element"),
          [&](std::size_t, const json::Value& v) { s.pattern = json::as_string(v); });
      return {s};
    }
    case 5: {
      Step::CleanText s;
      detail::read_fields(
          m, shape(clean_text_fields, "struct variant Step::CleanText with 1 element"),
          [&](std::size_t, const json::Value& v) { s.action = json::as_string(v); });
      return {s};
    }
    case 6: {
      Step::Zip s;
      detail::read_fields(m, shape(name_fields, "struct variant Step::Zip with 1 element"),
                          [&](std::size_t, const json::Value& v) { s.name = json::as_string(v); });
      return {s};
    }
    default: {
      Step::Pdf s;
      detail::read_fields(m, shape(name_fields, "struct variant Step::Pdf with 1 element"),
                          [&](std::size_t, const json::Value& v) { s.name = json::as_string(v); });
      return {s};
    }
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
          if (s.target_kb) {
            w.unsigned_integer(*s.target_kb);
          } else {
            w.null();
          }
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
  return read_list<Step>(v, step_from);
}

}  // namespace detail

Step read_step(const json::Value& v) {
  return detail::without_position(v, detail::step_from);
}

std::vector<Step> read_steps(const json::Value& v) {
  return detail::without_position(v, detail::steps_from);
}

Step parse_step(std::string_view text) {
  return json::decode_text(text, detail::step_from);
}

std::vector<Step> parse_steps(std::string_view text) {
  return json::decode_text(text, detail::steps_from);
}

}  // namespace workflow_engine
