#include <array>
#include <string>
#include <vector>

#include "foundation/paths.hpp"
#include "workflow_engine/shell.hpp"

namespace workflow_engine::flow {

namespace paths = foundation::paths;

namespace {

// Where in the template's shell syntax a placeholder stands.
enum class Context {
  Plain,     // outside quotes, at the top or inside $(…)
  Backtick,  // outside quotes inside `…`
  Single,    // inside '…'
  Double,    // inside "…"
  Comment,   // after a # that starts a word, up to the line's end
};

struct Frame {
  Context context;
  int parens = 0;      // open "(" inside a $(…), so its own ")" is told apart
  bool subst = false;  // a Plain frame opened by $(
};

// Tracks the template's quoting as it is copied, one template byte at a time. Every syntax
// character is ASCII, so bytes of multi-byte characters pass through as ordinary text.
class Syntax {
 public:
  Syntax() { stack_.push_back({Context::Plain}); }

  const std::vector<Frame>& frames() const { return stack_; }

  // Handles the template's text at `i` and returns how many bytes it took.
  std::size_t step(std::string_view t, std::size_t i) {
    char c = t[i];
    if (escape_pending_) {
      escape_pending_ = false;
      word_start_ = false;
      return 1;
    }
    Frame& top = stack_.back();
    bool at_word_start = word_start_;
    word_start_ = false;
    switch (top.context) {
      case Context::Single:
        if (c == '\'') stack_.pop_back();
        return 1;
      case Context::Comment:
        if (c == '\n') {
          stack_.pop_back();
          word_start_ = true;
        } else if (c == '`' && stack_.size() > 1 &&
                   stack_[stack_.size() - 2].context == Context::Backtick) {
          // A `…` ends at its closing backtick before its contents are read, comments included.
          stack_.pop_back();
          stack_.pop_back();
        }
        return 1;
      case Context::Double:
        if (c == '\\') return escape();
        if (c == '"') {
          stack_.pop_back();
        } else if (c == '`') {
          stack_.push_back({Context::Backtick});
          word_start_ = true;
        } else if (opens_substitution(t, i)) {
          return 2;
        }
        return 1;
      case Context::Plain:
      case Context::Backtick:
        break;
    }
    if (c == '\\') return escape();
    if (c == '\'') {
      stack_.push_back({Context::Single});
    } else if (c == '"') {
      stack_.push_back({Context::Double});
    } else if (c == '`') {
      if (top.context == Context::Backtick) {
        stack_.pop_back();
      } else {
        stack_.push_back({Context::Backtick});
        word_start_ = true;
      }
    } else if (opens_substitution(t, i)) {
      return 2;
    } else if (c == '(' && top.subst) {
      ++top.parens;
      word_start_ = true;
    } else if (c == ')' && top.subst) {
      if (top.parens == 0) {
        stack_.pop_back();
      } else {
        --top.parens;
      }
    } else if (c == '#' && at_word_start) {
      stack_.push_back({Context::Comment});
    } else if (std::string_view(" \t\n;&|()<>").find(c) != std::string_view::npos) {
      word_start_ = true;
    }
    return 1;
  }

  // The template's last byte was a backslash that escapes whatever follows.
  bool escape_pending() const { return escape_pending_; }

  // A placeholder's value continues the word it stands in.
  void inserted() {
    word_start_ = false;
    escape_pending_ = false;
  }

 private:
  std::size_t escape() {
    escape_pending_ = true;
    return 1;
  }

  bool opens_substitution(std::string_view t, std::size_t i) {
    if (t[i] != '$' || i + 1 >= t.size() || t[i + 1] != '(') return false;
    stack_.push_back({Context::Plain, 0, true});
    word_start_ = true;
    return true;
  }

  std::vector<Frame> stack_;
  bool word_start_ = true;
  bool escape_pending_ = false;
};

// Each of `specials` preceded by a backslash.
std::string backslashed(std::string_view text, std::string_view specials) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (specials.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string replaced(std::string_view text, char from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == from) {
      out += to;
    } else {
      out += c;
    }
  }
  return out;
}

// `value` written so that it stays one part of the word at the innermost frame.
std::string quote_for(const std::vector<Frame>& frames, std::string_view value) {
  std::string out;
  switch (frames.back().context) {
    case Context::Plain:
    case Context::Backtick:
      out = shell_quote(value);
      break;
    case Context::Single:
      out = replaced(value, '\'', "'\\''");
      break;
    case Context::Double:
      out = backslashed(value, "\\\"$`");
      break;
    case Context::Comment:
      out = replaced(value, '\n', " ");
      break;
  }
  // The text inside `…` goes through one more backslash pass before it is parsed, which takes
  // a backslash away before \ ` and $; each enclosing layer needs its own escaping.
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    if (it->context == Context::Backtick) out = backslashed(out, "\\`$");
  }
  return out;
}

