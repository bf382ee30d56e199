// The keys the program synthesises, pressed with the global shortcuts let go: the paste into a
// terminal is Control+Shift+V, the default palette shortcut, and whatever the user chose as a
// shortcut must never be set off by the program's own presses.
#pragma once

#include "platform_integration/platform.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace vorlix::shell {

class ShortcutSafeKeys final : public platform_integration::Keys {
 public:
  explicit ShortcutSafeKeys(platform_integration::Keys& keys) : keys_(keys) {}

  // The shell whose shortcuts are let go; set on the main thread before any key is pressed
  // elsewhere. Until then keys are pressed as they are.
  void attach(GtkShell& shell) { shell_ = &shell; }

  void press(const platform_integration::KeyChord& chord) override {
    if (shell_ == nullptr) return keys_.press(chord);
    shell_->without_shortcuts_on(static_cast<unsigned>(chord.key), [&] { keys_.press(chord); });
  }

  // `p` with these keys in place of its own.
  platform_integration::Platform replace_keys_of(const platform_integration::Platform& p) {
    return platform_integration::Platform{p.clipboard,     p.apps,       *this,     p.key_tap,
                                          p.accessibility, p.permission, p.secrets, p.launcher,
                                          p.clock,         p.spawner};
  }

 private:
  platform_integration::Keys& keys_;
  GtkShell* shell_ = nullptr;
};

}  // namespace vorlix::shell
