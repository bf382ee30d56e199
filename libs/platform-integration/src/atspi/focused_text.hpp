// The focused editable text of the application in front, over AT-SPI2. libatspi is not
// thread-safe, so all its calls run on one thread: "atspi", with a GMainContext of its own, or,
// in a process whose toolkit already uses libatspi on its main loop (GTK's accessibility bridge
// does), the process's default main context, which that loop iterates. Each call waits at most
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
  // Where libatspi runs (see above).
  enum class Runs { OwnThread, DefaultMainContext };

  // `apps` tells whose text to look for (its pid); it must outlive this object.
  explicit FocusedText(Apps& apps, Runs runs = Runs::OwnThread);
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