// The last component when it is "..", which has no file name but is still the name the user
// sees at the end of the path.
bool ends_in_parent_dir(std::string_view path) {
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path.size() >= 2 && path.substr(path.size() - 2) == "/.") {
      path.remove_suffix(2);
      continue;
    }
    break;
  }
  return path == ".." || (path.size() >= 3 && path.substr(path.size() - 3) == "/..");
}

struct FileParts {
  std::string file;
  std::string dir;
  std::string name;
  std::string stem;
  std::string ext;
};

FileParts parts_of(std::string_view path) {
  FileParts p;
  p.file = paths::display(path);
  std::optional<std::string> parent = paths::parent(path);
  p.dir = parent ? paths::display(*parent) : std::string(".");
  std::string name = ends_in_parent_dir(path) ? std::string("..") : paths::file_name(path);
  p.name = paths::display(name);
  // Split by the name rule rather than foundation::paths::stem, which gives no stem for "..".
  std::size_t dot = p.name.rfind('.');
  if (p.name == ".." || dot == std::string::npos || dot == 0) {
    p.stem = p.name;
  } else {
    p.stem = p.name.substr(0, dot);
    p.ext = p.name.substr(dot + 1);
  }
  return p;
}

}  // namespace

std::string shell_quote(std::string_view text) {
  return "'" + replaced(text, '\'', "'\\''") + "'";
}

std::string render_command(std::string_view tmpl, const std::optional<std::string>& current,
                           const std::vector<std::string>& files, std::string_view output_dir) {
  std::vector<std::string> file_texts;
  file_texts.reserve(files.size());
  for (const std::string& f : files) file_texts.push_back(paths::display(f));
  const std::string out_text = paths::display(output_dir);

  std::optional<FileParts> parts;
  if (current) {
    parts = parts_of(*current);
  } else if (!files.empty()) {
    parts = parts_of(files.front());
  }

  // {files} comes before {file}, which it starts with.
  enum class Slot { Files, Out, File, Dir, Name, Stem, Ext };
  static constexpr std::array<std::pair<std::string_view, Slot>, 7> placeholders = {{
      {"{files}", Slot::Files},
      {"{out}", Slot::Out},
      {"{file}", Slot::File},
      {"{dir}", Slot::Dir},
      {"{name}", Slot::Name},
      {"{stem}", Slot::Stem},
      {"{ext}", Slot::Ext},
  }};
  // The placeholder at `i` that can be filled, if any; without a current file only {files}
  // and {out} can.
  auto placeholder_at = [&](std::size_t i) -> const std::pair<std::string_view, Slot>* {
    if (tmpl[i] != '{') return nullptr;
    for (const auto& p : placeholders) {
      if (tmpl.compare(i, p.first.size(), p.first) != 0) continue;
      return parts || p.second == Slot::Files || p.second == Slot::Out ? &p : nullptr;
    }
    return nullptr;
  };

  Syntax syntax;
  std::string out;
  out.reserve(tmpl.size());
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const auto* placeholder = placeholder_at(i);
    if (placeholder == nullptr) {
      std::size_t n = syntax.step(tmpl, i);
      out.append(tmpl.substr(i, n));
      i += n;
      continue;
    }
    const std::vector<Frame>& frames = syntax.frames();
    // A backslash before the placeholder would escape the value's opening quote; followed by a
    // line break it is a line continuation, which the shell removes.
    if (syntax.escape_pending()) out += '\n';
    switch (placeholder->second) {
      case Slot::Files:
        for (std::size_t k = 0; k < file_texts.size(); ++k) {
          if (k > 0) out += ' ';
          out += quote_for(frames, file_texts[k]);
        }
        break;
      case Slot::Out:
        out += quote_for(frames, out_text);
        break;
      case Slot::File:
        out += quote_for(frames, parts->file);
        break;
      case Slot::Dir:
        out += quote_for(frames, parts->dir);
        break;
      case Slot::Name:
        out += quote_for(frames, parts->name);
        break;
      case Slot::Stem:
        out += quote_for(frames, parts->stem);
        break;
      case Slot::Ext:
        out += quote_for(frames, parts->ext);
        break;
    }
    syntax.inserted();
    i += placeholder->first.size();
  }
  return out;
}

}  // namespace workflow_engine::flow
