// The one error of the action engine.
#pragma once

#include <stdexcept>
#include <string>

namespace action_engine {

// Why a text action produced no text. `what()` is the message shown to the user:
//   Invalid        the message itself             ("not valid Base64")
//   NothingFound   "nothing found: {label}"       ("nothing found: no links")
//   UnknownAction  "unknown text action: {id}"    (the identifier exactly as asked for)
class TextError : public std::runtime_error {
 public:
  enum class Kind { Invalid, NothingFound, UnknownAction };

  static TextError invalid(std::string message);
  static TextError nothing_found(std::string label);
  static TextError unknown_action(std::string id);

  Kind kind() const { return kind_; }
  // The message, the label or the identifier, without the surrounding words.
  const std::string& detail() const { return detail_; }

 private:
  TextError(Kind kind, std::string detail, const std::string& display);
  Kind kind_;
  std::string detail_;
};

}  // namespace action_engine
