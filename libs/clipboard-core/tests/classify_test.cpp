#include "clipboard_core/classify.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

}  // namespace
}  // namespace clipboard_core::classify
