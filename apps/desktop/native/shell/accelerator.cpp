/*
 * Turns a shortcut text into modifier bits and a key name in one pass from left to right. Parts
 * before the last "+" must be modifiers and the part after it must be a key; whatever breaks this
 * ends in a ShellError.
 */
#include "shell/accelerator.hpp"

#include <array>
#include <utility>

#include "shell/shell.hpp"

namespace vorlix::shell {

namespace {

// Touches A to Z and nothing else, so the result does not depend on the locale.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// 0 can stand for "not a modifier" because the Modifier bits are all non-zero.
unsigned modifier_of(std::string_view part) {
  static constexpr std::array<std::pair<std::string_view, unsigned>, 12> kModifiers = {{
      {"CommandOrControl", kControl},
      {"CmdOrCtrl", kControl},
      {"CmdOrControl", kControl},
      {"Control", kControl},
      {"Ctrl", kControl},
      {"Alt", kAlt},
      {"Option", kAlt},
      {"Shift", kShift},
      {"Super", kSuper},
      {"Command", kSuper},
      {"Cmd", kSuper},
      {"Meta", kSuper},
  }};
  for (const auto& [name, bit] : kModifiers) {
    if (same(part, name)) return bit;
  }
  return 0;
}

// The keysym name of a key as the settings view records it; empty when it is none.
std::string keysym_of(std::string_view key) {
  // `key` must not be empty, since key[0] is read below; parse_accelerator refuses empty parts
  // first. A lone "F" is a letter and ends here as "f".
  if (key.size() == 1) {
    const char c = lower(key[0]);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return std::string(1, c);
    return {};
  }
  // At most two characters follow the F, so `n` stays below 100 and cannot overflow.
  if ((key[0] == 'F' || key[0] == 'f') && key.size() <= 3) {
    int n = 0;
    for (char c : key.substr(1)) {
      if (c < '0' || c > '9') return {};
      n = n * 10 + (c - '0');
    }
    // "f5" gives "F5"; "F05" is refused for its leading zero and "F36" for its range.
    if (key[1] != '0' && n >= 1 && n <= 35) return "F" + std::string(key.substr(1));
    return {};
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kNamed = {{
      {"Space", "space"},
      {"Period", "period"},
      {"Comma", "comma"},
      {"Slash", "slash"},
      {"Semicolon", "semicolon"},
      {"Quote", "apostrophe"},
      {"BracketLeft", "bracketleft"},
      {"BracketRight", "bracketright"},
      {"Backquote", "grave"},
      {"Minus", "minus"},
      {"Equal", "equal"},
  }};
  for (const auto& [name, sym] : kNamed) {
    if (same(key, name)) return std::string(sym);
  }
  return {};
}

}  // namespace

Accelerator parse_accelerator(std::string_view text) {
  Accelerator out;
  std::string_view rest = text;
  // "Control+Shift+V" takes "Control" (bit 1), then "Shift" (bit 4), and ends at "V" with
  // modifiers 5 and keysym "v". A key without modifiers is accepted with modifiers 0.
  while (true) {
    const std::size_t plus = rest.find('+');
    const std::string_view part = rest.substr(0, plus);
    // Also catches a trailing "+": "Control+" leaves an empty rest for the next round.
    if (part.empty()) throw ShellError(text.empty() ? "empty shortcut" : "empty part");
    if (plus == std::string_view::npos) {
      if (modifier_of(part) != 0) throw ShellError("no key");
      out.keysym = keysym_of(part);
      if (out.keysym.empty()) throw ShellError("unknown key \"" + std::string(part) + "\"");
      return out;
    }
    const unsigned bit = modifier_of(part);
    if (bit == 0) throw ShellError("unknown modifier \"" + std::string(part) + "\"");
    // Compares bits, not names, so "Ctrl+Control+V" is refused as well.
    if ((out.modifiers & bit) != 0) {
      throw ShellError("modifier \"" + std::string(part) + "\" twice");
    }
    out.modifiers |= bit;
    rest = rest.substr(plus + 1);
  }
}

}  // namespace vorlix::shell
