/*
 * Sorts a capture into one of the entry kinds and builds its preview text. classify settles images
 * and file lists first, then runs the text tests on the trimmed text, where the first match wins;
 * HTML counts only when none of them matches. capture_preview takes the kind as an argument, so
 * the kind has to be settled before it is called. The text tests judge by shape alone and parse
 * nothing. No function keeps state between calls; they share only compile-time constants.
 */
#include "clipboard_core/classify.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "foundation/utf8.hpp"

namespace clipboard_core::classify {

namespace utf8 = foundation::utf8;

namespace {

// Changes A to Z only and ignores the locale. Bytes of multi-byte UTF-8 characters pass through
// unchanged.
char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `s` begins with the lower-case ASCII `prefix`, comparing ASCII letters without case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  // Must come first: the loop reads s[i] for every byte of the prefix.
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(s[i]) != prefix[i]) return false;
  }
  return true;
}

// Walks bytes but decodes whole characters: ASCII is tested directly (space, and 0x09 to 0x0D for
// tab to carriage return), while anything from 0x80 up goes through utf8::next, which also moves
// `i` on. Unicode spaces therefore count as well.
bool has_white_space(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b == ' ' || (b >= 0x09 && b <= 0x0D)) return true;
      ++i;
    } else if (utf8::is_white_space(utf8::next(s, i))) {
      return true;
    }
  }
  return false;
}

// Calls f(line) for each line: split at "\n", a "\r" before it removed, no extra empty line
// after a final "\n". Stops early when f returns false.
template <class F>
void for_each_line(std::string_view s, F&& f) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t nl = s.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? s.size() : nl;
    std::string_view line = s.substr(start, end - start);
    // A "\r" is dropped only in front of a "\n"; one at the very end of the text stays in the
    // line.
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (!f(line)) return;
    if (nl == std::string_view::npos) return;
    start = nl + 1;
  }
}

std::size_t count_tabs(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += c == '\t';
  return n;
}

// The rest after a scheme or "www.": at least two bytes, not starting a path, query or fragment.
bool url_rest_ok(std::string_view rest) {
  return rest.size() >= 2 && rest[0] != '/' && rest[0] != '?' && rest[0] != '#';
}

bool is_hex_digit(char c) {
  c = ascii_lower(c);
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Letters are limited to d, e and g, enough for "deg" in "hsl(120deg, 50%, 50%)". As "(" is not
// accepted, a nested call such as "rgb(var(--x))" is refused.
bool is_color_function_char(char c) {
  c = ascii_lower(c);
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case ' ':
    case ',':
    case '.':
    case '%':
    case '/':
    case ')':
    case '-':
    case 'd':
    case 'e':
    case 'g':
      return true;
    default:
      return false;
  }
}

// The code markers, numbered for a bit set: "{\n" "};" ");" "=>" "fn " "def " "function "
// "const " "let " "import " "export " "return " "#include" "public " "class " "</" "/>" "SELECT "
// "#!/" "::" "!=" "==" "&&" "||". The scan looks for each at the byte that decides it: the
// first of a symbol pair, or the space that ends a keyword.
enum Marker {
  // Each value is a bit position in the 32-bit `found` of is_code, so the list may not grow beyond
  // 32 markers.
  kBraceNewline,
  kBraceSemicolon,
  kParenSemicolon,
  kArrow,
  kFn,
  kDef,
  kFunction,
  kConst,
  kLet,
  kImport,
  kExport,
  kReturn,
  kInclude,
  kPublic,
  kClass,
  kCloseTag,
  kSelfClose,
  kSelect,
  kShebang,
  kScope,
  kNotEqual,
  kEqual,
  kAnd,
  kOr
};

// Bytes at which a marker can be decided or a line ends.
constexpr std::array<bool, 256> kCodeBytes = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view("{});=  #</:!&|\n")) t[c] = true;
  return t;
}();

