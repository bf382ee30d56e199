/*
 * Checks an event's name and passes the event to the subclass's send_event, turning a bad name or
 * an exception into a line on standard error. emit is emit_to with an empty window, so both share
 * one path.
 */
#include "shell/shell.hpp"

#include <iostream>

namespace vorlix::shell {

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

namespace {

void report(std::string_view event, std::string_view why) noexcept {
  // Writing may itself throw if the stream is set to, and an exception leaving a noexcept function
  // would end the program.
  try {
    std::cerr << "event " << event << ": " << why << '\n';
  } catch (...) {
  }
}

}  // namespace

void Shell::emit(std::string_view event, std::string_view payload) noexcept {
  emit_to({}, event, payload);
}

void Shell::emit_to(std::string_view window, std::string_view event,
                    std::string_view payload) noexcept {
  if (!is_valid_event_name(event)) {
    report(event, "invalid event name");
    return;
  }
  try {
    send_event(window, event, payload);
  } catch (const std::exception& e) {
    report(event, e.what());
  } catch (...) {
    report(event, "not sent");
  }
}

}  // namespace vorlix::shell
