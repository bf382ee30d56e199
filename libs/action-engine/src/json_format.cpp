// Re-writing JSON in two passes over the text, building no tree: the first checks the text and
// finds the objects with a repeated key, the second writes. A repeated key keeps its first
// position and takes its last value, so where one occurs the second pass reads that last value
// ahead of time and passes over the others. Memory is the output and one entry per key of the
// objects open at a time.
#include "json_format.hpp"

#include <charconv>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
void write_number(std::string_view lexeme, json::NumberKind kind, std::string& out) {
  const char* first = lexeme.data();
  const char* last = first + lexeme.size();
  char buf[24];
  if (kind == json::NumberKind::Unsigned) {
    std::uint64_t n = 0;
    auto r = std::from_chars(first, last, n);
    if (r.ec == std::errc() && r.ptr == last) {
      out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
      return;
    }
  } else if (kind == json::NumberKind::Negative) {
    std::int64_t n = 0;
    auto r = std::from_chars(first, last, n);
    if (r.ec == std::errc() && r.ptr == last) {
      out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
      return;
    }
  }
  write_double(lexeme, out);
}

// For each object with a repeated key (by the offset of its "{"): each repeated key and the
// offset of its last value.
using Repeats = std::unordered_map<std::size_t, std::unordered_map<std::string, std::size_t>>;

// First pass: the keys of each open object until it closes.
class RepeatFinder final : public json::Handler {
 public:
  explicit RepeatFinder(std::string_view text) : text_(text) {}

  Repeats take() { return std::move(repeats_); }

  void null(std::size_t at) override { value(at); }
  void boolean(bool, std::size_t at) override { value(at); }
  void number(std::string_view, json::NumberKind, std::size_t at) override { value(at); }
  void string(std::string_view, std::size_t at) override { value(at); }
  void begin_array(std::size_t at) override {
    value(at);
    push(false, at);
  }
  void begin_object(std::size_t at) override {
    value(at);
    push(true, at);
  }
  void end_array() override { --depth_; }
  void key(std::string_view name, std::size_t at) override {
    Frame& f = top();
    // A key written without escapes is its own text in the input: no copy needed.
    std::string_view raw = text_.substr(at + 1, name.size());
    if (raw == name && raw.find('\\') == std::string_view::npos) {
      f.key = raw;
    } else {
      f.key = f.decoded.emplace_back(name);
    }
  }
  void end_object() override {
    Frame& f = top();
    if (f.repeated) {
      auto& keys = repeats_[f.at];
      auto keep = [&](std::string_view name, const Entry& e) {
        if (e.repeated) keys.emplace(std::string(name), e.last);
      };
      for (const auto& [name, entry] : f.few) keep(name, entry);
      for (const auto& [name, entry] : f.many) keep(name, entry);
    }
    --depth_;
  }

 private:
  struct Entry {
    std::size_t last = 0;
    bool repeated = false;
  };
  // Frames are kept for reuse; most objects have a few keys, looked up without hashing.
  struct Frame {
    bool object = false;
    bool repeated = false;
    std::size_t at = 0;
    std::string_view key;
    std::vector<std::pair<std::string_view, Entry>> few;
    std::unordered_map<std::string_view, Entry> many;
    std::deque<std::string> decoded;  // keys that had escapes; a deque keeps them in place
  };
  static constexpr std::size_t kFew = 8;

  Frame& top() { return open_[depth_ - 1]; }

  void push(bool object, std::size_t at) {
    if (depth_ == open_.size()) open_.emplace_back();
    Frame& f = open_[depth_++];
    f.object = object;
    f.repeated = false;
    f.at = at;
    f.few.clear();
    f.many.clear();
    f.decoded.clear();
  }

  // A value starts: inside an object it belongs to the key just read.
  void value(std::size_t at) {
    if (depth_ == 0 || !top().object) return;
    Frame& f = top();
    Entry* seen = nullptr;
    if (f.many.empty()) {
      for (auto& [name, entry] : f.few) {
        if (name == f.key) seen = &entry;
      }
      if (seen == nullptr && f.few.size() < kFew) {
        f.few.emplace_back(f.key, Entry{at, false});
        return;
      }
      if (seen == nullptr) {
        f.many.insert(f.few.begin(), f.few.end());
        f.few.clear();
      }
    }
    if (seen == nullptr) {
      auto [it, inserted] = f.many.try_emplace(f.key, Entry{at, false});
      if (inserted) return;
      seen = &it->second;
    }
    *seen = {at, true};
    f.repeated = true;
  }

