/*
 * Records what happened as events, in the order they were added, and renders them as short text
 * lines. One mutex guards the list, so several threads can add to it, and readers get copies that
 * later events do not change.
 */
#include "platform_integration/fake/event_log.hpp"

#include <algorithm>

namespace platform_integration::fake {
namespace {

// The first word of an event's line. Text compared with these lines depends on the exact spelling.
const char* verb(Event::Kind kind) {
  switch (kind) {
    case Event::Kind::Publish:
      return "publish";
    case Event::Kind::Fetch:
      return "fetch";
    case Event::Kind::Keys:
      return "keys";
    case Event::Kind::TapStart:
      return "tap-start";
    case Event::Kind::TapSwallow:
      return "tap-swallow";
    case Event::Kind::Activate:
      return "activate";
    case Event::Kind::Select:
      return "select";
    case Event::Kind::Sleep:
      return "sleep";
    case Event::Kind::Open:
      return "open";
    case Event::Kind::Reveal:
      return "reveal";
    case Event::Kind::Terminal:
      return "terminal";
    case Event::Kind::SecretSet:
      return "secret-set";
    case Event::Kind::SecretRemove:
      return "secret-remove";
    case Event::Kind::Spawn:
      return "spawn";
  }
  return "?";
}

}  // namespace

// Empty parts are left out along with their punctuation: an activation of "editor" reads "activate
// editor", and a refused one "activate editor (refused)".
std::string Event::line() const {
  std::string out = verb(kind);
  if (!subject.empty()) out += " " + subject;
  if (!outcome.empty()) out += " (" + outcome + ")";
  return out;
}

void EventLog::add(Event event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

std::vector<Event> EventLog::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

// Keeps the order of the log. An empty `kinds` means no filter, so every event is returned.
std::vector<std::string> EventLog::lines(std::initializer_list<Event::Kind> kinds) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const Event& event : events_) {
    if (kinds.size() == 0 || std::find(kinds.begin(), kinds.end(), event.kind) != kinds.end()) {
      out.push_back(event.line());
    }
  }
  return out;
}

void EventLog::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace platform_integration::fake
