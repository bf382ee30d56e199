// The list of latest entries shown in the window "peek" right after a paste in another
// application: 300 × 218 below the end of the pasted text (or near the pointer without caret
// bounds), kept inside its monitor, brought to the front without taking the keyboard, so that
// the key tap still sees the next key and can hide it again.
#pragma once

#include <optional>

#include "paste/key_handler.hpp"
#include "platform_integration/accessibility.hpp"
#include "shell/shell.hpp"

namespace vorlix::paste {

// Whether the list is showing; written on the main thread, read by the key tap.
bool paste_list_open();

// Main thread: sizes and places "peek", sends it "peek-pasted", marks the list open and brings
// the window to the front. Without the window nothing happens.
void show_paste_list(shell::Shell& shell, std::optional<platform_integration::Rect> caret);
// Main thread: marks the list closed and hides "peek".
void hide_paste_list(shell::Shell& shell);

// The key tap's view of the list: each request goes to the main thread.
class PasteListWindow final : public PasteList {
 public:
  explicit PasteListWindow(shell::Shell& shell) : shell_(shell) {}
  bool is_open() const override { return paste_list_open(); }
  void show(std::optional<platform_integration::Rect> caret) override;
  void hide() override;

 private:
  shell::Shell& shell_;
};

}  // namespace vorlix::paste
