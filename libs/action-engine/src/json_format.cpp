#include "json_format.hpp"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "action_engine/error.hpp"
#include "foundation/json.hpp"
#include "foundation/utf8.hpp"

namespace action_engine::detail {

namespace json = foundation::json;

namespace {

void write_double(std::string_view lexeme, std::string& out) {
  double d = 0;
  // The reader has already refused numbers a double cannot hold.
  std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), d);
  json::Writer w;
  w.number(d);
  out += w.str();
}

// Integers that fit in 64 bits stay integers; everything else is written from its double.
void write_number(const json::Value& v, std::string& out) {
  std::string_view lexeme = v.text;
  const char* first = lexeme.data();
  const char* last = first + lexeme.size();
  char buf[24];
  if (v.number_kind == json::NumberKind::Unsigned) {
    std::uint64_t n = 0;
    auto r = std::from_chars(first, last, n);
    if (r.ec == std::errc() && r.ptr == last) {
      out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
      return;
    }
  } else if (v.number_kind == json::NumberKind::Negative) {
    std::int64_t n = 0;
    auto r = std::from_chars(first, last, n);
    if (r.ec == std::errc() && r.ptr == last) {
      out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
      return;
    }
  }
  write_double(lexeme, out);
}

// The members of an object as written: the first position of each key, its last value.
std::vector<const json::Member*> effective_members(const json::Value& object) {
  std::vector<const json::Member*> result;
  result.reserve(object.members.size());
  if (object.members.size() <= 8) {
    for (const json::Member& m : object.members) {
      bool replaced = false;
      for (const json::Member*& seen : result) {
        if (seen->first == m.first) {
          seen = &m;
          replaced = true;
          break;
        }
      }
      if (!replaced) result.push_back(&m);
    }
    return result;
  }
  std::unordered_map<std::string_view, std::size_t> index;
  index.reserve(object.members.size());
  for (const json::Member& m : object.members) {
    auto [it, inserted] = index.try_emplace(m.first, result.size());
    if (inserted) {
      result.push_back(&m);
    } else {
      result[it->second] = &m;
    }
  }
  return result;
}

class Printer {
 public:
  Printer(JsonStyle style, std::size_t expected_size) : pretty_(style == JsonStyle::Pretty) {
    out_.reserve(expected_size);
  }

  // Depth is bounded by the reader's nesting limit, so recursion cannot run away.
  void value(const json::Value& v, int depth) {
    switch (v.type) {
      case json::Type::Null:
        out_ += "null";
        break;
      case json::Type::Bool:
        out_ += v.boolean ? "true" : "false";
        break;
      case json::Type::Number:
        write_number(v, out_);
        break;
      case json::Type::String:
        out_ += json::quote(v.text);
        break;
      case json::Type::Array:
        if (v.items.empty()) {
          out_ += "[]";
          break;
        }
        out_ += '[';
        for (std::size_t i = 0; i < v.items.size(); ++i) {
          if (i > 0) out_ += ',';
          newline(depth + 1);
          value(v.items[i], depth + 1);
        }
        newline(depth);
        out_ += ']';
        break;
      case json::Type::Object: {
        if (v.members.empty()) {
          out_ += "{}";
          break;
        }
        out_ += '{';
        bool first = true;
        for (const json::Member* m : effective_members(v)) {
          if (!first) out_ += ',';
          first = false;
          newline(depth + 1);
          out_ += json::quote(m->first);
          out_ += pretty_ ? ": " : ":";
          value(m->second, depth + 1);
        }
        newline(depth);
        out_ += '}';
        break;
      }
    }
  }

  std::string take() { return std::move(out_); }

 private:
  void newline(int depth) {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  bool pretty_;
  std::string out_;
};

}  // namespace

std::string format_json(std::string_view text, JsonStyle style) {
  json::Value value;
  try {
    value = json::parse(foundation::utf8::trim(text));
  } catch (const json::Error& e) {
    throw TextError::invalid(std::string("not valid JSON: ") + e.what());
  }
  // Indentation roughly doubles a compact document; a compact one shrinks a little.
  Printer printer(style, style == JsonStyle::Pretty ? text.size() * 2 : text.size());
  printer.value(value, 0);
  return printer.take();
}

}  // namespace action_engine::detail
