// The assistant's one error: what() is the finished English message shown to the user.
#pragma once

#include <stdexcept>

namespace vorlix::ai {

class AiError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vorlix::ai
