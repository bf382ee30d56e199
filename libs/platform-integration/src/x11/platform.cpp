// The whole real desktop, built by connect().
#include <memory>
#include <optional>

#include "platform_integration/secret/libsecret_store.hpp"
#include "platform_integration/x11/desktop.hpp"
#include "x11/backend.hpp"
#include "x11/clipboard.hpp"
#include "x11/display.hpp"

namespace platform_integration::x11 {

// Gathers in one object the parts that platform() puts together. The clipboard and the desktop
// each get the display's name, not a common connection. Members are built in the order declared,
// clipboard first, and destroyed in reverse, so reordering them changes both.
class X11Platform::Impl {
 public:
  Impl(const std::string& display, const ConnectOptions& options)
      : clipboard(display), desktop(display, options.toolkit_main_loop) {}

  X11Clipboard clipboard;
  Desktop desktop;
  secret::LibsecretStore secrets;
  SteadyClock clock;
  ThreadSpawner spawner;
};

X11Platform::X11Platform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defaulted here because deleting through unique_ptr needs the full definition of Impl.
X11Platform::~X11Platform() = default;

Platform X11Platform::platform() {
  Impl& i = *impl_;
  return Platform{i.clipboard,
                  i.desktop.apps(),
                  i.desktop.keys(),
                  i.desktop.key_tap(),
                  i.desktop.accessibility(),
                  i.desktop.permission(),
                  i.secrets,
                  i.desktop.launcher(),
                  i.clock,
                  i.spawner};
}

std::unique_ptr<X11Platform> connect(ConnectOptions options) {
  // Looked up once, so that clipboard and desktop are sure to get the same name.
  const std::string display = display_name();
  return std::make_unique<X11Platform>(std::make_unique<X11Platform::Impl>(display, options));
}

}  // namespace platform_integration::x11
