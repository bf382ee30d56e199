#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>
#include "clipboard_core/test_access.hpp"

#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "capture_fixture.hpp"
#include "foundation/sha256.hpp"
#include "image_tools/decode.hpp"
#include "paste/clipboard_write.hpp"

namespace vorlix {
namespace {

namespace pi = platform_integration;
using std::chrono::milliseconds;
using test_support::CaptureHarness;
using test_support::png_of;
using test_support::text_offer;
using ::testing::Contains;
using ::testing::ElementsAre;

const pi::FrontApp kEditor{"org.gnome.TextEditor", "Text Editor", 4242};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> emits(const shell::HeadlessShell& shell) {
  std::vector<std::string> out;
  for (const std::string& line : shell.calls()) {
    if (line.rfind("emit", 0) == 0) out.push_back(line);
  }
  return out;
}

// "kind text [source]", with long texts as their length.
std::string describe(const clipboard_core::ClipItem& item) {
  std::string text = item.text.value_or("");
  if (text.size() > 40) {
    char digits[24];
    text =
        "<" + std::string(digits, std::to_chars(digits, digits + 24, text.size()).ptr) + " bytes>";
  }
  std::string out = std::string(clipboard_core::clip_kind_name(item.kind)) + " " + text;
  for (const std::string& f : item.files) out += " " + f;
  if (item.image)
    out += " " + std::to_string(item.image->width) + "x" + std::to_string(item.image->height);
  if (item.html) out += " html:" + *item.html;
  return out + " [" + item.source_app.value_or("-") + "]";
}

TEST(CaptureRulesTest, EachCopyIsCapturedOrSkippedAsTheSettingsAndContentsSay) {
  struct Case {
    std::string name;
    std::function<void(Settings&)> settings;
    std::optional<pi::FrontApp> front;
    pi::Offer offer;
    std::string expected;  // describe() of the saved entry, or "skip"
  };
  const auto none = [](Settings&) {};
  const std::string secret = "ghp_" + std::string(36, 'A');
  const std::string max_text(capture::kMaxTextBytes, 'a');
  const std::vector<Case> cases = {
      {"plain text with its source", none, kEditor, text_offer("hello"),
       "text hello [Text Editor]"},
      {"no front application", none, std::nullopt, text_offer("hello"), "text hello [-]"},
      {"text with html", none, kEditor,
       pi::Offer{}.add(pi::kHtml, "<b>hi</b>").add(pi::kPlainText, "hi"),
       "rich hi html:<b>hi</b> [Text Editor]"},
      {"excluded application, other case",
       [](Settings& s) { s.excluded_apps = {"ORG.gnome.texteditor"}; }, kEditor,
       text_offer("hello"), "skip"},
      {"the program by its identifier", none, pi::FrontApp{"app.vorlix.desktop", "VORLIX", 1},
       text_offer("hello"), "skip"},
      {"the program by its process", none, pi::FrontApp{"vorlix", "vorlix", ::getpid()},
       text_offer("hello"), "skip"},
      {"concealed marker", none, std::nullopt, text_offer("pw").add(pi::kConcealedType, ""),
       "skip"},
      {"KDE password hint", none, kEditor, text_offer("pw").add(pi::kKdePasswordHintType, "secret"),
       "skip"},
      {"marker test off", [](Settings& s) { s.skip_concealed = false; }, std::nullopt,
       text_offer("pw").add(pi::kTransientType, ""), "text pw [-]"},
      {"marker in another letter case", none, std::nullopt,
       text_offer("pw").add("org.nspasteboard.concealedtype", ""), "text pw [-]"},
      {"secret-looking text", none, kEditor, text_offer(secret), "skip"},
      {"secret test off", [](Settings& s) { s.skip_secrets = false; }, std::nullopt,
       text_offer(secret), "text " + secret + " [-]"},
      {"secret-looking text with files", none, std::nullopt,
       text_offer(secret).add(pi::kFileUrls, "file:///tmp/a\r\n"),
       "files " + secret + " /tmp/a [-]"},
      {"text of the largest size", none, std::nullopt, text_offer(max_text),
       "text <2000000 bytes> [-]"},
      {"one byte more", none, std::nullopt, text_offer(max_text + "a"), "skip"},
      {"blank text", none, kEditor, text_offer(" \n\t\u00a0"), "skip"},
      {"blank text with files", none, std::nullopt,
       text_offer("  ").add(pi::kFileUrls, "file:///tmp/a\r\n"), "files    /tmp/a [-]"},
      {"text wins over an image", none, std::nullopt,
       pi::Offer{}.add(pi::kPng, png_of(2, 2)).add(pi::kPlainText, "caption"), "text caption [-]"},
      {"blank text beside an image", none, std::nullopt,
       pi::Offer{}.add(pi::kPng, png_of(2, 2)).add(pi::kPlainText, " "), "skip"},
      {"invalid UTF-8 repaired", none, std::nullopt,
       text_offer("a\xff"
                  "b"),
       "text a\xef\xbf\xbd"
       "b [-]"},
      {"html alone", none, kEditor, pi::Offer{}.add(pi::kHtml, "<p>x</p>"), "skip"},
      {"nothing offered", none, kEditor, pi::Offer{}, "skip"},
      {"files", none, std::nullopt,
       pi::Offer{}.add(pi::kFileUrls, "file:///a%20b\r\nfile:///c\r\n"), "files  /a b /c [-]"},
      {"image at the limit", [](Settings& s) { s.max_image_mb = 1; }, kEditor,
       pi::Offer{}.add(pi::kPng, png_of(512, 512)), "image  512x512 [Text Editor]"},
      {"image one row over", [](Settings& s) { s.max_image_mb = 1; }, kEditor,
       pi::Offer{}.add(pi::kPng, png_of(512, 513)), "skip"},
      {"images off", [](Settings& s) { s.capture_images = false; }, kEditor,
       pi::Offer{}.add(pi::kPng, png_of(2, 2)), "skip"},
      {"image limit 0", [](Settings& s) { s.max_image_mb = 0; }, kEditor,
       pi::Offer{}.add(pi::kPng, png_of(2, 2)), "skip"},
      {"damaged image", none, kEditor, pi::Offer{}.add(pi::kPng, png_of(2, 2).substr(0, 40)),
       "skip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    c.settings(settings);
    CaptureHarness h(settings);
    h.fake.desktop.set_front(c.front);
    ::testing::internal::CaptureStderr();
    h.copy(c.offer);
    // A skipped copy leaves no trace, not even a line on standard error.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const std::optional<clipboard_core::ClipItem> saved = h.newest();
    EXPECT_EQ(saved ? describe(*saved) : "skip", c.expected);
    EXPECT_EQ(emits(h.shell).empty(), !saved);
  }
}

TEST(CaptureRulesTest, MarkedClipboardIsNeverRead) {
  CaptureHarness h;
  h.copy(text_offer("pw").add(pi::kOnePasswordType, ""));
  EXPECT_THAT(h.fake.log.lines({pi::fake::Event::Kind::Fetch}), ::testing::IsEmpty());
}

TEST(MonitorTest, RecordsOnlyChangesMadeAfterStartAndWhileRunning) {
  CaptureHarness h;
  h.fake.desktop.external_copy(text_offer("before"));
  capture::ClipboardMonitor late(*h.state, h.shell, h.fake.platform());
  late.start();
  late.tick();
  EXPECT_EQ(h.count_items(), 0);

  h.state->paused = true;
  h.fake.desktop.external_copy(text_offer("while paused"));
  late.tick();
  h.state->paused = false;
  late.tick();  // the paused change is not picked up afterwards
  EXPECT_EQ(h.count_items(), 0);

  h.fake.desktop.external_copy(text_offer("after"));
  late.tick();
  late.tick();  // an unchanged count is not captured twice
  ASSERT_EQ(h.count_items(), 1);
  EXPECT_EQ(h.newest()->text, "after");
}

TEST(MonitorTest, OwnWriteIsSkippedButTheNextCopyIsNot) {
  CaptureHarness h;
  h.copy(text_offer("shared"));
  const std::int64_t first = h.newest()->id;
  const std::int64_t used = h.newest()->used_at;

  h.writer.write_text("shared");
  h.monitor.tick();
  EXPECT_EQ(h.count_items(), 1);
  EXPECT_EQ(h.item(first).used_at, used);

  // Another program copies right after our write, before the monitor looks: its count is not
  // ours, so the copy is recorded.
  h.writer.write_text("ours");
  h.fake.desktop.external_copy(text_offer("theirs"));
  h.monitor.tick();
  EXPECT_EQ(h.newest()->text, "theirs");

  // The user copying the same text again moves the entry up instead of adding one.
  h.copy(text_offer("shared"));
  EXPECT_EQ(h.count_items(), 2);
  EXPECT_GE(h.item(first).used_at, used);
}

// The clipboard knows its own publishes from the moment the count moves, so a write of ours is
// skipped however it was made and whenever the monitor looks, with no bookkeeping by the writer.
TEST(MonitorTest, EveryPublishOfOursIsSkipped) {
  CaptureHarness h({}, pi::fake::FakeClock::Mode::Manual);
  paste::write_text(h.fake.platform().clipboard, "ours");
  h.monitor.tick();
  paste::write_files(h.fake.platform().clipboard, {h.state->data_dir});
  h.monitor.tick();
  EXPECT_EQ(h.count_items(), 0);
  EXPECT_TRUE(h.fake.log.lines({pi::fake::Event::Kind::Sleep}).empty());  // nobody waited
}

TEST(MonitorTest, SnapshotTakenDuringAnotherCopyIsReadAgain) {
  CaptureHarness h;
  bool interfered = false;
  h.fake.desktop.set_fetch_hook([&](const std::string&) {
    if (interfered) return;
    interfered = true;
    h.fake.desktop.external_copy(text_offer("second").add(pi::kConcealedType, ""));
  });
  // The first copy is unmarked, but the contents read belong to the marked second copy.
  ::testing::internal::CaptureStderr();
  h.copy(text_offer("first"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(h.count_items(), 0);
  h.monitor.tick();  // the second copy is judged on its own: marked, so skipped
  EXPECT_EQ(h.count_items(), 0);

  h.copy(text_offer("third"));
  EXPECT_EQ(h.newest()->text, "third");
}

// An owner slow to answer (a busy desktop) has its copy read again at the next polls; one that
// never answers is given up with a line, and the copy after it is read as usual.
TEST(MonitorTest, ACopyWhoseOwnerDoesNotAnswerInTimeIsReadAgain) {
  struct Case {
    std::string name;
    int timeouts;  // fetches that time out before the owner answers
    pi::Offer offer;
    std::vector<std::int64_t> items;  // after each of three polls
    std::string saved;                // the newest entry's text, html after a bar
    std::string err;
  };
  const std::vector<Case> cases = {
      {"one slow answer", 1, text_offer("slow"), {0, 1, 1}, "slow|", ""},
      {"slow on the first two tries", 2, text_offer("slower"), {0, 0, 1}, "slower|", ""},
      {"never",
       pi::fake::FakeDesktop::kAlways,
       text_offer("lost"),
       {0, 0, 0},
       "",
       "capture skipped: the clipboard's owner did not deliver its contents within 3 s\n"},
      // On the last try the text times out again and only its HTML comes, which alone is never
      // saved.
      {"the text never, its HTML late",
       5,
       pi::Offer{}.add(pi::kPlainText, "rich").add(pi::kHtml, "<b>rich</b>"),
       {0, 0, 0},
       "",
       "capture skipped: the clipboard's owner did not deliver its contents within 3 s\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureHarness h;
    h.fake.desktop.refuse(pi::fake::Op::Fetch, {}, c.timeouts);
    ::testing::internal::CaptureStderr();
    h.fake.desktop.external_copy(c.offer);
    std::vector<std::int64_t> items;
    for (int poll = 0; poll < 3; ++poll) {
      h.monitor.tick();
      items.push_back(h.count_items());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(items, c.items);
    if (!c.saved.empty()) {
      EXPECT_EQ(h.newest()->text.value_or("") + "|" + h.newest()->html.value_or(""), c.saved);
    }
    h.monitor.tick();  // no fourth try
    EXPECT_EQ(h.count_items(), c.items.back());

    h.fake.desktop.allow(pi::fake::Op::Fetch);
    h.copy(text_offer("next"));
    EXPECT_EQ(h.newest()->text, "next");
  }
}

// A newer copy ends the tries of an older one.
TEST(MonitorTest, ANewCopyIsReadInsteadOfTryingTheOldOneAgain) {
  CaptureHarness h;
  h.fake.desktop.refuse(pi::fake::Op::Fetch, {}, 1);
  h.copy(text_offer("slow"));
  EXPECT_EQ(h.count_items(), 0);
  h.copy(text_offer("newer"));
  h.monitor.tick();
  h.monitor.tick();
  ASSERT_EQ(h.count_items(), 1);
  EXPECT_EQ(h.newest()->text, "newer");
}

TEST(MonitorTest, RetentionRunsOnEveryTwentyFirstSavedCapture) {
  Settings settings;
  settings.history_limit = 5;
  settings.retention_days = 0;
  CaptureHarness h(settings);
  std::vector<int> shrunk_at;
  std::int64_t before = 0;
  for (int n = 1; n <= 63; ++n) {
    h.copy(text_offer("entry " + std::to_string(n)));
    if (n % 10 == 0) h.copy(text_offer(" "));  // skipped copies do not count
    const std::int64_t now = h.count_items();
    if (now < before) shrunk_at.push_back(n);
    before = now;
  }
  EXPECT_THAT(shrunk_at, ElementsAre(21, 42, 63));
  EXPECT_EQ(h.count_items(), 5);
}

std::vector<std::string> texts(CaptureHarness& h) {
  auto store = h.state->lock_store();
  auto st = clipboard_core::test_connection(*store).prepare("SELECT text FROM items ORDER BY id");
  std::vector<std::string> out;
  while (st.step()) out.emplace_back(st.column_text(0));
  return out;
}

// The copy that calls for retention is saved and announced before retention runs; retention
// follows on the background runner and removes what it always removed: the oldest entries
// beyond the limit, never a pinned one.
TEST(MonitorTest, RetentionRunsOnTheRunnerAfterTheCopyIsSavedAndAnnounced) {
  Settings settings;
  settings.history_limit = 5;
  settings.retention_days = 0;
  CaptureHarness h(settings);
  std::vector<std::function<void()>> jobs;
  h.state->set_background_runner(
      [&](std::function<void()> job) { jobs.push_back(std::move(job)); });
  for (int n = 1; n <= 21; ++n) {
    h.copy(text_offer("entry " + std::to_string(n)));
    if (n == 1) {
      const std::int64_t id = h.newest()->id;
      h.state->lock_store()->set_pinned(id, true);
    }
  }
  EXPECT_EQ(h.count_items(), 21);
  h.shell.run_pending();
  EXPECT_THAT(emits(h.shell), Contains("emit history-changed null"));
  ASSERT_EQ(jobs.size(), 1u);

  auto retention = std::move(jobs[0]);
  jobs.clear();
  retention();
  EXPECT_THAT(texts(h),
              ElementsAre("entry 1", "entry 17", "entry 18", "entry 19", "entry 20", "entry 21"));
  h.state->set_background_runner({});
}

// A copy made while retention removes entries waits for the entry in hand at most, not for the
// whole removal, and is kept. The removal is held inside its first batch until the copy waits
// for the store; by the second batch the copy must be saved.
TEST(MonitorTest, ACopyDuringRetentionWaitsForOneBatchAtMost) {
  Settings settings;
  settings.history_limit = 5;
  settings.retention_days = 0;
  CaptureHarness h(settings);
  std::int64_t last_before = 0;
  for (int n = 1; n <= 30; ++n) {
    last_before = h.state->lock_store()->add_text("old " + std::to_string(n), "");
  }

  struct Gate {
    AppState* state;
    std::atomic<int> batches{0};
    std::atomic<bool> copy_waited{false};
    std::atomic<std::int64_t> last_at_second{0};
  } gate{h.state.get()};
  auto on_delete = [](sqlite3_context* context, int, sqlite3_value**) {
    auto* g = static_cast<Gate*>(sqlite3_user_data(context));
    const int batch = ++g->batches;
    if (batch == 1) {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!g->state->store_wanted() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
      }
      g->copy_waited = g->state->store_wanted();
    } else if (batch == 2) {
      g->last_at_second = sqlite3_last_insert_rowid(sqlite3_context_db_handle(context));
    }
    sqlite3_result_null(context);
  };
  {
    auto store = h.state->lock_store();
    auto& db = clipboard_core::test_connection(*store);
    ASSERT_EQ(sqlite3_create_function(db.handle(), "retention_gate", 0, SQLITE_UTF8, &gate,
                                      on_delete, nullptr, nullptr),
              SQLITE_OK);
    db.exec("CREATE TEMP TRIGGER gate AFTER DELETE ON items BEGIN SELECT retention_gate(); END");
  }

  std::thread retention([&] { h.state->enforce_retention(); });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (gate.batches.load() == 0 && std::chrono::steady_clock::now() < limit) {
    std::this_thread::yield();
  }
  h.copy(text_offer("made during retention"));
  retention.join();

  EXPECT_TRUE(gate.copy_waited.load());
  EXPECT_GT(gate.last_at_second.load(), last_before) << "the copy waited past the next batch";
  EXPECT_EQ(h.newest()->text, "made during retention");
  EXPECT_EQ(h.count_items(), 5);
}

TEST(MonitorTest, SavedCaptureIsAnnouncedAndFailuresAreReported) {
  CaptureHarness h;
  h.copy(text_offer("note"));
  h.shell.run_pending();
  const std::string id = std::to_string(h.newest()->id);
  EXPECT_THAT(emits(h.shell),
              ElementsAre("emit history-changed null", "emit_to island island-copied " + id));

  // Images cannot be stored without their folder: nothing is saved and the loop goes on.
  std::filesystem::remove_all(h.state->images_dir);
  h.shell.clear_calls();
  ::testing::internal::CaptureStderr();
  h.copy(pi::Offer{}.add(pi::kPng, png_of(4, 4)));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("capture skipped: could not write ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_EQ(h.count_items(), 1);
  EXPECT_TRUE(h.shell.calls().empty());

  h.copy(text_offer("later"));
  EXPECT_EQ(h.count_items(), 2);
}

TEST(MonitorTest, AFullDiskIsToldOnceLoggedOnceAMinuteAndOverOnceThereIsRoom) {
  CaptureHarness h;
  h.copy(text_offer("kept"));
  auto limit_pages = [&](const std::string& n) {
    auto store = h.state->lock_store();
    if (n.empty()) {
      auto st = clipboard_core::test_connection(*store).prepare("PRAGMA page_count");
      st.step();
      clipboard_core::test_connection(*store).exec("PRAGMA max_page_count = " +
                                                   std::to_string(st.column_int(0)));
    } else {
      clipboard_core::test_connection(*store).exec("PRAGMA max_page_count = " + n);
    }
  };
  auto lines = [](const std::string& err, std::string_view start) {
    std::vector<std::string> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(start, 0) == 0) out.push_back(line);
    }
    return out;
  };
  limit_pages("");  // SQLite answers as a full file system would
  h.shell.run_pending();
  h.shell.clear_calls();
  ::testing::internal::CaptureStderr();
  for (char c : {'a', 'b', 'c'}) h.copy(text_offer(std::string(100'000, c)));
  h.shell.run_pending();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(h.state->storage_full.load());
  EXPECT_THAT(h.shell.calls(), ElementsAre("tray_tooltip VORLIX – disk full, copies not saved",
                                           "emit monitor-changed null"));
  EXPECT_EQ(lines(err, "copies are not saved: the disk holding ").size(), 1u) << err;
  EXPECT_THAT(lines(err, "capture skipped"),
              ElementsAre("capture skipped: database error: database or disk is full"));
  EXPECT_EQ(h.count_items(), 1);

  // A minute later the next failure is written, with the count of those held back.
  h.fake.clock.advance(milliseconds(60'000));
  ::testing::internal::CaptureStderr();
  h.copy(text_offer(std::string(100'000, 'd')));
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(lines(err, "capture skipped"),
              ElementsAre("capture skipped: database error: database or disk is full (2 more like "
                          "it held back)"));

  // Room again: the user is told, and the copy still on the clipboard is saved.
  limit_pages("1073741823");
  h.shell.clear_calls();
  ::testing::internal::CaptureStderr();
  h.monitor.idle();
  h.monitor.tick();
  err = ::testing::internal::GetCapturedStderr();
  h.shell.run_pending();
  EXPECT_FALSE(h.state->storage_full.load());
  EXPECT_EQ(h.shell.calls().at(0), "tray_tooltip VORLIX");
  EXPECT_EQ(h.shell.calls().at(1), "emit monitor-changed null");
  EXPECT_EQ(lines(err, "copies are saved again").size(), 1u) << err;
  EXPECT_EQ(h.count_items(), 2);
  EXPECT_EQ(h.newest()->text, std::string(100'000, 'd'));
}

TEST(MonitorTest, WithoutAClipboardTheMonitorDoesNotStart) {
  CaptureHarness h;
  h.fake.desktop.refuse(pi::fake::Op::Clipboard);
  capture::ClipboardMonitor monitor(*h.state, h.shell, h.fake.platform());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(monitor.start());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "clipboard unavailable: The selected clipboard is not supported with the current "
            "system configuration.\n");
}

TEST(MonitorTest, LoopPollsEvery350Milliseconds) {
  CaptureHarness h({}, pi::fake::FakeClock::Mode::Manual);
  h.fake.desktop.external_copy(text_offer("already there"));
  capture::ClipboardMonitor monitor(*h.state, h.shell, h.fake.platform());
  std::jthread loop([&](std::stop_token stop) { monitor.run(stop); });
  ASSERT_TRUE(h.fake.clock.wait_for_sleepers(1));

  h.fake.desktop.external_copy(text_offer("copied"));
  h.fake.clock.advance(milliseconds(349));
  EXPECT_EQ(h.fake.clock.sleepers(), 1u);
  EXPECT_EQ(h.count_items(), 0);
  h.fake.clock.advance(milliseconds(1));
  ASSERT_TRUE(h.fake.clock.wait_for_sleepers(1));
  ASSERT_EQ(h.count_items(), 1);
  EXPECT_EQ(h.newest()->text, "copied");

  loop.request_stop();
  h.fake.clock.advance(capture::kPollPeriod);
  loop.join();
  EXPECT_THAT(h.fake.log.lines({pi::fake::Event::Kind::Sleep}),
              ElementsAre("sleep 350", "sleep 350"));
}

// At rest the loop sleeps the long wait; after a copy it waits the short one once, so that the
// idle checkpoint still follows the copy. A copy to read again (its owner slow to answer) is read
// at the short wait too, not left for the rest.
TEST(MonitorTest, RestsWithTheLongWaitOnceNothingHappens) {
  for (const bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "the first read times out" : "read at once");
    CaptureHarness h({}, pi::fake::FakeClock::Mode::Manual);
    capture::ClipboardMonitor monitor(*h.state, h.shell, h.fake.platform());
    monitor.set_rest_wait(std::chrono::seconds(60));
    std::jthread loop([&](std::stop_token stop) { monitor.run(stop); });
    ASSERT_TRUE(h.fake.clock.wait_for_sleepers(1));
    h.fake.clock.advance(capture::kPollPeriod);
    ASSERT_TRUE(h.fake.clock.wait_for_sleepers(1));

    if (slow) h.fake.desktop.refuse(pi::fake::Op::Fetch, {}, 1);
    h.fake.desktop.external_copy(text_offer("copied"));
    h.fake.clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(h.fake.clock.wait_for_sleepers(1));
    ASSERT_EQ(h.count_items(), slow ? 0 : 1);
    h.fake.clock.advance(capture::kPollPeriod);
    ASSERT_TRUE(h.fake.clock.wait_for_sleepers(1));
    ASSERT_EQ(h.count_items(), 1);

    loop.request_stop();
    h.fake.clock.advance(std::chrono::seconds(60));
    loop.join();
    EXPECT_THAT(h.fake.log.lines({pi::fake::Event::Kind::Sleep}),
                ElementsAre("sleep 350", "sleep 60000", "sleep 350", "sleep 60000"));
  }
}

TEST(MonitorTest, RunsOnItsOwnNamedThread) {
  CaptureHarness h;
  pi::fake::FakeSpawner spawner(&h.fake.log, pi::fake::FakeSpawner::Mode::Queue);
  pi::Platform platform = h.fake.platform();
  pi::Platform queued{platform.clipboard,     platform.apps,
                      platform.keys,          platform.key_tap,
                      platform.accessibility, platform.permission,
                      platform.secrets,       platform.launcher,
                      platform.clock,         spawner};
  capture::spawn_monitor(h.state, h.shell, queued);
  EXPECT_EQ(spawner.pending(), 1u);
  EXPECT_THAT(h.fake.log.lines({pi::fake::Event::Kind::Spawn}),
              ElementsAre("spawn clipboard-monit"));
}

// ---- store_image ----

std::string expected_hash(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& rgba) {
  foundation::Sha256 sha;
  const std::uint8_t size[8] = {
      static_cast<std::uint8_t>(w),       static_cast<std::uint8_t>(w >> 8),
      static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24),
      static_cast<std::uint8_t>(h),       static_cast<std::uint8_t>(h >> 8),
      static_cast<std::uint8_t>(h >> 16), static_cast<std::uint8_t>(h >> 24)};
  sha.update(size, 8);
  sha.update(rgba.data(), rgba.size());
  return foundation::to_hex(sha.finish().data(), 16);
}

TEST(StoreImageTest, NamesFilesByPixelHashAndReusesThem) {
  CaptureHarness h;
  capture::CapturedImage image{720, 300, std::vector<std::uint8_t>(720 * 300 * 4)};
  for (std::size_t i = 0; i < image.rgba.size(); ++i)
    image.rgba[i] = static_cast<std::uint8_t>(i * 7);
  const std::string hash = expected_hash(720, 300, image.rgba);
  ASSERT_EQ(hash.size(), 32u);

  const clipboard_core::ClipImage stored = capture::store_image(*h.state, image);
  EXPECT_EQ(stored.hash, hash);
  EXPECT_EQ(stored.path, h.state->images_dir + "/" + hash + ".png");
  EXPECT_EQ(stored.thumb, h.state->images_dir + "/" + hash + "_t.webp");
  EXPECT_EQ(stored.width, 720u);
  EXPECT_EQ(stored.height, 300u);
  EXPECT_EQ(stored.bytes, std::filesystem::file_size(stored.path));
  const image_tools::OpenedImage png = image_tools::open(stored.path);
  EXPECT_EQ(image_tools::to_rgba(png.image).pixels, image.rgba);
  const image_tools::ImageInfo thumb = image_tools::info(stored.thumb);
  EXPECT_EQ(thumb.format, "webp");
  EXPECT_EQ(thumb.width, 360u);
  EXPECT_EQ(thumb.height, 150u);

  // Same pixels, same names: what is there is kept as it is.
  test_support::write_file(stored.path, "kept");
  const clipboard_core::ClipImage again = capture::store_image(*h.state, image);
  EXPECT_EQ(again.path, stored.path);
  EXPECT_EQ(again.bytes, 4u);
  EXPECT_EQ(read_file(stored.path), "kept");

  // The size is part of the name: the same bytes in another shape are another image.
  capture::CapturedImage turned{300, 720, image.rgba};
  EXPECT_NE(capture::store_image(*h.state, turned).hash, hash);
}

TEST(StoreImageTest, CopyingAnImageTwiceKeepsOneEntryAndOneFile) {
  CaptureHarness h;
  const std::string png = png_of(64, 32, 10);
  h.copy(pi::Offer{}.add(pi::kPng, png));
  h.copy(pi::Offer{}.add(pi::kPng, png));
  EXPECT_EQ(h.count_items(), 1);
  const clipboard_core::ClipImage image = *h.newest()->image;
  EXPECT_EQ(image.bytes, std::filesystem::file_size(image.path));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(h.state->images_dir)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace vorlix
