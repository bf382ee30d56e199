// The command layer as the pages reach it: the real store in a temporary data folder, the
// dispatcher with the registered bodies, the headless shell, and the fake desktop behind the
// clipboard writer and the permission check.
//
// Everything that happens lands in the shell's record, in order: the shell's own requests
// ("emit history-changed null", "launch_at_login on"), what the hooks were asked
// ("apply_theme dark", "island off", "update_tray paused") and each answer ("answer {json}" or
// "error {json}"), so one list shows events before their answer.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clipboard_writer.hpp"
#include "clipboard_core/test_access.hpp"
#include "commands/app_hooks.hpp"
#include "commands/collection_commands.hpp"
#include "commands/dispatcher.hpp"
#include "commands/history_commands.hpp"
#include "commands/settings_commands.hpp"
#include "commands/snippet_commands.hpp"
#include "fixture.hpp"
#include "foundation/json.hpp"
#include "foundation/time.hpp"
#include "image_tools/decode.hpp"
#include "paste/clipboard_write.hpp"
#include "paste/keystrokes.hpp"
#include "paste/replace.hpp"
#include "platform_integration/fake/platform.hpp"
#include "shell/headless/headless_shell.hpp"

namespace vorlix::test_support {

namespace pi = platform_integration;

// Shortcuts go through the shell (so a refused one fails as it would for real); the other hooks
// are noted in the shell's record.
class ShellHooks final : public commands::AppHooks {
 public:
  explicit ShellHooks(shell::HeadlessShell& shell) : shell_(shell) {}

  void register_shortcuts(const Settings& s) override {
    shell_.unregister_all_shortcuts();
    shell_.register_shortcut(s.shortcut, [](shell::KeyState) {});
    shell_.register_shortcut(s.queue_shortcut, [](shell::KeyState) {});
  }
  void apply_theme(std::string_view theme) override {
    shell_.note("apply_theme " + std::string(theme));
  }
  void arrange_windows(const Settings&) override { shell_.note("arrange_windows"); }
  void set_island_visible(bool visible) override {
    shell_.note(visible ? "island on" : "island off");
  }
  void update_tray(bool paused) override {
    shell_.note(paused ? "update_tray paused" : "update_tray running");
  }
  void show_palette() override { shell_.note("show_palette"); }

 private:
  shell::HeadlessShell& shell_;
};

// Writes to the fake clipboard; pasting into the previous application answers a set outcome and
// counts the calls, the other pastes press keys on the fake desktop.
class FakeWriter final : public base::ClipboardWriter {
 public:
  FakeWriter(pi::Platform platform, AppState& state) : platform_(platform), state_(state) {}

  void write_item(const clipboard_core::ClipItem& item, bool plain) override {
    pi::Offer offer;
    if (item.kind == clipboard_core::ClipKind::Image) {
      if (!item.image) throw std::runtime_error("image file missing");
      std::ifstream in(item.image->path, std::ios::binary);
      if (!in) throw std::runtime_error("image file could not be read: " + item.image->path);
      offer.add(pi::kPng, std::string(std::istreambuf_iterator<char>(in), {}));
    } else if (item.kind == clipboard_core::ClipKind::Files) {
      std::string urls;
      for (const std::string& f : item.files) urls += "file://" + f + "\r\n";
      offer.add(pi::kFileUrls, urls);
    } else {
      offer.add(pi::kPlainText, item.text.value_or(""));
      if (item.html && !plain) offer.add(pi::kHtml, *item.html);
    }
    platform_.clipboard.publish(std::move(offer));
  }
  void write_text(std::string_view text) override {
    platform_.clipboard.publish(pi::Offer{}.add(pi::kPlainText, text));
  }
  void write_files(const std::vector<std::string>& paths) override {
    std::string urls;
    for (const std::string& f : paths) urls += "file://" + f + "\r\n";
    platform_.clipboard.publish(pi::Offer{}.add(pi::kFileUrls, urls));
  }
  void write_image_file(const std::string& path) override {
    const image_tools::Image image = image_tools::to_rgba(image_tools::open(path).image);
    paste::write_image(platform_.clipboard, image.width, image.height, image.pixels);
  }
  base::PasteOutcome paste_into_previous() override {
    ++pastes;
    return outcome;
  }
  base::PasteOutcome paste_in_front(std::chrono::milliseconds pause) override {
    return paste::press_paste(platform_.permission, platform_.keys, platform_.clock, pause);
  }
  base::PasteOutcome replace_last_paste(std::string_view text) override {
    return paste::replace_last_paste(text, state_, platform_);
  }