// Points needed to count as code: three different markers, three line ends, or a mix of both with
// the indentation point.
constexpr int kCodeScore = 3;

}  // namespace

bool is_url(std::string_view t) {
  if (t.empty() || has_white_space(t)) return false;
  constexpr std::array<std::string_view, 4> schemes = {"https://", "http://", "ftp://", "file://"};
  for (std::string_view scheme : schemes) {
    if (starts_with_nocase(t, scheme)) return url_rest_ok(t.substr(scheme.size()));
  }
  if (starts_with_nocase(t, "www.")) return url_rest_ok(t.substr(4));
  if (starts_with_nocase(t, "mailto:")) return t.find('@') != std::string_view::npos;
  return false;
}

bool is_color(std::string_view t) {
  if (t.empty()) return false;
  if (t[0] == '#') {
    // "#" plus 3, 4, 6 or 8 hex digits.
    if (t.size() != 4 && t.size() != 5 && t.size() != 7 && t.size() != 9) return false;
    for (char c : t.substr(1)) {
      if (!is_hex_digit(c)) return false;
    }
    return true;
  }
  constexpr std::array<std::string_view, 6> functions = {"rgb(",  "rgba(",  "hsl(",
                                                         "hsla(", "oklch(", "oklab("};
  for (std::string_view fn : functions) {
    // Each name includes its "(", so "rgb(" cannot match "rgba(…". At most one function fits,
    // which is why a failed check below returns at once instead of trying the next.
    if (!starts_with_nocase(t, fn)) continue;
    std::string_view rest = t.substr(fn.size());
    // `rest` is what follows the "(", closing ")" included, and may take 59 bytes.
    if (rest.empty() || rest.size() > 59 || t.back() != ')') return false;
    for (char c : rest) {
      if (!is_color_function_char(c)) return false;
    }
    return true;
  }
  return false;
}

// The first non-blank line sets the number of tabs and every later one must have the same; blank
// lines are skipped. "a\tb\n\n1\t2" keeps two lines of one tab each and is a table. A single row
// never is.
bool is_table(std::string_view t) {
  std::size_t kept = 0;
  std::size_t tabs = 0;
  bool same = true;
  for_each_line(t, [&](std::string_view line) {
    if (utf8::is_blank(line)) return true;
    std::size_t n = count_tabs(line);
    if (kept == 0) {
      tabs = n;
      // Without a tab in the first row the answer is already no, so the walk over the lines ends
      // here.
      if (tabs == 0) return false;
    } else if (n != tabs) {
      same = false;
      return false;
    }
    ++kept;
    return true;
  });
  return kept >= 2 && tabs > 0 && same;
}

