/*
 * Gives each error two texts: the detail, which is the bare message, label or id, and the display
 * string passed to std::runtime_error, which what() returns.
 */
#include "action_engine/error.hpp"

#include <utility>

namespace action_engine {

TextError::TextError(Kind kind, std::string detail, const std::string& display)
    : std::runtime_error(display), kind_(kind), detail_(std::move(detail)) {}

TextError TextError::invalid(std::string message) {
  // Copied first, since the move below gives message away.
  std::string display = message;
  return TextError(Kind::Invalid, std::move(message), display);
}

TextError TextError::nothing_found(std::string label) {
  std::string display = "nothing found: " + label;
  return TextError(Kind::NothingFound, std::move(label), display);
}

TextError TextError::unknown_action(std::string id) {
  std::string display = "unknown text action: " + id;
  return TextError(Kind::UnknownAction, std::move(id), display);
}

}  // namespace action_engine