  base::PasteOutcome outcome{true, true, false, std::nullopt};
  std::atomic<int> pastes{0};

 private:
  pi::Platform platform_;
  AppState& state_;
};

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    // Every reading of the clock is a second later than the one before, so entries order.
    foundation::set_clock_for_testing([this] { return clock_ += 1000; });
    commands::register_settings_commands(*dispatcher_, hooks_);
    commands::register_history_commands(*dispatcher_,
                                        {hooks_, fake_.desktop.permission(), &writer_});
    commands::register_collection_commands(*dispatcher_);
    commands::register_snippet_commands(*dispatcher_, &writer_);
  }
  ~CommandTest() override {
    dispatcher_.reset();
    foundation::set_clock_for_testing({});
  }

  // Dispatches and waits for the answer, a task's included; notes the answer in the record.
  commands::Answer call(const std::string& name, std::string_view payload = "{}") {
    std::optional<commands::Answer> answer;
    commands::Invocation inv;
    inv.name = name;
    inv.payload = foundation::json::parse(payload);
    inv.window = "main";
    inv.responder = [&](commands::Answer a) {
      shell_.note((a.ok ? "answer " : "error ") + a.json);
      answer = std::move(a);
    };
    dispatcher_->dispatch(std::move(inv));
    EXPECT_TRUE(shell_.run_until([&] { return answer.has_value(); })) << name;
    shell_.run_pending();
    return answer.value_or(commands::Answer::failure("no answer"));
  }
  // The JSON answer of a call that must succeed.
  std::string ok(const std::string& name, std::string_view payload = "{}") {
    commands::Answer a = call(name, payload);
    EXPECT_TRUE(a.ok) << name << " " << payload << ": " << a.json;
    return a.json;
  }
  // The message of a call that must fail.
  std::string error(const std::string& name, std::string_view payload = "{}") {
    commands::Answer a = call(name, payload);
    EXPECT_FALSE(a.ok) << name << " " << payload << ": " << a.json;
    return a.ok ? std::string() : foundation::json::as_string(foundation::json::parse(a.json));
  }
  // The events in the record, in order.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const std::string& line : shell_.calls()) {
      if (line.rfind("emit", 0) == 0) out.push_back(line);
    }
    return out;
  }

  std::int64_t add_text(const std::string& text, std::optional<std::string> source = std::nullopt,
                        std::optional<std::string> html = std::nullopt) {
    clipboard_core::Capture c;
    c.text = text;
    c.html = std::move(html);
    c.source_app = std::move(source);
    auto store = state_->lock_store();
    return *store->save_capture(c).item_id();
  }
  // An image entry whose files exist in the images folder.
  std::int64_t add_image(const std::string& name, const std::string& bytes) {
    clipboard_core::Capture c;
    clipboard_core::ClipImage image;
    image.path = state_->images_dir + "/" + name + ".png";
    image.thumb = state_->images_dir + "/" + name + "_t.webp";
    image.width = 2;
    image.height = 2;
    image.bytes = bytes.size();
    image.hash = std::string(32 - name.size(), '0') + name;
    write_file(image.path, bytes);
    write_file(image.thumb, "thumb");
    c.image = image;
    auto store = state_->lock_store();
    return *store->save_capture(c).item_id();
  }
  clipboard_core::ClipItem item(std::int64_t id) {
    auto store = state_->lock_store();
    return store->get(id);
  }
  std::int64_t item_count() {
    auto store = state_->lock_store();
    auto st = clipboard_core::test_connection(*store).prepare("SELECT COUNT(*) FROM items");
    st.step();
    return st.column_int(0);
  }

  // Whether what the clipboard holds now is a write of ours.
  bool clipboard_is_ours() {
    pi::Clipboard& clipboard = fake_.desktop.clipboard();
    return clipboard.own_change(clipboard.change_count());
  }

  std::atomic<std::int64_t> clock_{1'700'000'000'000};
  TempDir dir_;
  shell::HeadlessShell shell_;
  pi::fake::FakePlatform fake_;
  std::shared_ptr<AppState> state_ = make_state(dir_);
  ShellHooks hooks_{shell_};
  FakeWriter writer_{fake_.platform(), *state_};
  std::unique_ptr<commands::Dispatcher> dispatcher_ =
      std::make_unique<commands::Dispatcher>(state_, shell_);
};

}  // namespace vorlix::test_support
