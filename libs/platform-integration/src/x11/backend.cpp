#include "x11/backend.hpp"

#include "platform_integration/error.hpp"
#include "platform_integration/terminal_spawn.hpp"

namespace platform_integration::x11 {
namespace {

class NoApps final : public Apps {
 public:
  std::optional<FrontApp> front() override { return std::nullopt; }
  bool activate(std::string_view) override { return false; }
};

class NoKeys final : public Keys {
 public:
  void press(const KeyChord&) override {
    throw PlatformError(PlatformError::Kind::Denied, "keys cannot be synthesised here");
  }
};

class NoKeyTap final : public KeyTap {
 public:
  void start(Handler) override {
    throw PlatformError(PlatformError::Kind::Denied, "the key tap is not available");
  }
  void set_swallowable(std::vector<KeyChord>) override {}
};

class NoText final : public Accessibility {
 public:
  std::optional<TextRange> selection() override { return std::nullopt; }
  std::optional<std::string> text() override { return std::nullopt; }
  bool select(TextRange) override { return false; }
  std::optional<Rect> bounds(TextRange) override { return std::nullopt; }
};

class NoPermission final : public Permission {
 public:
  bool trusted() override { return false; }
};

class TerminalLauncher final : public Launcher {
 public:
  void open(const std::string&) override {
    throw PlatformError(PlatformError::Kind::Failed, "opening is not available");
  }
  void reveal(const std::string&) override {
    throw PlatformError(PlatformError::Kind::Failed, "revealing is not available");
  }
  void open_terminal(const std::string& folder, const std::vector<std::string>& command) override {
    spawn_terminal(folder, command);
  }
};

}  // namespace

struct Desktop::Parts {
  NoApps apps;
  NoKeys keys;
  NoKeyTap key_tap;
  NoText text;
  NoPermission permission;
  TerminalLauncher launcher;
};

Desktop::Desktop(const std::string&) : parts_(std::make_unique<Parts>()) {}
Desktop::~Desktop() = default;

Apps& Desktop::apps() { return parts_->apps; }
Keys& Desktop::keys() { return parts_->keys; }
KeyTap& Desktop::key_tap() { return parts_->key_tap; }
Accessibility& Desktop::accessibility() { return parts_->text; }
Permission& Desktop::permission() { return parts_->permission; }
Launcher& Desktop::launcher() { return parts_->launcher; }

}  // namespace platform_integration::x11
