// The capture side over the fake desktop: a store in a fresh data folder, the headless shell,
// the fake platform, a monitor that has taken the clipboard's starting count, and a writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/file_urls.hpp"
#include "capture/monitor.hpp"
#include "capture/store_image.hpp"
#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/test_access.hpp"
#include "fixture.hpp"
#include "image_tools/encode.hpp"
#include "image_tools/image.hpp"
#include "paste/platform_writer.hpp"
#include "platform_integration/fake/platform.hpp"
#include "shell/headless/headless_shell.hpp"

namespace vorlix::test_support {

namespace pi = platform_integration;

// A width × height PNG of one colour.
inline std::string png_of(std::uint32_t width, std::uint32_t height, std::uint8_t shade = 90) {
  image_tools::Image image = image_tools::make_image(width, height, 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = i % 4 == 3 ? 255 : shade;
  }
  const std::vector<std::uint8_t> png = image_tools::encode_png_fast(image_tools::view(image));
  return std::string(png.begin(), png.end());
}

inline pi::Offer text_offer(std::string_view text) {
  return pi::Offer{}.add(pi::kPlainText, text);
}

struct CaptureHarness {
  explicit CaptureHarness(Settings settings = {},
                          pi::fake::FakeClock::Mode clock = pi::fake::FakeClock::Mode::Advance)
      : fake(clock), state(make_state(dir, std::move(settings))) {
    monitor.start();
  }

  // Another program copies `offer`, then the monitor polls once.
  void copy(pi::Offer offer) {
    fake.desktop.external_copy(std::move(offer));
    monitor.tick();
  }

  std::int64_t count_items() {
    auto store = state->lock_store();
    auto st = clipboard_core::test_connection(*store).prepare("SELECT COUNT(*) FROM items");
    st.step();
    return st.column_int(0);
  }
  // The entry with the highest id, if any.
  std::optional<clipboard_core::ClipItem> newest() {
    auto store = state->lock_store();
    auto st = clipboard_core::test_connection(*store).prepare("SELECT MAX(id) FROM items");
    st.step();
    if (st.is_null(0)) return std::nullopt;
    return store->get(st.column_int(0));
  }
  clipboard_core::ClipItem item(std::int64_t id) {
    auto store = state->lock_store();
    return store->get(id);
  }

  TempDir dir;
  shell::HeadlessShell shell;
  pi::fake::FakePlatform fake;
  std::shared_ptr<AppState> state;
  capture::ClipboardMonitor monitor{*state, shell, fake.platform()};
  paste::PlatformWriter writer{*state, shell, fake.platform()};
};

}  // namespace vorlix::test_support
