/*
 * Turns parsed JSON values into typed fields and refuses what does not fit, with an error placed
 * at the value concerned. A tagged union goes through read_tagged first, which picks the variant
 * and leaves the other members as a Members; a plain record gets its Members from Members::of.
 * read_fields then matches that view against a Shape and hands the known values to a callback,
 * which read_into routes to the read_value overload of each target. A Members only points into the
 * parsed value, so that value must outlive it.
 */
#include "record_reader.hpp"

#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

namespace workflow_engine::detail {

namespace {

// The buffer's 24 characters hold the 20 digits of the largest 64-bit number, so the conversion
// cannot run out of room and its error code is not looked at.
std::string decimal(std::size_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

// Gives names.size() when nothing matches, so a caller must compare against that before using the
// index.
std::size_t find_name(std::span<const std::string_view> names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return names.size();
}

[[noreturn]] void unknown_variant(const json::Value& at, std::string_view found,
                                  std::string_view expected) {
  fail(at, "unknown variant `" + std::string(found) + "`, expected " + std::string(expected));
}

// The index found in this list is cast straight to OutFormat, so the order must be that of the
// enumerators; a name inserted in the middle would shift the formats after it.
constexpr std::string_view format_names[] = {"keep", "png", "jpeg", "webp"};

std::uint16_t as_u16(const json::Value& v) {
  constexpr std::string_view wanted = "u16";
  if (v.type != json::Type::Number || v.number_kind == json::NumberKind::Float) {
    json::invalid_type(v, wanted);
  }
  const char* first = v.text.data();
  const char* last = first + v.text.size();
  if (v.number_kind == json::NumberKind::Negative) {
    std::int64_t n = 0;
    auto r = std::from_chars(first, last, n);
    // Beyond 64 bits the value is described as the float it is.
    if (r.ec != std::errc() || r.ptr != last) json::invalid_type(v, wanted);
    // A negative number that comes to 0 is accepted as 0; -5 has the right type but lies out of
    // range, hence an invalid value.
    if (n != 0) json::invalid_value(v, wanted);
    return 0;
  }
  std::uint64_t n = 0;
  auto r = std::from_chars(first, last, n);
  if (r.ec != std::errc() || r.ptr != last) json::invalid_type(v, wanted);
  // 65535 passes and 65536 stops here; the cast below would otherwise wrap it to 0.
  if (n > std::numeric_limits<std::uint16_t>::max()) json::invalid_value(v, wanted);
  return static_cast<std::uint16_t>(n);
}

}  // namespace

void fail(const json::Value& at, std::string message) {
  throw json::Error(std::move(message), at.line, at.column);
}

void missing_field(const json::Value& at, std::string_view name) {
  fail(at, "missing field `" + std::string(name) + "`");
}

void duplicate_field(const json::Value& at, std::string_view name) {
  fail(at, "duplicate field `" + std::string(name) + "`");
}

std::string one_of(std::span<const std::string_view> names) {
  auto quoted = [](std::string_view n) { return "`" + std::string(n) + "`"; };
  if (names.size() == 1) return quoted(names[0]);
  if (names.size() == 2) return quoted(names[0]) + " or " + quoted(names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += quoted(names[i]);
  }
  return out;
}

Members Members::of(const json::Value& record) {
  Members m;
  m.at = &record;
  if (record.type == json::Type::Array) {
    m.positional = true;
    m.items = record.items;
  } else {
    for (const json::Member& member : record.members) m.named.push_back(&member);
  }
  return m;
}

void read_fields(const Members& members, const Shape& shape,
                 const std::function<void(std::size_t, const json::Value&)>& read) {
  const std::span<const Field> fields = shape.fields;
  if (!members.positional) {
    std::vector<bool> seen(fields.size(), false);
    for (const json::Member* member : members.named) {
      std::size_t i = 0;
      while (i < fields.size() && fields[i].name != member->first) ++i;
      // Unknown names are skipped before the duplicate check, so an unknown member may occur
      // twice.
      if (i == fields.size()) continue;
      if (seen[i]) duplicate_field(member->second, member->first);
      seen[i] = true;
      read(i, member->second);
    }
    // Absence is checked only once the present members have been read, so a bad value is reported
    // ahead of a missing field; of several missing ones, the first in the shape's order is named.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!seen[i] && fields[i].required_in_object) missing_field(*members.at, fields[i].name);
    }
    return;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i < members.items.size()) {
      read(i, members.items[i]);
    } else if (fields[i].required_in_array) {
      // The length reported is the index of the first required field without an element: with one
      // element, an optional second field and a required third, it is 2.
      json::invalid_length(*members.at, i, shape.short_expectation);
    }
  }
  if (members.items.size() > fields.size()) {
    if (shape.extra == Extra::FewerElements) {
      json::invalid_length(*members.at, members.items.size(), "fewer elements in array");
    }
    std::string wanted = decimal(fields.size()) +
                         (fields.size() == 1 ? " element in sequence" : " elements in sequence");
    json::invalid_length(*members.at, members.items.size(), wanted);
  }
}

