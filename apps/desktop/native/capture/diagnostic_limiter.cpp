/*
 * Thins out repeated diagnostics: write() prints what admit() lets through, judged by a time and a
 * held-back count per kind.
 */
#include "capture/diagnostic_limiter.hpp"

#include <iostream>

namespace vorlix::capture {

std::string DiagnosticLimiter::admit(const std::string& line) {
  const std::string key = line.substr(0, line.find(':'));
  const std::chrono::milliseconds now = clock_.now();
  auto [it, first] = kinds_.try_emplace(key);
  Kind& kind = it->second;
  // Held lines leave `last` alone: after one at 0 s, those at 10 s and 59 s are held and one at 60
  // s reports 2.
  if (!first && now - kind.last < kDiagnosticEvery) {
    ++kind.held;
    return "";
  }
  std::string out = line;
  if (kind.held > 0) out += " (" + std::to_string(kind.held) + " more like it held back)";
  kind.last = now;
  kind.held = 0;
  return out;
}

void DiagnosticLimiter::write(const std::string& line) {
  const std::string out = admit(line);
  if (!out.empty()) std::cerr << out + "\n" << std::flush;
}

}  // namespace vorlix::capture
