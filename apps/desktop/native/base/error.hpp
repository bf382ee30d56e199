// The error every layer of the program throws for a message the user sees: the command layer
// answers its what() as the message. It sits below the command layer so the state, capture and
// paste code can throw it without knowing the dispatcher.
#pragma once

#include <stdexcept>

namespace vorlix::base {

// A message for the user from the command layer or a command body.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vorlix::base
