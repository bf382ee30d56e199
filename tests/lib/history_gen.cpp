/*
 * Builds made-up clipboard captures from a seeded random stream and stores them with back-dated
 * times. next() picks the kind of capture and fills it through text(), html_for() and hex(). They
 * all share rng_, so adding, dropping or reordering a draw changes the captures that follow.
 * serial_ rises once per capture and goes into texts and file names to keep them apart. populate()
 * feeds the captures to a store while it moves a test clock, and ScratchDir owns a temporary
 * folder.
 */
#include "history_gen.hpp"

#include <stdlib.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/test_access.hpp"
#include "foundation/time.hpp"

namespace vorlix_bench {

namespace {

// The order matters: file paths in next() use only the first 60 words, which are plain ASCII. Keep
// the non-ASCII words behind them.
constexpr std::array<std::string_view, 96> kWords = {
    "the",      "clipboard", "manager",    "keeps",    "every",   "item",    "you",     "copy",
    "and",      "lets",      "search",     "it",       "later",   "meeting", "notes",   "for",
    "Monday",   "invoice",   "number",     "please",   "send",    "review",  "release", "build",
    "failed",   "because",   "of",         "a",        "missing", "header",  "in",      "project",
    "deadline", "customer",  "address",    "street",   "Berlin",  "London",  "order",   "shipped",
    "today",    "with",      "tracking",   "password", "reset",   "link",    "expires", "after",
    "hours",    "summary",   "quarterly",  "report",   "revenue", "grew",    "by",      "percent",
    "draft",    "reply",     "thanks",     "regards",  "team",    "update",  "version", "server",
    "restart",  "deploy",    "config",     "value",    "error",   "warning", "line",    "file",
    "folder",   "image",     "screenshot", "design",   "colour",  "button",  "layout",  "TODO",
    "fix",      "bug",       "issue",      "ticket",   "Grüße",   "Straße",  "München", "café",
    "naïve",    "Привет",    "日本語",     "テキスト", "Ελλάδα",  "😀",       "→",       "…"};

constexpr std::array<std::string_view, 16> kCodeLines = {
    "const total = items.reduce((a, b) => a + b, 0);",
    "if (result == nullptr && retries > 0) {",
    "  return std::make_unique<Store>(path);",
    "}",
    "fn parse(input: &str) -> Result<Value, Error> {",
    "    let mut out = Vec::new();",
    "def handle(request):",
    "    return Response(status=200)",
    "SELECT id, name FROM users WHERE active = 1;",
    "import { useState } from 'preact/hooks';",
    "export default function App() {",
    "  <div className=\"row\">{label}</div>",
    "#include <vector>",
    "for (auto& x : values) sum += x;",
    "git commit -m \"fix: handle empty input\"",
    "docker run --rm -p 8080:80 nginx:latest"};

constexpr std::array<std::string_view, 8> kHosts = {"https://example.com/",
                                                    "https://github.com/org/repo/pull/",
                                                    "https://docs.example.org/guide/",
                                                    "http://intranet.local/wiki/",
                                                    "https://news.example.net/2024/",
                                                    "https://shop.example.de/p/",
                                                    "https://maps.example.com/?q=",
                                                    "https://mail.example.com/thread/"};

constexpr std::array<const char*, 8> kApps = {
    "Firefox", "Terminal",    "Code",    "Slack", "LibreOffice Writer",
    "Files",   "Thunderbird", "Chromium"};

// Counts every byte that is not a UTF-8 continuation byte (binary 10xxxxxx), so "café" is 4
// although it takes 5 bytes. Expects valid UTF-8.
std::size_t utf8_chars(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

HistoryGen::HistoryGen(std::uint64_t seed) : rng_(seed) {}

std::string HistoryGen::hex(std::size_t digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < digits; ++i) out += kHex[rng_() % 16];
  return out;
}

// The style is drawn once and holds for the whole text; 6 to 19 give plain prose. The length is a
// target in characters, not bytes, and the last piece may run past it.
std::string HistoryGen::text(std::size_t chars) {
  // A reference number makes every text distinct, as order numbers and dates do in real copies.
  std::string out;
  std::string ref = std::to_string(1000 + serial_);
  ref.insert(ref.begin(), '#');
  // Texts over 40 characters get the reference somewhere in their first half, at the first piece
  // boundary at or after ref_at: for 100 characters, ref_at is 0 to 49. Shorter texts start with
  // it.
  std::size_t ref_at = chars > 40 ? rng_() % (chars / 2) : 0;
  int style = static_cast<int>(rng_() % 20);  // 0-2 code, 3 a link, 4 links in prose, 5 table
  if (style == 3) {
    // A segment adds at most 11 digits and a slash, so the loop stays below the target. A small
    // target may get no segment at all. The closing number does the work of ref, which this branch
    // leaves unused.
    out = std::string(kHosts[rng_() % kHosts.size()]);
    while (utf8_chars(out) + 12 < chars) out += hex(4 + rng_() % 8) + "/";
    out += std::to_string(1000 + serial_);
    return out;
  }
  std::size_t n = 0;
  bool ref_done = false;
  bool sentence_start = true;
  while (n < chars) {
    std::string piece;
    if (!ref_done && n >= ref_at) {
      piece = ref;
      ref_done = true;
    } else if (style <= 2) {
      piece = std::string(kCodeLines[rng_() % kCodeLines.size()]);
    } else if (style == 4 && rng_() % 8 == 0) {
      piece = std::string(kHosts[rng_() % kHosts.size()]) + hex(8);
    } else if (style == 5) {
      piece = std::string(kWords[rng_() % kWords.size()]) + "\t" + std::to_string(rng_() % 10000) +
              "\t" + std::string(kWords[rng_() % kWords.size()]);
    } else {
      piece = std::string(kWords[rng_() % kWords.size()]);
      // Only ASCII letters are raised, "the" to "The". Words that begin with a multi-byte
      // character fail the range test and stay intact.
      if (sentence_start && piece[0] >= 'a' && piece[0] <= 'z') piece[0] -= 'a' - 'A';
      sentence_start = false;
      if (rng_() % 9 == 0) {
        piece += rng_() % 3 == 0 ? "," : ".";
        sentence_start = piece.back() == '.';
      }
    }
    if (!out.empty()) {
      bool line_break = style <= 2 || style == 5 || (sentence_start && rng_() % 6 == 0);
      out += line_break ? '\n' : ' ';
      ++n;
    }
    out += piece;
    n += utf8_chars(piece);
  }
  // A long piece can end the loop before the reference had its turn: with 41 characters wanted and
  // ref_at 15, a first code line of 48 characters does so. Without this the text could repeat.
  if (!ref_done) {
    out += ' ';
    out += ref;
  }
  return out;
}

// Escapes byte by byte, so an ampersand it has just written is never escaped again, and multi-byte
// characters pass through unchanged. "a<b", a newline and "c" become "<p>a&lt;b</p><p>c</p>"
// inside the div.
std::string HistoryGen::html_for(const std::string& text) {
  std::string out = "<meta charset=\"utf-8\"><div style=\"font-family: sans-serif\"><p>";
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '\n':
        out += "</p><p>";
        break;
      default:
        out += c;
    }
  }
  out += "</p></div>";
  return out;
}