// One pass over the text: every marker is found at a byte that decides it, lines are counted as
// they end, and the scan stops once the points so far reach the score, since they only grow.
bool is_code(std::string_view t) {
  const std::size_t n = t.size();
  std::uint32_t found = 0;
  int markers = 0;
  auto mark = [&](Marker m) {
    // A marker scores once however often it occurs: "a::b::c" gives one point.
    if ((found & (1u << m)) == 0) {
      found |= 1u << m;
      ++markers;
    }
  };
  auto next_is = [&](std::size_t i, char c) { return i + 1 < n && t[i + 1] == c; };
  // The keyword that ends just before position `i` (a space).
  auto before_is = [&](std::size_t i, std::string_view word) {
    // Compares only the bytes just before the space and asks for no word boundary on the left, so
    // "tablet " sets kLet too.
    return i >= word.size() && t.substr(i - word.size(), word.size()) == word;
  };
  std::size_t lines = 0;  // complete lines so far
  int line_ends = 0;
  int indented = 0;
  auto end_line = [&](std::string_view line) {
    ++lines;
    std::string_view body = utf8::trim_end(line);
    if (!body.empty() && (body.back() == '{' || body.back() == ';' || body.back() == '}')) {
      ++line_ends;
    }
    if (line.starts_with("  ") || line.starts_with("\t")) ++indented;
  };
  // The final score is at least this: every count only grows with more text.
  auto score = [&] {
    int s = markers;
    // Line points wait for a second line, so one sentence ending in ";" earns none. For
    // "a;\nb;\nc;" the score is 0 after the first line, 2 after the second and 3 after the last,
    // which makes it code without a single marker.
    if (lines >= 2) {
      s += std::min(line_ends, 3);
      if (indented >= 2 && lines >= 3) ++s;
    }
    return s;
  };

  std::size_t line_start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!kCodeBytes[static_cast<unsigned char>(t[i])]) continue;
    // Remembered so that the score is worked out again only when this byte added a new marker; the
    // newline case does its own check.
    const std::uint32_t before = found;
    switch (t[i]) {
      case '\n': {
        std::string_view line = t.substr(line_start, i - line_start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        end_line(line);
        line_start = i + 1;
        if (score() >= kCodeScore) return true;
        continue;
      }
      case '{':
        if (next_is(i, '\n')) mark(kBraceNewline);
        break;
      case '}':
        if (next_is(i, ';')) mark(kBraceSemicolon);
        break;
      case ')':
        if (next_is(i, ';')) mark(kParenSemicolon);
        break;
      case '=':
        if (next_is(i, '>')) mark(kArrow);
        if (next_is(i, '=')) mark(kEqual);
        break;
      case '#':
        // substr cuts off at the end of the text, so these comparisons cannot read past it.
        if (t.substr(i, 8) == "#include") mark(kInclude);
        if (t.substr(i, 3) == "#!/") mark(kShebang);
        break;
      case '<':
        if (next_is(i, '/')) mark(kCloseTag);
        break;
      case '/':
        if (next_is(i, '>')) mark(kSelfClose);
        break;
      case ':':
        if (next_is(i, ':')) mark(kScope);
        break;
      case '!':
        if (next_is(i, '=')) mark(kNotEqual);
        break;
      case '&':
        if (next_is(i, '&')) mark(kAnd);
        break;
      case '|':
        if (next_is(i, '|')) mark(kOr);
        break;
      case ' ':
        // Guards t[i - 1] below.
        if (i == 0) break;
        // The last letter of the word picks the few keywords worth comparing. A new keyword
        // belongs under the letter it ends with.
        switch (t[i - 1]) {
          case 'n':
            if (before_is(i, "fn")) mark(kFn);
            if (before_is(i, "function")) mark(kFunction);
            if (before_is(i, "return")) mark(kReturn);
            break;
          case 'f':
            if (before_is(i, "def")) mark(kDef);
            break;
          case 't':
            if (before_is(i, "const")) mark(kConst);
            if (before_is(i, "let")) mark(kLet);
            if (before_is(i, "import")) mark(kImport);
            if (before_is(i, "export")) mark(kExport);
            break;
          case 'c':
            if (before_is(i, "public")) mark(kPublic);
            break;
          case 's':
            if (before_is(i, "class")) mark(kClass);
            break;
          case 'T':
            if (before_is(i, "SELECT")) mark(kSelect);
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
    if (found != before && score() >= kCodeScore) return true;
  }
  // Counts a last line that has no "\n". After a final "\n" line_start equals n, so no empty line
  // is added.
  if (line_start < n) end_line(t.substr(line_start));
  return score() >= kCodeScore;
}

// The order decides when several kinds fit: files win over an image, both win over text, and a
// recognised text wins over HTML, so code copied together with HTML is Code, not Rich. A capture
// with nothing in it comes out as Text.
ClipKind classify(const Capture& capture) {
  if (capture.image) return capture.files.empty() ? ClipKind::Image : ClipKind::Files;
  if (!capture.files.empty()) return ClipKind::Files;
  std::string_view t = capture.text ? utf8::trim(*capture.text) : std::string_view();
  if (!t.empty()) {
    if (is_url(t)) return ClipKind::Url;
    if (is_color(t)) return ClipKind::Color;
    if (is_table(t)) return ClipKind::Table;
    if (is_code(t)) return ClipKind::Code;
  }
  if (capture.html && !utf8::is_blank(*capture.html)) return ClipKind::Rich;
  return ClipKind::Text;
}

// Collapses each run of white space to one space and stops after `max` characters, counted as code
// points, not bytes. "  a \n b" becomes "a b"; "abcd" with a max of 3 becomes "abc…".
std::string preview_of(std::string_view s, std::size_t max) {
  std::string out;
  std::size_t chars = 0;
  bool after_space = true;  // drops leading white space
  std::size_t i = 0;
  while (i < s.size()) {
    // Tested before the next character is read, so a text that ends exactly at `max` gets no "…".
    if (chars == max) {
      out += "\u2026";
      return out;
    }
    char32_t cp = utf8::next(s, i);
    if (utf8::is_white_space(cp)) {
      if (!after_space) {
        out += ' ';
        ++chars;
      }
      after_space = true;
    } else {
      utf8::append(out, cp);  // writes U+FFFD for bytes that were not UTF-8
      ++chars;
      after_space = false;
    }
  }
  // Runs are already collapsed, so at most one space can be left at the end.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Gives one name per path, in the same order. "/x/a.txt" gives "a.txt" and "dir/" gives "dir".
std::vector<std::string> file_names(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  names.reserve(paths.size());
  for (const std::string& path : paths) {
    // The last component, skipping empty pieces and "." except a leading "." (the current
    // folder), which like ".." and the root names nothing.
    std::string_view p(path);
    std::string_view last;
    bool have = false;
    std::size_t start = 0;
    while (start <= p.size()) {
      std::size_t slash = p.find('/', start);
      std::size_t end = slash == std::string_view::npos ? p.size() : slash;
      std::string_view piece = p.substr(start, end - start);
      if (!piece.empty() && (piece != "." || (start == 0 && !have))) {
        last = piece;
        have = true;
      }
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
    // "/", "." and "a/.." have no usable last component, and a name that is not valid UTF-8 is not
    // used either; the whole path, repaired to valid UTF-8, stands in for it.
    bool ordinary = have && last != "." && last != ".." && utf8::valid(last);
    names.push_back(ordinary ? std::string(last) : utf8::lossy(path));
  }
  return names;
}

std::string capture_preview(const Capture& capture, ClipKind kind) {
  switch (kind) {
    case ClipKind::Image: {
      if (!capture.image) return "";
      // A 32-bit number has at most 10 digits, so to_chars cannot run out of room and its error
      // code needs no check. 800 by 600 gives "Image 800×600".
      char buf[32];
      std::string out = "Image ";
      auto r = std::to_chars(buf, buf + sizeof buf, capture.image->width);
      out.append(buf, r.ptr);
      out += "\u00D7";
      r = std::to_chars(buf, buf + sizeof buf, capture.image->height);
      out.append(buf, r.ptr);
      return out;
    }
    case ClipKind::Files: {
      std::vector<std::string> names = file_names(capture.files);
      // A single file shows its bare name without a count; two give "2 files: a.txt, b.txt".
      if (names.size() == 1) return names[0];
      std::string joined;
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) joined += ", ";
        joined += names[i];
      }
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, names.size());
      std::string out(buf, r.ptr);
      out += " files: ";
      // Only the joined names are shortened, so the count in front survives a long list.
      out += preview_of(joined, kFileNamesChars);
      return out;
    }
    default:
      // Takes the text untrimmed, since preview_of drops the outer white space itself. A capture
      // with HTML alone gets an empty preview.
      return preview_of(capture.text ? std::string_view(*capture.text) : std::string_view(),
                        kPreviewChars);
  }
}

}  // namespace clipboard_core::classify
