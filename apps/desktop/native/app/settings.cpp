/*
 * Turns the settings record into JSON and back, and answers two questions from it: whether an
 * application is excluded and whether the interface speaks German. write_json writes every member
 * it knows under a camelCase key, and read_settings looks up the same keys, starting from a
 * default record and overwriting only what the JSON supplies. The two must stay in step: a key
 * spelled differently on one side would not survive a save and a load. The text versions wrap
 * these two for callers that hold strings.
 */
#include "app/settings.hpp"

#include <cstdlib>

#include "foundation/unicode.hpp"
#include "foundation/utf8.hpp"

namespace vorlix {

namespace json = foundation::json;

std::vector<std::string> default_excluded_apps() {
  // is_excluded compares whole identifiers, so each form an application can appear under needs its
  // own entry: a bare name does not cover the same name with ".exe". Letter case does not matter,
  // since both sides are lowered there.
  return {"com.1password.1password",
          "com.agilebits.onepassword7",
          "com.bitwarden.desktop",
          "org.keepassxc.keepassxc",
          "com.apple.keychainaccess",
          "com.apple.Passwords",
          "1password.exe",
          "bitwarden.exe",
          "keepassxc.exe",
          "1password",
          "bitwarden",
          "keepassxc"};
}

bool Settings::is_excluded(std::string_view app_id) const {
  const std::string lowered = foundation::unicode::to_lower(app_id);
  // An application without an identifier is never excluded, even if the list holds an empty entry,
  // which would otherwise match it.
  if (lowered.empty()) return false;
  for (const std::string& entry : excluded_apps) {
    if (foundation::unicode::to_lower(entry) == lowered) return true;
  }
  return false;
}

namespace {

bool starts_with_de(std::string_view tag) {
  const std::string lowered = foundation::unicode::to_lower(tag);
  return lowered.size() >= 2 && lowered.compare(0, 2, "de") == 0;
}

}  // namespace

bool Settings::german() const {
  if (language == "de") return true;
  if (language == "en") return false;
  // Any language setting but "de" and "en" follows the environment, in the order POSIX gives these
  // variables. The first one that is set, not empty and valid UTF-8 decides alone, also when it is
  // not German: LC_ALL=en_US.UTF-8 with LANG=de_DE.UTF-8 answers false.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    const std::string_view text(value);
    if (text.empty() || !foundation::utf8::valid(text)) continue;
    return starts_with_de(text);
  }
  return false;
}

void write_json(json::Writer& w, const Settings& s) {
  w.begin_object();
  w.key("shortcut").string(s.shortcut);
  w.key("queueShortcut").string(s.queue_shortcut);
  w.key("theme").string(s.theme);
  w.key("language").string(s.language);
  w.key("historyLimit").unsigned_integer(s.history_limit);
  w.key("retentionDays").unsigned_integer(s.retention_days);
  w.key("captureImages").boolean(s.capture_images);
  w.key("maxImageMb").unsigned_integer(s.max_image_mb);
  w.key("skipSecrets").boolean(s.skip_secrets);
  w.key("skipConcealed").boolean(s.skip_concealed);
  w.key("excludedApps").begin_array();
  for (const std::string& app : s.excluded_apps) w.string(app);
  w.end_array();
  w.key("pasteOnEnter").boolean(s.paste_on_enter);
  w.key("hideOnBlur").boolean(s.hide_on_blur);
  w.key("launchAtLogin").boolean(s.launch_at_login);
  w.key("onboarded").boolean(s.onboarded);
  w.key("showInDock").boolean(s.show_in_dock);
  w.key("peekOnCopy").boolean(s.peek_on_copy);
  w.key("peekStyle").string(s.peek_style);
  w.key("island").boolean(s.island);
  w.key("islandFace").string(s.island_face);
  w.key("afterPaste").string(s.after_paste);
  w.key("opacity").unsigned_integer(s.opacity);
  w.key("aiModel").string(s.ai_model);
  w.end_object();
}

std::string to_json(const Settings& s) {
  json::Writer w;
  write_json(w, s);
  return w.take();
}

Settings read_settings(const json::Value& v) {
  // A new setting needs its key in this list, a read below and a line in write_json.
  const json::Record r(
      v, "struct Settings",
      {"shortcut",      "queueShortcut", "theme",      "language",      "historyLimit",
       "retentionDays", "captureImages", "maxImageMb", "skipSecrets",   "skipConcealed",
       "excludedApps",  "pasteOnEnter",  "hideOnBlur", "launchAtLogin", "onboarded",
       "showInDock",    "peekOnCopy",    "peekStyle",  "island",        "islandFace",
       "afterPaste",    "opacity",       "aiModel"});
  // A key that is absent leaves the member at its default, so a record saved before a setting
  // existed still reads. A value of the wrong kind throws instead, and the partly filled record is
  // dropped with it.
  Settings s;
  auto text = [&](std::string_view key, std::string& out) {
    if (const json::Value* f = r.optional(key)) out = json::as_string(*f);
  };
  auto flag = [&](std::string_view key, bool& out) {
    if (const json::Value* f = r.optional(key)) out = json::as_bool(*f);
  };
  auto u32 = [&](std::string_view key, std::uint32_t& out) {
    if (const json::Value* f = r.optional(key)) out = json::as_u32(*f);
  };
  // Members are read in declaration order, so the first bad one decides the message.
  text("shortcut", s.shortcut);
  text("queueShortcut", s.queue_shortcut);
  text("theme", s.theme);
  text("language", s.language);
  u32("historyLimit", s.history_limit);
  u32("retentionDays", s.retention_days);
  flag("captureImages", s.capture_images);
  u32("maxImageMb", s.max_image_mb);
  flag("skipSecrets", s.skip_secrets);
  flag("skipConcealed", s.skip_concealed);
  // The stored list replaces the default one whole; the two are not merged, so a default entry the
  // user took out stays out.
  if (const json::Value* f = r.optional("excludedApps")) s.excluded_apps = json::as_strings(*f);
  flag("pasteOnEnter", s.paste_on_enter);
  flag("hideOnBlur", s.hide_on_blur);
  flag("launchAtLogin", s.launch_at_login);
  flag("onboarded", s.onboarded);
  flag("showInDock", s.show_in_dock);
  flag("peekOnCopy", s.peek_on_copy);
  text("peekStyle", s.peek_style);
  flag("island", s.island);
  text("islandFace", s.island_face);
  text("afterPaste", s.after_paste);
  // Opacity is held in a narrower type than the other numbers, so it has its own reader instead of
  // u32.
  if (const json::Value* f = r.optional("opacity")) s.opacity = json::as_u8(*f);
  text("aiModel", s.ai_model);
  return s;
}

Settings read_settings_text(std::string_view text) {
  return json::decode_text(text, [](const json::Value& v) { return read_settings(v); });
}

}  // namespace vorlix
