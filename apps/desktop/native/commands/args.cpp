/*
 * Turns the JSON values of a command's payload into C++ types. Each reader first looks the key up
 * through required() or optional(), which both rest on find(), and then converts the value inside
 * decode(). A conversion error passes through fail_decoding() to fail(), which builds the one
 * message form that all failures share.
 */
#include "commands/args.hpp"

#include <exception>

namespace vorlix::commands {

namespace json = foundation::json;

void Args::fail(std::string_view key, std::string_view detail) const {
  std::string message = "invalid args `";
  message += key;
  message += "` for command `";
  message += command_;
  message += "`: ";
  message += detail;
  throw base::CommandError(message);
}

void Args::fail_decoding(std::string_view key) const {
  try {
    // Rethrows the exception being handled in order to sort it by type, so this may only be called
    // from inside a catch block, as decode() does; with no current exception the program would
    // terminate.
    throw;
  } catch (const json::Error& e) {
    fail(key, e.message());  // without a position: the payload was not read from the page's text
  } catch (const std::exception& e) {
    fail(key, e.what());
  }
}

const json::Value* Args::find(std::string_view key) const {
  // Tested before any lookup, so even an optional key is refused when the payload is bytes.
  if (payload_.bytes) {
    fail(key, "command " + std::string(command_) + " expected a value for key " + std::string(key) +
                  " but the IPC call used a bytes payload");
  }
  // A page's payload is a map: of a key given twice the last one counts.
  const json::Value& v = payload_.json;
  if (v.type != json::Type::Object) return nullptr;
  // Walking backwards makes the first match the last one given: {"id":1,"id":2} yields 2.
  for (auto it = v.members.rbegin(); it != v.members.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

const json::Value* Args::optional(std::string_view key) const {
  const json::Value* v = find(key);
  return v == nullptr || v->is_null() ? nullptr : v;
}

const json::Value& Args::required(std::string_view key) const {
  const json::Value* v = find(key);
  // Only a missing key is refused here; a null is handed on for the conversion to reject.
  if (v == nullptr) {
    fail(key, "command " + std::string(command_) + " missing required key " + std::string(key));
  }
  return *v;
}

std::string Args::text(std::string_view key) const {
  // The lookup stays outside decode() because its error already carries the complete message;
  // decode() is for what the conversion throws.
  const json::Value& v = required(key);
  return decode(key, [&] { return json::as_string(v); });
}

std::optional<std::string> Args::optional_text(std::string_view key) const {
  const json::Value* v = optional(key);
  if (v == nullptr) return std::nullopt;
  return decode(key, [&] { return json::as_string(*v); });
}

std::int64_t Args::id(std::string_view key) const {
  const json::Value& v = required(key);
  return decode(key, [&] { return json::as_i64(v); });
}

std::vector<std::int64_t> Args::ids(std::string_view key) const {
  const json::Value& v = required(key);
  // The list is built inside the conversion, so one bad element fails the whole call: [1,"x"]
  // gives an error, not a list holding 1.
  return decode(key, [&] {
    std::vector<std::int64_t> out;
    const std::vector<json::Value>& items = json::as_array(v);
    out.reserve(items.size());
    for (const json::Value& item : items) out.push_back(json::as_i64(item));
    return out;
  });
}

std::vector<std::string> Args::texts(std::string_view key) const {
  const json::Value& v = required(key);
  return decode(key, [&] { return json::as_strings(v); });
}

bool Args::flag(std::string_view key) const {
  const json::Value& v = required(key);
  return decode(key, [&] { return json::as_bool(v); });
}

bool Args::optional_flag(std::string_view key) const {
  const json::Value* v = optional(key);
  // Missing and null end here; any other value that is not a boolean still fails in the conversion
  // below.
  if (v == nullptr) return false;
  return decode(key, [&] { return json::as_bool(*v); });
}

double Args::number(std::string_view key) const {
  const json::Value& v = required(key);
  return decode(key, [&] { return json::as_f64(v); });
}

std::map<std::string, std::string> Args::text_map(std::string_view key) const {
  const json::Value& v = required(key);
  return decode(key, [&] {
    // Checked by hand because the loop over the members does not test the value's type itself.
    if (v.type != json::Type::Object) json::invalid_type(v, "a map");
    std::map<std::string, std::string> out;
    // A name given twice keeps its last value, as a map built member by member would.
    for (const json::Member& m : v.members) out[m.first] = json::as_string(m.second);
    return out;
  });
}

}  // namespace vorlix::commands
