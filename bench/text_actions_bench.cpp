// Every text action on the largest text the history keeps (2,000,000 bytes), and on twice that
// to show the time grows linearly. References: under 100 ms median at 2 MB (60 ms for dense HTML),
// and the 4 MB time at most 2.5 times the 2 MB time. Besides ordinary inputs, "hostile" rows feed
// the pattern-based actions the markup and text that would make a backtracking engine or a careless
// loop blow up, "dense" HTML has a match of every rule every few hundred bytes, and "spans" has
// elements whose content is the whole text.
//
// Freed memory is kept in the process (glibc's trim and mmap thresholds raised), so every
// iteration reuses warm pages: otherwise the kernel's page faults, which cost tens of
// microseconds each on some virtual machines, would dominate the figures and vary from run to
// run. A first, cold run of an action pays those faults in addition.
//
// After Google Benchmark's own output, a summary prints each row's 2 MB median beside its 100 ms
// target and its 4MB/2MB ratio beside 2.5. On a busy machine,
// --benchmark_enable_random_interleaving=true lets the 2 MB and 4 MB runs share the same load,
// which steadies the ratios.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "action_engine/convert.hpp"
#include "action_engine/error.hpp"
#include "action_engine/registry.hpp"
#include "action_engine/text.hpp"

namespace {

constexpr std::size_t kSmall = 2'000'000;
constexpr std::size_t kLarge = 4'000'000;
constexpr double kReferenceMs = 100.0;
constexpr double kDenseHtmlMs = 60.0;
constexpr double kReferenceRatio = 2.5;

using Generator = std::function<std::string(std::size_t)>;

// Appends pieces from `next` until `size` bytes are reached; never cuts a piece.
std::string fill(std::size_t size, const std::function<void(std::string&, std::mt19937&)>& next) {
  std::mt19937 rng(7);
  std::string out;
  out.reserve(size + 256);
  while (out.size() < size) next(out, rng);
  return out;
}

const std::vector<std::string>& words() {
  static const std::vector<std::string> w = {
      "the",    "clipboard", "Manager", "release", "NOTES", "invoice",  "meeting",  "o'neil",
      "3rd",    "Straße",    "Grüße",   "café",    "naïve", "Ελλάδα",   "ΟΔΟΣ",     "Привет",
      "日本語", "build",     "TODO:",   "fix",     "42",    "x\u00A0y", "a\u200Bb", "é"};
  return w;
}

// Prose with paragraphs, odd spaces, and now and then an address, a link or a phone number.
std::string prose(std::size_t size) {
  return fill(size, [](std::string& out, std::mt19937& rng) {
    int n = 4 + static_cast<int>(rng() % 12);
    if (rng() % 7 == 0) out += "  \t";
    for (int i = 0; i < n; ++i) {
      out += words()[rng() % words().size()];
      out += rng() % 9 == 0 ? "  " : " ";
    }
    switch (rng() % 10) {
      case 0:
        out += "mail Person.Name" + std::to_string(rng() % 500) + "@Example.org ";
        break;
      case 1:
        out += "see https://example.com/p/" + std::to_string(rng() % 500) + "?q=1. ";
        break;
      case 2:
        out += "call +49 30 " + std::to_string(1000000 + rng() % 9000000) + " ";
        break;
      case 3:
        out += "on 2024-05-" + std::to_string(10 + rng() % 20) + " ";
        break;
      default:
        break;
    }
    out += rng() % 5 == 0 ? "\r\n\n\n" : "\n";
  });
}

// One short entry per line, about a fifth of them repeats at any size: what sort and unique
// are used on.
std::string list_lines(std::size_t size) {
  const std::size_t numbers = size / 100;
  return fill(size, [numbers](std::string& out, std::mt19937& rng) {
    out += words()[rng() % words().size()];
    out += ' ';
    out += std::to_string(rng() % numbers);
    out += '\n';
  });
}

// A copied article: sections of paragraphs with a few links and emphases, lists and wrappers.
std::string article_html(std::size_t size) {
  std::string doc = "<html><head><style>p{margin:0}</style></head><body><!--StartFragment-->";
  doc += fill(size, [](std::string& out, std::mt19937& rng) {
    auto sentence = [&](int words_in) {
      std::string s;
      for (int i = 0; i < words_in; ++i) {
        s += words()[rng() % words().size()];
        s += ' ';
      }
      return s;
    };
    int i = static_cast<int>(rng() % 1000);
    out +=
        "<div class=\"section\"><h2 id=\"s" + std::to_string(i) + "\">" + sentence(4) + "</h2>\n";
    out += "<p class=\"lead\">" + sentence(30) + "<a href=\"https://example.com/a/" +
           std::to_string(i) + "\">" + sentence(3) + "</a> " + sentence(20) + "<strong>" +
           sentence(2) + "</strong> caf&eacute; &amp; " + sentence(25) + "</p>\n";
    out += "<p>" + sentence(40) + "<em>" + sentence(2) + "</em>" + sentence(30) + "</p>\n";
    out += "<ul><li>" + sentence(6) + "</li><li>" + sentence(8) + "</li></ul>\n";
    out += "<div class=\"meta\"><span>" + sentence(2) + "</span> <span>2024</span></div></div>\n";
  });
  return doc + "<!--EndFragment--></body></html>";
}

// Dense markup: every rule has a match every few hundred bytes.
std::string html(std::size_t size) {
  std::string doc = "<html><head><title>t</title><style>p{color:red}</style></head><body>";
  doc += fill(size, [](std::string& out, std::mt19937& rng) {
    int i = static_cast<int>(rng() % 1000);
    out += "<h2 class=\"t\">Section " + std::to_string(i) + "</h2>\n";
    out += "<p>Some <b>bold</b> and <em>italic</em> text &amp; a <a href=\"https://x.org/" +
           std::to_string(i) + "?a=1&amp;b=2\">link <i>here</i></a>, <code>x &lt; y</code>.<br>\n";
    out += "caf&eacute; &#233; &#x1F600; &nbsp;&mdash; more text</p>\n";
    out += "<ul><li>one</li><li>two <strong>2</strong></li></ul>\n";
    out += "<table><tr><td>a</td><td>b</td></tr></table><!-- note -->\n";
    if (rng() % 8 == 0) out += "<script>if (a < b) { x(); }</script>\n";
  });
  return doc + "</body></html>";
}

// Tags and references that never close, a heading and a bold run spanning everything,
// thousands of unclosed comments and script starts, links without targets.
std::string hostile_html(std::size_t size) {
  std::string doc = "<h1><b>";
  doc += fill(size, [](std::string& out, std::mt19937& rng) {
    switch (rng() % 8) {
      case 0:
        out += "<a href=\"x\" ";
        break;
      case 1:
        out += "<a href='y'>label ";
        break;
      case 2:
        out += "<h2 <b <i <code ";
        break;
      case 3:
        out += "&#xFFFFFFFFFF; &#99999999999999; &amp &unknown; ";
        break;
      case 4:
        out += "<li><li><br><br/> ";
        break;
      case 5:
        out += "</h3 </a </b ";
        break;
      case 6:
        out += "<<<<>>>> <a<a<a ";
        break;
      default:
        out += "text ";
        break;
    }
  });
  return doc + "<!-- <script> <style>";
}

// Elements whose content is the whole text: every Markdown rule with content has one match
// megabytes long.
std::string spanning_html(std::size_t size) {
  std::string doc = "<h1><a href=\"https://x.org\"><b><i><code>";
  doc += fill(size, [](std::string& out, std::mt19937&) { out += "word <br> <span>x</span> "; });
  return doc + "</code></i></b></a></h1>";
}

std::string json_doc(std::size_t size) {
  std::string doc = "[";
  doc += fill(size, [](std::string& out, std::mt19937& rng) {
    int i = static_cast<int>(rng() % 100000);
    out += "{\"id\":" + std::to_string(i) + ",\"name\":\"item \\u00e9 " + std::to_string(i) +
           "\",\"price\":" + std::to_string(i) +
           ".25,\"tags\":[\"a\",\"b\",null,true],"
           "\"nested\":{\"x\":[1,2,{\"y\":-3e5}],\"id\":1},\"id\":2},";
  });
  doc += "0]";
  return doc;
}

// Nesting just under the reader's limit, over and over. Pretty printing puts every bracket on
// a line indented by its depth, so the output is about 120 times the input: this row measures
// that growth, not the reading.
std::string hostile_json(std::size_t size) {
  std::string unit = std::string(120, '[') + std::string(120, ']') + ",";
  std::string doc = "[";
  doc += fill(size, [&](std::string& out, std::mt19937&) { out += unit; });
  return doc + "0]";
}

std::string percent_encoded(std::size_t size) {
  std::string text = prose(size / 2);
  std::string out;
  // Encoded line by line so the result is cut only between whole escapes.
  std::size_t start = 0;
  while (out.size() < size && start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out +=
        action_engine::convert::url_encode(std::string_view(text).substr(start, end - start + 1));
    start = end + 1;
    if (start >= text.size()) start = 0;
  }
  return out;
}

// URL-safe, unpadded and wrapped at 76 columns: the last of the three decodings, after the
// first two have read the whole text.
std::string base64_text(std::size_t size) {
  std::string data = prose(size * 3 / 4 - size / 77);
  std::string b64 = action_engine::text::run("text.base64_encode", data);
  for (char& c : b64) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  while (!b64.empty() && b64.back() == '=') b64.pop_back();
  // The standard alphabet must fail only at the very end.
  std::string wrapped;
  for (std::size_t i = 0; i < b64.size(); i += 76) wrapped += b64.substr(i, 76) + "\r\n";
  return wrapped;
}

// Long runs of digits and separators, and strings of letters without "@".
std::string hostile_text(std::size_t size) {
  return fill(size, [](std::string& out, std::mt19937& rng) {
    switch (rng() % 4) {
      case 0:
        out += "1 2 3 4 5 6 7 8 9 0 (1) 2-3.4/5 ";
        break;
      case 1:
        out += "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.bbbbbbb@";
        break;
      case 2:
        out += "www.www.www.http://https://";
        break;
      default:
        out += "\u0663\u0664\u0665 \u00E9a@b.cc\u00E9 ";
        break;
    }
  });
}

struct Row {
  std::string name;  // what the summary prints
  std::string id;    // the action
  Generator input;
  bool as_html = false;  // pass the input as the item's HTML
  double target_ms = kReferenceMs;
};

std::vector<Row> rows() {
  std::map<std::string, Generator> input_of = {
      {"text.sort", list_lines},
      {"text.unique", list_lines},
      {"text.json_pretty", json_doc},
      {"text.json_minify", json_doc},
      {"text.html_to_text", article_html},
      {"text.markdown", article_html},
      {"text.url_decode", percent_encoded},
      {"text.base64_decode", base64_text},
  };
  std::vector<Row> out;
  for (const auto& action : action_engine::registry::registry()) {
    if (action.input != action_engine::registry::ActionInput::Text) continue;
    auto it = input_of.find(action.id);
    out.push_back({action.id, action.id, it != input_of.end() ? it->second : prose,
                   action.id == "text.html_to_text"});
  }
  // Dense HTML, as a rich copy of a long page is, converts well inside the general reference.
  out.push_back({"text.html_to_text dense", "text.html_to_text", html, true, kDenseHtmlMs});
  out.push_back({"text.markdown dense", "text.markdown", html, true, kDenseHtmlMs});
  out.push_back({"text.html_to_text hostile", "text.html_to_text", hostile_html});
  out.push_back({"text.markdown hostile", "text.markdown", hostile_html, true});
  out.push_back({"text.markdown spans", "text.markdown", spanning_html, true});
  out.push_back({"text.json_pretty deep", "text.json_pretty", hostile_json});
  out.push_back({"text.emails hostile", "text.emails", hostile_text});
  out.push_back({"text.urls hostile", "text.urls", hostile_text});
  out.push_back({"text.phones hostile", "text.phones", hostile_text});
  out.push_back({"text.title hostile", "text.title", hostile_text});
  return out;
}

// Inputs are made once per row and size, outside the timed loop.
const std::string& input_for(const Row& row, std::size_t size) {
  static std::map<std::pair<std::string, std::size_t>, std::unique_ptr<std::string>> cache;
  auto& slot = cache[{row.name, size}];
  if (!slot) slot = std::make_unique<std::string>(row.input(size));
  return *slot;
}

void run_row(benchmark::State& state, const Row& row, std::size_t size) {
  const std::string& input = input_for(row, size);
  for (auto _ : state) {
    try {
      std::string out = row.as_html ? action_engine::text::run(row.id, "", input)
                                    : action_engine::text::run(row.id, input);
      benchmark::DoNotOptimize(out);
    } catch (const action_engine::TextError& e) {
      // Hostile inputs may legitimately find nothing; the time is what counts.
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// Keeps the median of every benchmark while printing as usual.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians_ms[r.run_name.function_name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians_ms;
};

std::string bench_name(const std::string& row, std::size_t size) {
  return row + (size == kSmall ? " 2MB" : " 4MB");
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::vector<Row> all = rows();
  for (const Row& row : all) {
    for (std::size_t size : {kSmall, kLarge}) {
      benchmark::RegisterBenchmark(bench_name(row.name, size).c_str(),
                                   [&row, size](benchmark::State& s) { run_row(s, row, size); })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.1)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  int over = 0;
  for (const Row& row : all) {
    auto small = reporter.medians_ms.find(bench_name(row.name, kSmall));
    auto large = reporter.medians_ms.find(bench_name(row.name, kLarge));
    if (small == reporter.medians_ms.end() || large == reporter.medians_ms.end()) continue;
    double ratio = large->second / small->second;
    bool ok = small->second < row.target_ms && ratio <= kReferenceRatio;
    if (!ok) ++over;
    std::printf(
        "%-26s %8.2f ms median at 2 MB (target < %.0f ms), 4MB/2MB %.2f (target <= %.1f)%s\n",
        row.name.c_str(), small->second, row.target_ms, ratio, kReferenceRatio, ok ? "" : "  OVER");
  }
  std::printf("%d of %zu rows over their target\n", over, all.size());
  benchmark::Shutdown();
  return 0;
}
