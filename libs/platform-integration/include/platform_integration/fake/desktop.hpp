// An in-memory desktop: clipboard, running applications, keyboard, key tap, focused text,
// permission, secret store and launcher, all sharing one state, deterministic and thread-safe.
//
// The program uses it through the interfaces (clipboard(), apps(), ...); the test drives it
// through the other members, playing the user and the other programs, and reads back what the
// program did from the shared EventLog. Time-dependent behaviour (slow fetches, slow activation)
// runs on the FakeClock.
//
// The desktop behaves like a small real one:
//   - The change count starts at 0 and moves by one with every external copy and every publish.
//   - A key reaches the key tap first (the user's and our synthesised ones alike); unless it was
//     swallowed it then reaches the application in front. An application with a Document reacts
//     like a text field: Control+V replaces the selection with the clipboard's plain text,
//     Control+Z undoes the last paste, Shift+Left extends the selection by one character to the
//     left, Left moves the caret. Other keys change nothing.
//   - Bounds are laid out in a monospace grid: each character is 8 wide, each line 16 high, the
//     first line's top left corner at the document's origin. A range's box starts at its first
//     character and is 8 wide per character.
//
// Locking: the fake never holds its own lock while it calls the key tap's handler, a fetch hook,
// or the clock's sleep, so these may call back into it. Keys pass the tap one at a time, as on
// the tap's single thread of a real desktop: a handler may press keys itself, but must not wait
// for another thread that does.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_integration/accessibility.hpp"
#include "platform_integration/clipboard.hpp"
#include "platform_integration/fake/clock.hpp"
#include "platform_integration/fake/event_log.hpp"
#include "platform_integration/front_app.hpp"
#include "platform_integration/key_tap.hpp"
#include "platform_integration/keys.hpp"
#include "platform_integration/launcher.hpp"
#include "platform_integration/secrets.hpp"

namespace platform_integration::fake {

// The focused text field of an application.
struct Document {
  std::string text{};
  TextRange selection{};        // code points; the caret is at its end
  bool takes_selection = true;  // false: select() is refused, as by a read-only label
  bool reports_bounds = true;   // false: bounds() answers nothing
  double origin_x = 100;
  double origin_y = 100;
  bool operator==(const Document&) const = default;
};

// Operations a test can make fail.
enum class Op {
  Clipboard,      // every clipboard call throws Unavailable
  Publish,        // publish() throws Failed; the clipboard keeps its contents and count
  Fetch,          // fetch() answers Timeout after the timeout has passed on the clock
  Activate,       // activate() answers false and nothing comes to the front
  Keys,           // press() throws Failed; the key goes nowhere
  KeyTap,         // start() and set_swallowable() throw Failed
  Accessibility,  // every read answers nothing, select() false
  Launch,         // open(), reveal() and open_terminal() throw Failed
  SecretService,  // every secret-store call throws Unavailable
  SecretWrite,    // set() and remove() throw Failed
};

class FakeDesktop {
 public:
  static constexpr int kAlways = std::numeric_limits<int>::max();

  FakeDesktop(EventLog& log, FakeClock& clock);
  ~FakeDesktop();
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  // The interfaces the program receives.
  Clipboard& clipboard();
  Apps& apps();
  Keys& keys();
  KeyTap& key_tap();
  Accessibility& accessibility();
  Permission& permission();
  SecretStore& secrets();
  Launcher& launcher();

  // Failures. The next `times` calls of `op` fail, then it works again; allow() ends it at once.
  // An empty message gives the operation's usual one. Not logged themselves.
  void refuse(Op op, std::string message = {}, int times = kAlways);
  void allow(Op op);

  // Clipboard. Another program takes the clipboard with `offer` (an empty offer: the owner went
  // away); answers the new change count.
  std::int64_t external_copy(Offer offer);
  // What the clipboard holds now, whoever put it there.
  Offer offer() const;
  // Every fetch takes this long on the clock; a fetch whose timeout is not longer answers
  // Timeout after the timeout.
  void set_fetch_delay(std::chrono::milliseconds delay);
  // Called after each fetch has read its value and before it returns, outside the fake's lock,
  // e.g. to copy something else in the middle of a program's read.
  void set_fetch_hook(std::function<void(const std::string& type)> hook);

  // Applications. The user brings `app` to the front (starting it when it does not run yet; the
  // same app_id and pid is the same application); nothing: the desktop itself has the focus.
  void set_front(std::optional<FrontApp> app);
  // Every application with this identifier ends; the front goes to nothing when it was one.
  void quit(std::string_view app_id);
  // activate() brings the application to the front this long after the call, on the clock.
  void set_activation_delay(std::chrono::milliseconds delay);

  // Keys. The user presses `chord`; answers true when the application in front received it,
  // false when the key tap swallowed it. Runs the tap's handler on the caller's thread.
  bool user_press(const KeyChord& chord, bool repeat = false);
  bool tap_started() const;
  std::vector<KeyChord> swallowable() const;

  // Focused text: the document of the application with this identifier, shown while it is in
  // front. document() reads back the current text and selection.
  void set_document(const std::string& app_id, Document document);
  std::optional<Document> document(std::string_view app_id) const;

  // Permission; granted at the start.
  void set_trusted(bool trusted);

  // Secret store, without logging: what is stored, and storing something beforehand.
  std::optional<std::string> secret(std::string_view service, std::string_view account) const;
  void put_secret(std::string_view service, std::string_view account, std::string_view secret);

  struct State;  // defined in the sources only

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform_integration::fake
