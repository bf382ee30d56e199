// The monitor's lines on standard error: of each kind at most one per kDiagnosticEvery.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "platform_integration/clock.hpp"

namespace vorlix::capture {

// A line of one kind is written at most this often; the ones held back are counted.
inline constexpr std::chrono::milliseconds kDiagnosticEvery{60'000};

// One line per kind (its text up to the first ':') per kDiagnosticEvery, with the number of
// lines held back since the last one.
class DiagnosticLimiter {
 public:
  explicit DiagnosticLimiter(platform_integration::Clock& clock) : clock_(clock) {}
  // The line to write now (with its count of held-back ones), or "" when it is held back.
  std::string admit(const std::string& line);
  void write(const std::string& line);

 private:
  struct Kind {
    std::chrono::milliseconds last{};
    std::uint64_t held = 0;
  };
  platform_integration::Clock& clock_;
  std::map<std::string, Kind> kinds_;
};

}  // namespace vorlix::capture
