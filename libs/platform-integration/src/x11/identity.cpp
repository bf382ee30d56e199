/*
 * Resolves a window's WM_CLASS pair to a desktop entry and from it to an application id and name,
 * and separately tells whether the pair is that of a terminal. describe_app() goes through
 * find_entry(), which tries StartupWMClass first and entry ids second; is_terminal() compares
 * against a fixed list and needs no entries. No state is kept between calls, and the entry list is
 * only read.
 */
#include "x11/identity.hpp"

#include <array>

namespace platform_integration::x11 {
namespace {

// Folds only A to Z, so the result does not depend on the locale. Two empty strings do not match,
// which keeps an entry without StartupWMClass from claiming a window without a class.
bool same_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool id_matches(std::string_view id, std::string_view wm) {
  if (same_nocase(id, wm)) return true;
  const std::size_t dot = id.rfind('.');
  // For "org.example.Editor" the last dot is at 11, so "Editor" is compared; an id ending in a dot
  // leaves an empty part, which matches nothing.
  return dot != std::string_view::npos && same_nocase(id.substr(dot + 1), wm);
}

}  // namespace

std::optional<DesktopEntry> find_entry(const std::vector<DesktopEntry>& entries,
                                       std::string_view res_name, std::string_view res_class) {
  // The class is tried against the whole list before the instance name, so a late entry matching
  // the class beats an early one matching the name.
  for (std::string_view wm : {res_class, res_name}) {
    for (const DesktopEntry& e : entries) {
      if (same_nocase(e.startup_wm_class, wm)) return e;
    }
  }
  for (std::string_view wm : {res_class, res_name}) {
    for (const DesktopEntry& e : entries) {
      if (id_matches(e.id, wm)) return e;
    }
  }
  return std::nullopt;
}

FrontApp describe_app(const std::vector<DesktopEntry>& entries, std::string_view res_name,
                      std::string_view res_class, std::int32_t pid) {
  FrontApp app;
  app.pid = pid;
  if (std::optional<DesktopEntry> entry = find_entry(entries, res_name, res_class)) {
    app.app_id = entry->id;
    app.name = entry->name.empty() ? entry->id : entry->name;
    return app;
  }
  // With both strings empty, the id and the name come out empty too.
  app.app_id = std::string(res_class.empty() ? res_name : res_class);
  app.name = app.app_id;
  return app;
}

bool is_terminal(std::string_view res_name, std::string_view res_class) {
  // clang-format off
  static constexpr std::array<std::string_view, 19> kTerminals = {
      "x-terminal-emulator", "gnome-terminal", "gnome-terminal-server", "konsole",
      "xfce4-terminal",      "xterm",          "uxterm",                "urxvt",
      "rxvt",                "kitty",          "alacritty",             "tilix",
      "terminator",          "wezterm",        "org.wezfurlong.wezterm", "foot",
      "terminology",         "lxterminal",     "mate-terminal"};
  // clang-format on
  for (std::string_view t : kTerminals) {
    if (same_nocase(t, res_class) || same_nocase(t, res_name)) return true;
  }
  return false;
}

}  // namespace platform_integration::x11
