// Size of the embedded web page: every asset as stored (Brotli), beside the budget, and the
// script bundle's share of it. The figure is what the program carries, not a timing.
#include <cstdio>
#include <string_view>

#include "vorlix_ui_assets.hpp"

int main() {
  namespace ua = vorlix::ui_assets;
  constexpr double kBudgetKb = 150.0;
  std::size_t total = 0, raw = 0, script = 0, style = 0;
  for (const ua::Asset& a : ua::assets()) {
    total += a.compressed.size();
    raw += a.size;
    if (a.path.ends_with(".js")) script += a.compressed.size();
    if (a.path.ends_with(".css")) style += a.compressed.size();
    std::printf("  %-40.*s %8zu B raw %8zu B brotli\n", static_cast<int>(a.path.size()),
                a.path.data(), a.size, a.compressed.size());
  }
  const double kb = static_cast<double>(total) / 1024.0;
  std::printf(
      "embedded page (all assets, Brotli): %.1f KB (target < %.0f KB); uncompressed %.1f KB\n", kb,
      kBudgetKb, static_cast<double>(raw) / 1024.0);
  std::printf("script bundle share: %.1f KB, %.0f%% of the page (reference: style sheet %.1f KB)\n",
              static_cast<double>(script) / 1024.0,
              total ? 100.0 * static_cast<double>(script) / static_cast<double>(total) : 0.0,
              static_cast<double>(style) / 1024.0);
  return 0;
}
