/*
 * Builds the desktop's parts from one display name and hands them out by reference. Parts holds
 * them by value, so a reference from an accessor is valid only while its Desktop lives.
 */
#include "x11/backend.hpp"

#include "atspi/focused_text.hpp"
#include "launcher/gio_launcher.hpp"
#include "x11/apps.hpp"
#include "x11/key_tap.hpp"
#include "x11/keys.hpp"

namespace platform_integration::x11 {
namespace {

// Opens a connection of its own for this one question; the answer is taken once, when Parts is
// built.
bool has_input_support(const std::string& display_name) {
  Connection conn(display_name);
  const InputSupport support = input_support(conn.get());
  return support.xtest && support.xinput2;
}

}  // namespace

struct Desktop::Parts {
  Parts(const std::string& display, bool toolkit_main_loop)
      : apps(display),
        keys(display, posts),
        key_tap(display, posts),
        text(apps, toolkit_main_loop ? atspi::FocusedText::Runs::DefaultMainContext
                                     : atspi::FocusedText::Runs::OwnThread),
        permission(has_input_support(display)) {}

  // Comes before keys and key_tap, as apps does before text: members are built in this order and
  // destroyed in reverse, so what a constructor is handed already exists.
  Posts posts;
  X11Apps apps;
  XTestKeys keys;
  X11KeyTap key_tap;
  atspi::FocusedText text;
  X11Permission permission;
  launcher::GioLauncher launcher;
};

Desktop::Desktop(const std::string& display, bool toolkit_main_loop)
    : parts_(std::make_unique<Parts>(display, toolkit_main_loop)) {}
Desktop::~Desktop() = default;

Apps& Desktop::apps() {
  return parts_->apps;
}
Keys& Desktop::keys() {
  return parts_->keys;
}
KeyTap& Desktop::key_tap() {
  return parts_->key_tap;
}
Accessibility& Desktop::accessibility() {
  return parts_->text;
}
Permission& Desktop::permission() {
  return parts_->permission;
}
Launcher& Desktop::launcher() {
  return parts_->launcher;
}

}  // namespace platform_integration::x11
