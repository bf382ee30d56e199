// The focused editable text of the application in front, over AT-SPI2, on the thread
// "atspi" with a GMainContext of its own (libatspi is not thread-safe). Each call waits at most
// kCallTimeout for its answer and then answers nothing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform_integration/accessibility.hpp"
#include "platform_integration/front_app.hpp"

namespace platform_integration::atspi {

inline constexpr std::chrono::milliseconds kCallTimeout{800};

class FocusedText final : public Accessibility {
 public:
  // `apps` tells whose text to look for (its pid); it must outlive this object.
  explicit FocusedText(Apps& apps);
  ~FocusedText() override;

  std::optional<TextRange> selection() override;
  std::optional<std::string> text() override;
  bool select(TextRange range) override;
  std::optional<Rect> bounds(TextRange range) override;

 private:
  struct Loop;
  Apps& apps_;
  std::unique_ptr<Loop> loop_;
};

}  // namespace platform_integration::atspi
