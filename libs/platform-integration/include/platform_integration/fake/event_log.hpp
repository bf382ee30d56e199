// What the program did to the fake desktop, in order, as one list.
//
// Every fake appends here at the moment the operation takes effect, inside the same critical
// section that changes the fake's state, so the log's order is the order in which concurrent
// threads' operations happened (a publish that produced count 5 comes after the one that
// produced 4). Failed attempts are logged too, marked with their outcome. Secret values and
// clipboard contents are never logged, only names and types.
#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace platform_integration::fake {

struct Event {
  // The line's verb is in brackets.
  enum class Kind {
    Publish,       // [publish] "#4 text/plain text/html"; refused: the types only
    Fetch,         // [fetch] the type; outcome "missing", "too large", "timeout"
    Keys,          // [keys] a synthesised chord, "Control+V"
    TapStart,      // [tap-start] the key tap was started
    TapSwallow,    // [tap-swallow] the swallowable chords, "Control+V Control+Z"
    Activate,      // [activate] a bundle identifier; outcome "not running", "refused"
    Select,        // [select] a text range "start+length"; outcome "refused"
    Sleep,         // [sleep] milliseconds
    Open,          // [open] a path or URL
    Reveal,        // [reveal] a path
    Terminal,      // [terminal] "folder" or "folder -- argv..."
    SecretSet,     // [secret-set] "service account"
    SecretRemove,  // [secret-remove] "service account"
    Spawn,         // [spawn] the thread name as the system would see it; unnamed: empty
  };

  Kind kind;
  std::string subject;
  std::string outcome;  // empty when the operation worked

  // "verb subject (outcome)", e.g. "activate org.gnome.TextEditor (not running)".
  std::string line() const;
  bool operator==(const Event&) const = default;
};

class EventLog {
 public:
  void add(Event event);
  std::vector<Event> events() const;
  // Every event's line; with kinds, only the events of those kinds.
  std::vector<std::string> lines(std::initializer_list<Event::Kind> kinds = {}) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace platform_integration::fake