std::size_t read_unit_variant(const json::Value& v, std::span<const std::string_view> names,
                              std::string_view expected, bool empty_object_is_unit) {
  if (v.type == json::Type::String) {
    std::size_t i = find_name(names, v.text);
    if (i == names.size()) unknown_variant(v, v.text, expected);
    return i;
  }
  if (v.type != json::Type::Object) json::invalid_type(v, "string or map");
  if (v.members.size() != 1) json::invalid_value(v, "map with a single key");
  const auto& [name, value] = v.members.front();
  std::size_t i = find_name(names, name);
  if (i == names.size()) unknown_variant(value, name, expected);
  bool unit = value.is_null() ||
              (empty_object_is_unit && value.type == json::Type::Object && value.members.empty());
  if (!unit) json::invalid_type(value, "unit");
  return i;
}

Tagged read_tagged(const json::Value& v, std::string_view expecting,
                   std::span<const std::string_view> tags) {
  auto read_tag = [&](const json::Value& tag) {
    if (tag.type != json::Type::String) json::invalid_type(tag, "variant identifier");
    std::size_t i = find_name(tags, tag.text);
    if (i == tags.size()) unknown_variant(tag, tag.text, one_of(tags));
    return i;
  };
  Tagged out;
  out.rest.at = &v;
  if (v.type == json::Type::Array) {
    if (v.items.empty()) missing_field(v, "type");
    out.tag = read_tag(v.items.front());
    out.rest.positional = true;
    // Dropping the tag makes the array's second element position 0 of the variant's own fields, so
    // a later length error counts the elements without the tag.
    out.rest.items = std::span<const json::Value>(v.items).subspan(1);
    return out;
  }
  if (v.type != json::Type::Object) json::invalid_type(v, expecting);
  bool found = false;
  for (const json::Member& member : v.members) {
    if (member.first != "type") {
      out.rest.named.push_back(&member);
      continue;
    }
    // Checked before the value is read, so a second "type" is a duplicate even when it names no
    // known variant.
    if (found) duplicate_field(member.second, "type");
    out.tag = read_tag(member.second);
    found = true;
  }
  if (!found) missing_field(v, "type");
  return out;
}

void read_value(std::string& to, const json::Value& v) {
  to = json::as_string(v);
}

void read_value(bool& to, const json::Value& v) {
  to = json::as_bool(v);
}

void read_value(std::uint8_t& to, const json::Value& v) {
  to = json::as_u8(v);
}

void read_value(std::uint16_t& to, const json::Value& v) {
  to = as_u16(v);
}

void read_value(std::uint32_t& to, const json::Value& v) {
  to = json::as_u32(v);
}

void read_value(image_tools::OutFormat& to, const json::Value& v) {
  to = static_cast<image_tools::OutFormat>(
      read_unit_variant(v, format_names, one_of(format_names), true));
}

// The name comes from image_tools and not from format_names, so the two must agree for a written
// format to be read back.
void write_format(json::Writer& w, image_tools::OutFormat f) {
  w.string(image_tools::json_name(f));
}

}  // namespace workflow_engine::detail
