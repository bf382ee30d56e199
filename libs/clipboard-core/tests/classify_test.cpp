#include "clipboard_core/classify.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "foundation/utf8.hpp"

namespace clipboard_core::classify {
namespace {

Capture text(std::string t, std::optional<std::string> html = std::nullopt) {
  Capture c;
  c.text = std::move(t);
  c.html = std::move(html);
  return c;
}

struct KindCase {
  const char* text;
  ClipKind kind;
};

TEST(Classify, TextTests) {
  const KindCase cases[] = {
      // links: scheme or www. with at least two bytes that do not start a path
      {"https://x/y", ClipKind::Url},
      {"  https://x/y\n", ClipKind::Url},
      {"HTTPS://X/Y", ClipKind::Url},
      {"ftp://host", ClipKind::Url},
      {"file://ab", ClipKind::Url},
      {"https://", ClipKind::Text},
      {"https://x", ClipKind::Text},
      {"https:///y", ClipKind::Text},
      {"http://?q", ClipKind::Text},
      {"www.ab", ClipKind::Url},
      {"WWW.AB", ClipKind::Url},
      {"www.a", ClipKind::Text},
      {"mailto:a@b", ClipKind::Url},
      {"mailto:ab", ClipKind::Text},
      {"https://x/y more", ClipKind::Text},
      {"https://x/y\u00A0z", ClipKind::Text},  // no-break space is white space too
      // colours
      {"#FFF", ClipKind::Color},
      {"#ffcc00", ClipKind::Color},
      {"#ffcc0080", ClipKind::Color},
      {"#abcd", ClipKind::Color},
      {"#ffcc0", ClipKind::Text},
      {"#ggg", ClipKind::Text},
      {"rgb(255, 0, 0)", ClipKind::Color},
      {"hsl(120deg 50% 50%)", ClipKind::Color},
      {"RGBA(0,0,0,0.5)", ClipKind::Color},
      {"oklch(70% 0.1 200 / 50%)", ClipKind::Color},
      {"rgb()", ClipKind::Color},
      {"rgb(255, 0, 0", ClipKind::Text},
      {"rgb(var(--x))", ClipKind::Text},
      {"rgb(1,2,3)\u00e9)", ClipKind::Text},
      // tables
      {"a\tb\nc\td", ClipKind::Table},
      {"a\tb\r\n\n  \nc\td\n", ClipKind::Table},
      {"a\tb\nc", ClipKind::Text},
      {"a\tb\tc", ClipKind::Text},
      {"a\tb\nc\td\te", ClipKind::Text},
      // code: three points needed
      {"const x = 1;", ClipKind::Text},
      {"if (a == b && c) return x;", ClipKind::Code},
      {"fn main() {\n  run(x);\n}", ClipKind::Code},
      {"a;\nb;\nc;", ClipKind::Code},        // three line ends
      {"a;\nb;\n  c\n  d", ClipKind::Code},  // two line ends and indentation
      {"a;\nb;\n  c", ClipKind::Text},       // only one indented line
      {"x == y", ClipKind::Text},
      {"plain words", ClipKind::Text},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(classify(text(c.text)), c.kind) << '"' << c.text << '"';
  }
}

TEST(Classify, HtmlFilesAndImages) {
  EXPECT_EQ(classify(text("hello", "<b>hello</b>")), ClipKind::Rich);
  EXPECT_EQ(classify(text("https://x/y", "<b>hello</b>")), ClipKind::Url);
  EXPECT_EQ(classify(text("hello", " \n ")), ClipKind::Text);

  Capture html_only;
  html_only.html = "<p>x</p>";
  EXPECT_EQ(classify(html_only), ClipKind::Rich);

  Capture files;
  files.files = {"/a", "/b"};
  files.text = "https://x/y";
  EXPECT_EQ(classify(files), ClipKind::Files);

  Capture image;
  image.image = ClipImage{"/i.png", "", 3, 2, 10, "h"};
  EXPECT_EQ(classify(image), ClipKind::Image);
  EXPECT_EQ(capture_preview(image, ClipKind::Image), "Image 3\u00D72");
  image.files = {"/a", "/b"};
  EXPECT_EQ(classify(image), ClipKind::Files);
  EXPECT_EQ(capture_preview(Capture{}, ClipKind::Image), "");
}

TEST(PreviewOf, WhiteSpaceAndCut) {
  const std::string letters240(240, 'a');
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  } cases[] = {
      {"  hello \n\n  world  ", 240, "hello world"},
      {"\u3000tab\tand\u2028line\u00A0", 240, "tab and line"},
      {std::string(300, 'a'), 240, letters240 + "\u2026"},
      {letters240, 240, letters240},
      {letters240 + "\n", 240, letters240 + "\u2026"},
      {"\u00e4\u00f6\u00fc\U0001F600x", 4, "\u00e4\u00f6\u00fc\U0001F600\u2026"},  // characters
      {"ab cd", 3, "ab \u2026"},
      {"", 240, ""},
      {" \n\t ", 240, ""},
      {"ok\xff", 240, "ok\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(preview_of(c.in, c.max), c.out) << c.in;
}

TEST(CapturePreview, TextIsNotTrimmedFirstAndFilesJoin) {
  EXPECT_EQ(capture_preview(text("  a  b  "), ClipKind::Text), "a b");
  EXPECT_EQ(capture_preview(Capture{}, ClipKind::Text), "");

  Capture one;
  one.files = {"/tmp/" + std::string(300, 'n') + ".txt"};
  EXPECT_EQ(capture_preview(one, ClipKind::Files), std::string(300, 'n') + ".txt");  // uncut

  Capture two;
  two.files = {"/tmp/a.txt", "/tmp/b.txt"};
  EXPECT_EQ(capture_preview(two, ClipKind::Files), "2 files: a.txt, b.txt");

  Capture many;
  for (int i = 0; i < 100; ++i) many.files.push_back("/d/file" + std::to_string(i));
  std::string p = capture_preview(many, ClipKind::Files);
  EXPECT_TRUE(p.starts_with("100 files: file0, file1, ")) << p;
  EXPECT_TRUE(p.ends_with("\u2026")) << p;
  EXPECT_EQ(p.size(), std::string("100 files: ").size() + 200 + 3);
}

TEST(FileNames, LastOrdinaryComponentElseWholePath) {
  std::vector<std::string> in = {"/Users/a/Report.pdf",
                                 "/Users/a/Photos/",
                                 "/",
                                 "",
                                 "a/..",
                                 ".",
                                 "a/.",
                                 "./b",
                                 "plain",
                                 "//x//y//",
                                 std::string("/d/bad\xff", 7)};
  std::vector<std::string> out = {"Report.pdf", "Photos", "/",     "",  "a/..",        ".",
                                  "a",          "b",      "plain", "y", "/d/bad\uFFFD"};
  EXPECT_EQ(file_names(in), out);
}

TEST(Classify, LongInputsStayCorrect) {
  // Megabyte texts go through the same scans; the answers must not depend on early cut-offs.
  std::string big(4 << 20, 'a');
  EXPECT_EQ(classify(text(big)), ClipKind::Text);
  EXPECT_FALSE(is_color("rgb(" + std::string(60, '1') + ")"));
  EXPECT_TRUE(is_color("rgb(" + std::string(58, '1') + ")"));
  std::string rows;
  for (int i = 0; i < 100000; ++i) rows += "a\tb\n";
  EXPECT_TRUE(is_table(rows));
  EXPECT_EQ(preview_of(big, 240), std::string(240, 'a') + "\u2026");
}

// The code score written plainly: one search per marker, then one walk over the lines.
bool plain_is_code(std::string_view t) {
  constexpr std::array<std::string_view, 24> markers = {
      "{\n",  "};",      ");",      "=>",      "fn ",      "def ",    "function ", "const ",
      "let ", "import ", "export ", "return ", "#include", "public ", "class ",    "</",
      "/>",   "SELECT ", "#!/",     "::",      "!=",       "==",      "&&",        "||"};
  int score = 0;
  for (std::string_view m : markers) score += t.find(m) != std::string_view::npos;
  int lines = 0, line_ends = 0, indented = 0;
  std::size_t start = 0;
  while (start < t.size()) {
    std::size_t nl = t.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? t.size() : nl;
    std::string_view line = t.substr(start, end - start);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    ++lines;
    std::string_view body = foundation::utf8::trim_end(line);
    if (!body.empty() && (body.back() == '{' || body.back() == ';' || body.back() == '}')) {
      ++line_ends;
    }
    if (line.starts_with("  ") || line.starts_with("\t")) ++indented;
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  if (lines >= 2) score += std::min(line_ends, 3) + (indented >= 2 && lines >= 3 ? 1 : 0);
  return score >= 3;
}

// The one-pass scan must agree with the plain score on texts made of marker pieces, their
// near misses and line breaks, where the pieces meet in every way.
TEST(Classify, CodeScanAgreesWithThePlainScore) {
  constexpr std::array<std::string_view, 40> pieces = {
      "{",      "}",      ")",      ";",        "=",     ">",        "\n",     "\r\n",
      "  ",     "\t",     " ",      "fn",       "def",   "function", "const",  "let",
      "import", "export", "return", "#include", "#incl", "public",   "class",  "</",
      "<",      "/",      "SELECT", "select",   "#!/",   "#!",       ":",      "!",
      "&",      "|",      "x",      "\u00a0",   "n",     "T",        "\u3000", "#"};
  std::mt19937 rng(7);
  int agreed_code = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string t;
    const int count = static_cast<int>(rng() % 24);
    for (int i = 0; i < count; ++i) t += pieces[rng() % pieces.size()];
    ASSERT_EQ(is_code(t), plain_is_code(t)) << '"' << t << '"';
    agreed_code += plain_is_code(t);
  }
  EXPECT_GT(agreed_code, 1000);  // both answers were exercised
}

}  // namespace
}  // namespace clipboard_core::classify
