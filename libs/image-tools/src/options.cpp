/*
 * Reads image options from JSON, writes them back, and maps an output format to its JSON name and
 * file extension. The names from json_name must match those accepted by read_image_options, or
 * written options could not be read again. resolve_format replaces `keep` with a concrete format
 * based on the source.
 */
#include "image_tools/options.hpp"

namespace image_tools {

namespace json = foundation::json;

std::string_view json_name(OutFormat format) {
  switch (format) {
    case OutFormat::keep:
      return "keep";
    case OutFormat::png:
      return "png";
    case OutFormat::jpeg:
      return "jpeg";
    case OutFormat::webp:
      return "webp";
  }
  return "keep";
}

// `keep` gives "png" here whatever the source was, so it should go through resolve_format first.
std::string_view extension(OutFormat format) {
  switch (format) {
    case OutFormat::jpeg:
      return "jpg";
    case OutFormat::webp:
      return "webp";
    case OutFormat::keep:
    case OutFormat::png:
      break;
  }
  return "png";
}

OutFormat resolve_format(OutFormat format, std::optional<SourceFormat> source) {
  if (format != OutFormat::keep) return format;
  // An empty optional equals no format, so an unknown source falls through to PNG, as do GIF, TIFF
  // and BMP.
  if (source == SourceFormat::Webp) return OutFormat::webp;
  if (source == SourceFormat::Jpeg) return OutFormat::jpeg;
  return OutFormat::png;
}

namespace {

std::optional<std::uint32_t> optional_u32(const json::Record& r, std::string_view field) {
  const json::Value* v = r.non_null(field);
  if (v == nullptr) return std::nullopt;
  return json::as_u32(*v);
}

std::uint16_t as_u16(const json::Value& v) {
  std::uint32_t n = json::as_u32(v);
  // Checked before the cast, which alone would turn 70000 into 4464.
  if (n > 0xFFFF) json::invalid_value(v, "u16");
  return static_cast<std::uint16_t>(n);
}

}  // namespace

ImageOptions read_image_options(const json::Value& v) {
  json::Record r(v, "struct ImageOptions",
                 {"maxWidth", "maxHeight", "format", "quality", "targetKb", "rotate"});
  ImageOptions o;
  o.max_width = optional_u32(r, "maxWidth");
  o.max_height = optional_u32(r, "maxHeight");
  if (const json::Value* f = r.optional("format")) {
    // The cast relies on the names standing in the order of OutFormat's values; change one and the
    // other has to follow.
    o.format = static_cast<OutFormat>(json::as_variant(*f, {"keep", "png", "jpeg", "webp"}));
  }
  // When the key is absent, the default from ImageOptions stays in place, as for format and
  // rotate.
  if (const json::Value* q = r.optional("quality")) o.quality = json::as_u8(*q);
  o.target_kb = optional_u32(r, "targetKb");
  if (const json::Value* t = r.optional("rotate")) o.rotate = as_u16(*t);
  return o;
}

void write_json(json::Writer& w, const ImageOptions& o) {
  // An unset limit is written as null instead of being left out, so the object has the same keys
  // every time.
  auto optional = [&](std::string_view key, std::optional<std::uint32_t> n) {
    w.key(key);
    if (n) {
      w.unsigned_integer(*n);
    } else {
      w.null();
    }
  };
  w.begin_object();
  optional("maxWidth", o.max_width);
  optional("maxHeight", o.max_height);
  w.key("format").string(json_name(o.format));
  w.key("quality").unsigned_integer(o.quality);
  optional("targetKb", o.target_kb);
  w.key("rotate").unsigned_integer(o.rotate);
  w.end_object();
}

}  // namespace image_tools
