#include <string_view>

#include "readers.hpp"
#include "record_json.hpp"
#include "record_reader.hpp"
#include "workflow_engine/droplet.hpp"

namespace workflow_engine {

namespace json = foundation::json;
using detail::Field;

namespace {

constexpr std::string_view accepts_names[] = {"images", "text", "any"};

constexpr Field droplet_fields[] = {
    {"id", true, true},          {"name", true, true},    {"icon", true, true},
    {"description", true, true}, {"accepts", true, true}, {"steps", true, true},
    {"output", true, true},      {"builtin", true, true},
};

Accepts accepts_from(const json::Value& v) {
  return static_cast<Accepts>(
      detail::read_unit_variant(v, accepts_names, detail::one_of(accepts_names), false));
}

Droplet droplet_from(const json::Value& v) {
  if (v.type != json::Type::Object && v.type != json::Type::Array) {
    json::invalid_type(v, "struct Droplet");
  }
  Droplet d;
  const detail::Shape shape{droplet_fields, "struct Droplet with 8 elements",
                            detail::Extra::FewerElements};
  detail::read_fields(detail::Members::of(v), shape, [&](std::size_t i, const json::Value& m) {
    if (detail::read_head(i, m, d)) return;
    switch (i) {
      case 4:
        d.accepts = accepts_from(m);
        break;
      case 5:
        d.steps = detail::steps_from(m);
        break;
      case 6:
        d.output = detail::output_target_from(m);
        break;
      default:
        d.builtin = json::as_bool(m);
        break;
    }
  });
  return d;
}

}  // namespace

std::string_view accepts_name(Accepts a) {
  return accepts_names[static_cast<std::size_t>(a)];
}

void write_json(json::Writer& w, Accepts a) {
  w.string(accepts_name(a));
}

void write_json(json::Writer& w, const Droplet& d) {
  w.begin_object();
  detail::write_head(w, d);
  w.key("accepts");
  write_json(w, d.accepts);
  w.key("steps");
  detail::write_list(w, d.steps);
  w.key("output");
  write_json(w, d.output);
  w.key("builtin").boolean(d.builtin);
  w.end_object();
}

std::string to_json(const Droplet& d) {
  return detail::text_of(d);
}

std::string to_json(const std::vector<Droplet>& droplets) {
  return detail::text_of(droplets);
}

Accepts read_accepts(const json::Value& v) {
  return detail::without_position(v, accepts_from);
}

Accepts parse_accepts(std::string_view text) {
  return json::decode_text(text, accepts_from);
}

using DropletReaders = detail::Readers<droplet_from>;

Droplet read_droplet(const json::Value& v) {
  return DropletReaders::read(v);
}

std::vector<Droplet> read_droplets(const json::Value& v) {
  return DropletReaders::read_all(v);
}

Droplet parse_droplet(std::string_view text) {
  return DropletReaders::parse(text);
}

std::vector<Droplet> parse_droplets(std::string_view text) {
  return DropletReaders::parse_all(text);
}

}  // namespace workflow_engine
