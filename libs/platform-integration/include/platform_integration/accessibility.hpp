// The focused text element of the application in front, and whether the desktop lets the
// program synthesise keys and watch them (the permission that elsewhere is called Accessibility
// trust).
//
// X11: the focused text element comes from AT-SPI2 (the focused accessible implementing Text);
// offsets are code points. Each call looks the element up afresh, so two calls may see different
// elements when the focus moved in between. All members may be called from any thread; none
// throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform_integration {

// A range of characters (code points) of the focused text; length 0 is the caret.
struct TextRange {
  std::int64_t start = 0;
  std::int64_t length = 0;
  std::int64_t end() const { return start + length; }
  bool operator==(const TextRange&) const = default;
};

// Screen coordinates as the accessibility service reports them.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // The selected range, or the caret with length 0. Nothing when no text element has the focus
  // or the application does not take part in accessibility.
  virtual std::optional<TextRange> selection() = 0;

  // The whole text of the focused text element, UTF-8.
  virtual std::optional<std::string> text() = 0;

  // Asks the focused element to select `range`. True when it accepted the request; elements may
  // still adjust the range, so callers that depend on it read selection() back.
  virtual bool select(TextRange range) = 0;

  // The bounding box of the characters in `range` (of an empty range: the caret's box). Nothing
  // when the element does not report geometry or the range lies outside its text.
  virtual std::optional<Rect> bounds(TextRange range) = 0;
};

class Permission {
 public:
  virtual ~Permission() = default;

  // True when keys can be synthesised and the key tap can run. X11: XTest and XInput2 are
  // present; there is nothing to ask the user for.
  virtual bool trusted() = 0;
};

}  // namespace platform_integration
