#include <charconv>

#include "file_tools/rename.hpp"
#include "foundation/paths.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace file_tools {

namespace {

std::size_t decimal_digits(std::uint64_t n) {
  std::size_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// The W of "{n:W}": an optional "+" then digits, at most 65535 (a padded number's width is a
// 16-bit quantity; wider tokens fall back to the default like any other unreadable W).
std::optional<std::size_t> read_width(std::string_view w) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  if (w.empty()) return std::nullopt;
  for (char c : w)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t value = 0;
  auto r = std::from_chars(w.data(), w.data() + w.size(), value);
  if (r.ec != std::errc() || value > 65535) return std::nullopt;
  return static_cast<std::size_t>(value);
}

}  // namespace

std::vector<RenamePlan> plan_rename(const std::vector<std::string>& paths, std::string_view pattern,
                                    std::uint32_t start, std::string_view date) {
  const std::size_t default_width =
      decimal_digits(static_cast<std::uint64_t>(start) + static_cast<std::uint64_t>(paths.size()));
  const bool pattern_has_ext = pattern.find("{ext}") != std::string_view::npos;

  std::vector<RenamePlan> plans;
  plans.reserve(paths.size());
  RenameTargets taken;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    std::string stem = foundation::paths::stem(path);
    std::string ext = foundation::paths::extension(path).value_or("");
    std::uint32_t n = start + static_cast<std::uint32_t>(i);

    std::string name = text::replace_all(pattern, "{name}", stem);
    name = text::replace_all(name, "{date}", date);
    name = text::replace_all(name, "{ext}", ext);

    // "{n:W}" tokens. A replacement is digits only, so no token can form across it and the
    // search may go on after it.
    std::size_t pos = 0;
    for (;;) {
      std::size_t open = name.find("{n:", pos);
      if (open == std::string::npos) break;
      std::size_t close = name.find('}', open + 3);
      if (close == std::string::npos) break;
      std::size_t width = read_width(std::string_view(name).substr(open + 3, close - open - 3))
                              .value_or(default_width);
      std::string number = sys::padded(n, width);
      name.replace(open, close - open + 1, number);
      pos = open + number.size();
    }
    name = text::replace_all(name, "{n}", sys::padded(n, default_width));

    if (!pattern_has_ext && !ext.empty()) {
      name += '.';
      name += ext;
    }
    plans.push_back(plan_entry(path, name, taken));
  }
  return plans;
}

}  // namespace file_tools