  std::string_view text_;
  std::vector<Frame> open_;
  std::size_t depth_ = 0;
  Repeats repeats_;
};

// Second pass: writes what it is told, leaving out the values a later one replaces.
class Printer final : public json::Handler {
 public:
  Printer(std::string_view text, const Repeats& repeats, JsonStyle style)
      : text_(text), repeats_(repeats), pretty_(style == JsonStyle::Pretty) {
    // Indentation roughly doubles a compact document; a compact one shrinks a little. Pages
    // reserved but never written cost nothing.
    out_.reserve(pretty_ ? text.size() * 2 : text.size());
  }

  std::string take() { return std::move(out_); }

  void null(std::size_t) override {
    if (scalar()) out_ += "null";
  }
  void boolean(bool b, std::size_t) override {
    if (scalar()) out_ += b ? "true" : "false";
  }
  void number(std::string_view lexeme, json::NumberKind kind, std::size_t) override {
    if (scalar()) write_number(lexeme, kind, out_);
  }
  void string(std::string_view text, std::size_t) override {
    if (scalar()) out_ += json::quote(text);
  }
  void begin_array(std::size_t) override { open('[', nullptr); }
  void begin_object(std::size_t at) override {
    auto it = repeats_.find(at);
    open('{', it == repeats_.end() ? nullptr : &it->second);
  }
  void end_array() override { close(']'); }
  void end_object() override { close('}'); }

  void key(std::string_view name, std::size_t) override {
    if (muted_ > 0) return;
    Frame& f = open_.back();
    std::size_t replacement = 0;
    if (f.repeats != nullptr) {
      auto it = f.repeats->find(std::string(name));
      if (it != f.repeats->end()) {
        if (f.written.count(it->first) != 0) {
          skip_next_ = true;  // written at its first position already
          return;
        }
        f.written.emplace(it->first);
        replacement = it->second;
      }
    }
    element();
    out_ += json::quote(name);
    out_ += pretty_ ? ": " : ":";
    if (replacement != 0) {
      json::scan_value(text_, replacement, *this);
      skip_next_ = true;  // this position's own value
    }
  }

 private:
  struct Frame {
    bool empty = true;
    const std::unordered_map<std::string, std::size_t>* repeats = nullptr;
    std::unordered_set<std::string_view> written;  // repeated keys written so far
  };

  // Whether a scalar value is written rather than passed over.
  bool scalar() {
    if (muted_ > 0) return false;
    if (skip_next_) {
      skip_next_ = false;
      return false;
    }
    if (!open_.empty() && !object_top()) element();
    return true;
  }

  void open(char bracket, const std::unordered_map<std::string, std::size_t>* repeats) {
    if (muted_ > 0 || skip_next_) {
      skip_next_ = false;
      ++muted_;
      return;
    }
    if (!open_.empty() && !object_top()) element();
    out_ += bracket;
    open_.emplace_back();
    open_.back().repeats = repeats;
    kinds_.push_back(bracket);
  }

  void close(char bracket) {
    if (muted_ > 0) {
      --muted_;
      return;
    }
    const bool empty = open_.back().empty;
    open_.pop_back();
    kinds_.pop_back();
    if (!empty) newline(open_.size());
    out_ += bracket;
  }

  bool object_top() const { return kinds_.back() == '{'; }

  // Starts an element (or a member) of the innermost container.
  void element() {
    Frame& f = open_.back();
    if (!f.empty) out_ += ',';
    f.empty = false;
    newline(open_.size());
  }

  void newline(std::size_t depth) {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(depth * 2, ' ');
  }

  std::string_view text_;
  const Repeats& repeats_;
  bool pretty_;
  std::string out_;
  std::vector<Frame> open_;
  std::string kinds_;       // '[' or '{' per open container
  bool skip_next_ = false;  // the next value is passed over
  int muted_ = 0;           // depth inside a value being passed over
};

}  // namespace

std::string format_json(std::string_view text, JsonStyle style) {
  const std::string_view trimmed = foundation::utf8::trim(text);
  RepeatFinder finder(trimmed);
  try {
    json::scan(trimmed, finder);
  } catch (const json::Error& e) {
    throw TextError::invalid(std::string("not valid JSON: ") + e.what());
  }
  const Repeats repeats = finder.take();
  Printer printer(trimmed, repeats, style);
  json::scan(trimmed, printer);
  return printer.take();
}

}  // namespace action_engine::detail
