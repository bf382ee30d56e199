// The small JSON answers many command bodies give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlix::base {

// null
std::string null_answer();
// A count: 3
std::string count_answer(std::uint64_t n);
// An array of strings: ["a","b"]
std::string texts_answer(const std::vector<std::string>& texts);

}  // namespace vorlix::base
