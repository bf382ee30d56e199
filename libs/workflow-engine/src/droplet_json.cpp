#include <string_view>

#include "readers.hpp"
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
    switch (i) {
      case 0:
        d.id = json::as_string(m);
        break;
      case 1:
        d.name = json::as_string(m);
        break;
      case 2:
        d.icon = json::as_string(m);
        break;
      case 3:
        d.description = json::as_string(m);
        break;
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

std::vector<Droplet> droplets_from(const json::Value& v) {
  return detail::read_list<Droplet>(v, droplet_from);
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
  w.key("id").string(d.id);
  w.key("name").string(d.name);
  w.key("icon").string(d.icon);
  w.key("description").string(d.description);
  w.key("accepts");
  write_json(w, d.accepts);
  w.key("steps").begin_array();
  for (const Step& s : d.steps) write_json(w, s);
  w.end_array();
  w.key("output");
  write_json(w, d.output);
  w.key("builtin").boolean(d.builtin);
  w.end_object();
}

std::string to_json(const Droplet& d) {
  json::Writer w;
  write_json(w, d);
  return w.take();
}

std::string to_json(const std::vector<Droplet>& droplets) {
  json::Writer w;
  w.begin_array();
  for (const Droplet& d : droplets) write_json(w, d);
  w.end_array();
  return w.take();
}

Accepts read_accepts(const json::Value& v) {
  return detail::without_position(v, accepts_from);
}

Accepts parse_accepts(std::string_view text) {
  return json::decode_text(text, accepts_from);
}

Droplet read_droplet(const json::Value& v) {
  return detail::without_position(v, droplet_from);
}

std::vector<Droplet> read_droplets(const json::Value& v) {
  return detail::without_position(v, droplets_from);
}

Droplet parse_droplet(std::string_view text) {
  return json::decode_text(text, droplet_from);
}

std::vector<Droplet> parse_droplets(std::string_view text) {
  return json::decode_text(text, droplets_from);
}

}  // namespace workflow_engine
