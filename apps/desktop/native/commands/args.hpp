// Reading a command's arguments from its payload, by key, with the messages the page shows.
//
// Every failure throws CommandError "invalid args `{key}` for command `{command}`: {detail}",
// where the detail is one of
//   command {command} expected a value for key {key} but the IPC call used a bytes payload
//   command {command} missing required key {key}
//   the JSON reader's message ("invalid type: string \"5\", expected i64", ...)
// Keys are looked up exactly; keys a command does not take are ignored. A payload that is not
// an object has no keys. For the optional kinds a missing key and null both give nothing; null
// under any other kind is an "invalid type" naming null. Bodies read their arguments first, in
// the command's key order, so the first bad key decides the message and nothing has happened yet.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "foundation/json.hpp"

namespace vorlix::commands {

// Raw bytes sent by a page instead of a JSON object; no command accepts them.
struct Bytes {
  std::string data;
};

// The arguments of one message: a parsed JSON value (normally an object), or raw bytes.
struct Payload {
  Payload() = default;
  Payload(foundation::json::Value v) : json(std::move(v)) {}  // NOLINT: implicit on purpose
  Payload(Bytes b) : bytes(std::move(b.data)) {}              // NOLINT: implicit on purpose

  foundation::json::Value json;      // null when the message carried bytes
  std::optional<std::string> bytes;  // set when the message carried bytes
};

class Args {
 public:
  // Both must outlive the Args.
  Args(std::string_view command, const Payload& payload) : command_(command), payload_(payload) {}

  std::string text(std::string_view key) const;                          // string
  std::optional<std::string> optional_text(std::string_view key) const;  // string or null
  std::int64_t id(std::string_view key) const;                           // signed 64-bit integer
  std::vector<std::int64_t> ids(std::string_view key) const;             // array of ids
  std::vector<std::string> texts(std::string_view key) const;            // array of strings
  bool flag(std::string_view key) const;                                 // true or false
  bool optional_flag(std::string_view key) const;  // true, false or null; nothing reads as false
  double number(std::string_view key) const;       // any number
  std::map<std::string, std::string> text_map(std::string_view key) const;  // object of strings

  // A record read by `read` (a reader of foundation::json::Value that throws json::Error).
  template <class Read>
  auto record(std::string_view key, Read&& read) const {
    const foundation::json::Value& v = required(key);
    return decode(key, [&] { return read(v); });
  }
  // The same, or nothing for a missing key or null.
  template <class Read>
  auto optional_record(std::string_view key, Read&& read) const -> std::optional<
      std::decay_t<decltype(read(std::declval<const foundation::json::Value&>()))>> {
    const foundation::json::Value* v = optional(key);
    if (v == nullptr) return std::nullopt;
    return decode(key, [&] { return read(*v); });
  }

  std::string_view command() const { return command_; }

 private:
  // The value under `key` or nullptr; the bytes message for a bytes payload.
  const foundation::json::Value* find(std::string_view key) const;
  const foundation::json::Value& required(std::string_view key) const;
  // Nothing for a missing key or null.
  const foundation::json::Value* optional(std::string_view key) const;
  [[noreturn]] void fail(std::string_view key, std::string_view detail) const;
  [[noreturn]] void fail_decoding(std::string_view key) const;  // from the current exception

  template <class F>
  auto decode(std::string_view key, F&& f) const {
    try {
      return f();
    } catch (const std::exception&) {
      fail_decoding(key);
    }
  }

  std::string_view command_;
  const Payload& payload_;
};

}  // namespace vorlix::commands
