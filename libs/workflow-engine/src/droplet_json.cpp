/*
 * Reads droplets from JSON and writes them back. On the way in, droplet_from fills one Droplet
 * member by member through the shared record reader, turning the nested accepts, steps and output
 * values over to their own readers. On the way out, write_json puts out the members under their
 * keys, and the to_json overloads return one droplet or a list as text.
 */
#include <string_view>

#include "readers.hpp"
#include "record_json.hpp"
#include "record_reader.hpp"
#include "workflow_engine/droplet.hpp"

namespace workflow_engine {

namespace json = foundation::json;
using detail::Field;

namespace {

// The index of a name is the numeric value of its Accepts enumerator, for reading and writing
// alike. Reordering only one side would change the meaning of stored droplets without any error.
constexpr std::string_view accepts_names[] = {"images", "text", "any"};

// The order must match the targets that droplet_from passes to read_into, from id to builtin.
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
  // An array is let through as well as an object; its elements then stand for the eight fields in
  // table order.
  if (v.type != json::Type::Object && v.type != json::Type::Array) {
    json::invalid_type(v, "struct Droplet");
  }
  Droplet d;
  const detail::Shape shape{droplet_fields, "struct Droplet with 8 elements",
                            detail::Extra::FewerElements};
  detail::read_into(detail::Members::of(v), shape, d.id, d.name, d.icon, d.description,
                    detail::via(d.accepts, accepts_from),
                    detail::via(d.steps, detail::Readers<detail::step_from>::list),
                    detail::via(d.output, detail::output_target_from), d.builtin);
  return d;
}

}  // namespace

std::string_view accepts_name(Accepts a) {
  // The value indexes the table unchecked, so it must be a declared enumerator.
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

WORKFLOW_ENGINE_DEFINE_READERS(droplet_from, droplet, droplets)

}  // namespace workflow_engine
