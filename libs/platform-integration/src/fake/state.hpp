// The fake desktop's shared state and the adapters through which the program reaches it.
//
// One mutex guards everything below it. Lock order: `tap_mutex`, then `mutex`, then the clock's
// and the log's own locks. Helpers named "..._locked" expect `mutex` to be held.
#pragma once

#include <charconv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_integration/error.hpp"
#include "platform_integration/fake/desktop.hpp"

namespace platform_integration::fake {

using State = FakeDesktop::State;

inline std::string decimal(std::int64_t n) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

class FakeClipboard final : public Clipboard {
 public:
  explicit FakeClipboard(State& s) : s_(s) {}
  std::int64_t change_count() override;
  std::int64_t wait_for_change(std::int64_t seen, std::chrono::milliseconds timeout) override;
  std::vector<std::string> targets() override;
  Fetched fetch(std::string_view type, std::size_t max_bytes,
                std::chrono::milliseconds timeout) override;
  std::int64_t publish(Offer offer) override;
  bool own_change(std::int64_t count) override;

 private:
  State& s_;
};

class FakeApps final : public Apps {
 public:
  explicit FakeApps(State& s) : s_(s) {}
  std::optional<FrontApp> front() override;
  std::optional<FrontApp> front_now() override { return front(); }
  bool activate(std::string_view app_id) override;

 private:
  State& s_;
};

class FakeKeys final : public Keys {
 public:
  explicit FakeKeys(State& s) : s_(s) {}
  void press(const KeyChord& chord) override;

 private:
  State& s_;
};

class FakeKeyTap final : public KeyTap {
 public:
  explicit FakeKeyTap(State& s) : s_(s) {}
  void start(Handler handler) override;
  void set_swallowable(std::vector<KeyChord> chords) override;

 private:
  State& s_;
};

class FakeAccessibility final : public Accessibility {
 public:
  explicit FakeAccessibility(State& s) : s_(s) {}
  std::optional<TextRange> selection() override;
  std::optional<std::string> text() override;
  bool select(TextRange range) override;
  std::optional<Rect> bounds(TextRange range) override;

 private:
  State& s_;
};

class FakePermission final : public Permission {
 public:
  explicit FakePermission(State& s) : s_(s) {}
  bool trusted() override;

 private:
  State& s_;
};

class FakeSecrets final : public SecretStore {
 public:
  explicit FakeSecrets(State& s) : s_(s) {}
  std::optional<std::string> get(std::string_view service, std::string_view account) override;
  void set(std::string_view service, std::string_view account, std::string_view secret) override;
  void remove(std::string_view service, std::string_view account) override;

 private:
  State& s_;
};

class FakeLauncher final : public Launcher {
 public:
  explicit FakeLauncher(State& s) : s_(s) {}
  void open(const std::string& path_or_url) override;
  void reveal(const std::string& path) override;
  void open_terminal(const std::string& folder, const std::vector<std::string>& command) override;

 private:
  State& s_;
};

// A document with a direction: the anchor stays where a selection began, the focus moves.
struct DocumentState {
  struct Undo {
    std::string text;
    std::int64_t anchor;
    std::int64_t focus;
  };
  Document document;  // its selection is not kept up to date; anchor and focus are
  std::int64_t anchor = 0;
  std::int64_t focus = 0;
  std::vector<Undo> undo;

  TextRange selection() const;
  Document snapshot() const;
};

struct FakeDesktop::State {
  State(EventLog& log, FakeClock& clock) : log(log), clock(clock) {}

  EventLog& log;
  FakeClock& clock;
  std::mutex mutex;

  struct Fault {
    std::string message;
    int times;
  };
  std::map<Op, Fault> faults;

  // Clipboard.
  std::int64_t count = 0;
  OwnChanges own;
  Offer offer;
  std::chrono::milliseconds fetch_delay{0};
  std::function<void(const std::string&)> fetch_hook;

  // Applications, in start order; `front` is a copy of one of them.
  std::vector<FrontApp> running;
  std::optional<FrontApp> front;
  struct Activation {
    FrontApp app;
    std::chrono::milliseconds due;
  };
  std::optional<Activation> activation;
  std::chrono::milliseconds activation_delay{0};

  // Keyboard. `tap_mutex` lets one key at a time through the tap and into the application; it is
  // recursive because a handler may press keys itself.
  std::recursive_mutex tap_mutex;
  KeyTap::Handler handler;
  std::vector<KeyChord> swallowable;
  bool trusted = true;

  std::map<std::string, DocumentState, std::less<>> documents;  // by bundle identifier
  std::map<std::string, std::string, std::less<>> secrets;      // by secret_key()

  FakeClipboard clipboard_api{*this};
  FakeApps apps_api{*this};
  FakeKeys keys_api{*this};
  FakeKeyTap key_tap_api{*this};
  FakeAccessibility accessibility_api{*this};
  FakePermission permission_api{*this};
  FakeSecrets secrets_api{*this};
  FakeLauncher launcher_api{*this};

  // The message of a failure the test asked for, counting it off; nothing when `op` works.
  std::optional<std::string> failing_locked(Op op);
  void note_locked(Event::Kind kind, std::string subject, std::string outcome = {});
  // Carries out an activation whose time has come.
  void settle_locked();
  // The document of the application in front.
  DocumentState* front_document_locked();
  // The application in front reacts to a key that reached it.
  void deliver_locked(const KeyChord& chord);
  // A key-down through the tap and on to the application; false when it was swallowed.
  bool route(const KeyEvent& event);
};

std::string secret_key(std::string_view service, std::string_view account);

}  // namespace platform_integration::fake
