#include "clipboard_core/sensitive.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>

#include "foundation/unicode.hpp"
#include "foundation/utf8.hpp"

namespace clipboard_core {
namespace {

namespace utf8 = foundation::utf8;
namespace unicode = foundation::unicode;

// Published prefixes of access tokens, compared byte for byte with the start of the text.
constexpr std::array<std::string_view, 22> kTokenPrefixes = {
    "sk-",          // OpenAI and Anthropic secret keys
    "sk_live_",     // Stripe live secret keys
    "sk_test_",     // Stripe test secret keys
    "rk_live_",     // Stripe live restricted keys
    "pk_live_",     // Stripe live publishable keys
    "ghp_",         // GitHub personal access tokens (classic)
    "gho_",         // GitHub OAuth access tokens
    "ghu_",         // GitHub user-to-server tokens
    "ghs_",         // GitHub server-to-server tokens
    "github_pat_",  // GitHub fine-grained personal access tokens
    "glpat-",       // GitLab personal access tokens
    "xoxb-",        // Slack bot tokens
    "xoxp-",        // Slack user tokens
    "xapp-",        // Slack app tokens
    "AKIA",         // AWS access key ids, long-term
    "ASIA",         // AWS access key ids, temporary
    "AIza",         // Google API keys
    "ya29.",        // Google OAuth 2.0 access tokens
    "npm_",         // npm access tokens
    "pypi-",        // PyPI API tokens
    "shpat_",       // Shopify admin API access tokens
    "SG.",          // SendGrid API keys
};

constexpr std::size_t kMinChars = 8;
constexpr std::size_t kMaxChars = 200;
constexpr std::size_t kMaxCharsWithoutPrefix = 64;
constexpr std::size_t kMinCharsOfPrefixedToken = 16;
constexpr int kMinClasses = 3;
constexpr int kMinClassChanges = 4;
constexpr double kMinEntropyBits = 2.8;

enum Class { kLower, kUpper, kDigit, kOther };

Class class_of(char32_t c) {
  if (c < 0x80) {
    if (c >= 'a' && c <= 'z') return kLower;
    if (c >= 'A' && c <= 'Z') return kUpper;
    if (c >= '0' && c <= '9') return kDigit;
    return kOther;
  }
  if (unicode::is_lowercase(c)) return kLower;
  if (unicode::is_uppercase(c)) return kUpper;
  return kOther;
}

bool is_separator(char32_t c) {
  return c == ',' || c == '-' || c == '.' || c == '_';
}

bool has_token_prefix(std::string_view t) {
  return std::any_of(kTokenPrefixes.begin(), kTokenPrefixes.end(),
                     [t](std::string_view p) { return t.starts_with(p); });
}

// Random strings mix classes and switch between them often; capital-then-small (ordinary
// words) is not counted as a switch, and separators neither break nor make one.
bool mixes_classes(const char32_t* chars, std::size_t n) {
  unsigned marked = 0;
  int changes = 0;
  int previous = -1;
  for (std::size_t i = 0; i < n; ++i) {
    const Class cls = class_of(chars[i]);
    marked |= 1u << cls;
    if (is_separator(chars[i])) continue;
    if (previous >= 0 && previous != cls && !(previous == kUpper && cls == kLower)) ++changes;
    previous = cls;
  }
  return std::popcount(marked) >= kMinClasses && changes >= kMinClassChanges;
}

// Shannon entropy in bits per character. Sorts `chars` in place to count equal characters.
double entropy_bits(char32_t* chars, std::size_t n) {
  std::sort(chars, chars + n);
  double h = 0.0;
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i;
    while (j < n && chars[j] == chars[i]) ++j;
    const double p = static_cast<double>(j - i) / static_cast<double>(n);
    h -= p * std::log2(p);
    i = j;
  }
  return h;
}

}  // namespace

bool looks_like_secret(std::string_view text) {
  const std::string_view t = utf8::trim(text);

  // Checked before the white-space rule: a key block spans several lines.
  if (t.size() >= 10 && t.starts_with("-----BEGIN") &&
      t.find("PRIVATE KEY") != std::string_view::npos) {
    return true;
  }
  if (t.empty()) return false;

  // White space inside and too many characters both mean "no", so the walk may stop at
  // whichever it meets first.
  std::array<char32_t, kMaxChars> chars;
  std::size_t n = 0;
  for (std::size_t i = 0; i < t.size();) {
    const char32_t c = utf8::next(t, i);
    if (utf8::is_white_space(c)) return false;
    if (n == kMaxChars) return false;
    chars[n++] = c;
  }
  if (n < kMinChars) return false;

  if (has_token_prefix(t)) {
    if (n >= kMinCharsOfPrefixedToken) return true;
  } else if (n > kMaxCharsWithoutPrefix) {
    return false;
  }

  if (t.find("://") != std::string_view::npos) return false;                   // a link
  if (t.front() == '#' || t.front() == '/' || t.front() == '~') return false;  // tag or path
  if (t.find('@') != std::string_view::npos) return false;  // e-mail address or handle

  if (!mixes_classes(chars.data(), n)) return false;
  return entropy_bits(chars.data(), n) >= kMinEntropyBits;
}

}  // namespace clipboard_core
