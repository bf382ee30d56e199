/*
 * Builds whole JSON answers as text, each from its own json::Writer; an empty vector still gives
 * [], since the array is opened and closed outside the loop.
 */
#include "base/answers.hpp"

#include "foundation/json.hpp"

namespace vorlix::base {

namespace json = foundation::json;

std::string null_answer() {
  return "null";
}

std::string count_answer(std::uint64_t n) {
  json::Writer w;
  w.unsigned_integer(n);
  return w.take();
}

std::string texts_answer(const std::vector<std::string>& texts) {
  json::Writer w;
  w.begin_array();
  for (const std::string& t : texts) w.string(t);
  w.end_array();
  return w.take();
}

}  // namespace vorlix::base