clipboard_core::Capture HistoryGen::next() {
  // Must come before text() and the file names read the number; the first capture is number 1 and
  // its text carries 1001.
  ++serial_;
  clipboard_core::Capture c;
  if (rng_() % 5 != 0) c.source_app = kApps[rng_() % kApps.size()];
  // One roll decides the kind: 0 to 39 an image, 40 to 79 a file list, 80 to 998 a text of
  // ordinary length, 999 the long one.
  std::uint64_t roll = rng_() % 1000;
  if (roll < 40) {
    std::string h = hex(32);
    std::uint32_t w = 200 + static_cast<std::uint32_t>(rng_() % 3000);
    std::uint32_t hgt = 150 + static_cast<std::uint32_t>(rng_() % 2000);
    c.image = clipboard_core::ClipImage{
        "/home/user/.local/share/app.vorlix.desktop/images/" + h + ".png",
        "/home/user/.local/share/app.vorlix.desktop/images/" + h + "_thumb.webp",
        w,
        hgt,
        std::uint64_t{w} * hgt / 3,
        h};
    return c;
  }
  if (roll < 80) {
    std::size_t files = 1 + rng_() % 6;
    for (std::size_t i = 0; i < files; ++i) {
      // The serial number separates captures and the index separates files within one: the second
      // file of capture 7 ends in "-7-1.png".
      c.files.push_back("/home/user/Documents/" + std::string(kWords[rng_() % 60]) + "/" +
                        std::string(kWords[rng_() % 60]) + "-" + std::to_string(serial_) + "-" +
                        std::to_string(i) + (i % 2 == 0 ? ".pdf" : ".png"));
    }
    return c;
  }
  std::size_t chars;
  if (roll == 999) {
    chars = 50 * 1024;
  } else {
    // Log-uniform from 20 to 1500: most copies are short.
    double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
    // u = 0 gives 20, u = 0.5 gives 173 and u close to 1 nearly 1500, so half of the texts stay
    // below about 173 characters.
    chars = static_cast<std::size_t>(20.0 * std::pow(1500.0 / 20.0, u));
  }
  c.text = text(chars);
  if (rng_() % 5 == 0) c.html = html_for(*c.text);
  return c;
}

void populate(clipboard_core::Store& store, HistoryGen& gen, std::size_t count, int days) {
  // Widened before multiplying, because 90 days are 7,776,000,000 ms, more than a 32-bit int
  // holds.
  const std::int64_t span = std::int64_t{days} * 86'400'000;
  // Reads the time before the test clock is installed, so the span ends at the real present.
  const std::int64_t start = foundation::now_ms() - span;
  std::int64_t t = start;
  // Resets the clock on every way out, exceptions included. It is declared after t and so
  // destroyed before it, which keeps the clock from reading a dead variable.
  struct RestoreClock {
    ~RestoreClock() { foundation::set_clock_for_testing({}); }
  } restore;
  // Captures t by reference, so each assignment in the loop moves the clock without installing it
  // again.
  foundation::set_clock_for_testing([&t] { return t; });
  clipboard_core::sqlite::Transaction tx(clipboard_core::test_connection(store));
  for (std::size_t i = 0; i < count; ++i) {
    // Multiplies before dividing to keep the spacing even: 1000 captures over 90 days lie
    // 7,776,000 ms apart, the last one step before now. A count of 0 never reaches the division.
    t = start + static_cast<std::int64_t>(i) * span / static_cast<std::int64_t>(count);
    store.save_capture(gen.next());
  }
  tx.commit();
}

ScratchDir::ScratchDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vorlix-bench-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so tmpl holds the real path afterwards. If it throws, the
  // destructor does not run and path_ is never used.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  // With an error code, remove_all reports a failed deletion here instead of throwing out of the
  // destructor; the result is ignored.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// Only builds the path and creates nothing. The name must be relative, since joining an absolute
// one would replace the folder.
std::string ScratchDir::file(const std::string& name) const {
  return (std::filesystem::path(path_) / name).string();
}

}  // namespace vorlix_bench
