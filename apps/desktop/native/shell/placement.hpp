// Where the floating windows go: pure arithmetic over monitors, pointer and caret, so that it is
// tested without a display. Monitors and the pointer come in physical pixels (shell.hpp); every
// answer is in logical units, the unit of Shell::set_window_position and set_window_size.
#pragma once

#include <optional>
#include <vector>

#include "shell/shell.hpp"

namespace vorlix::shell {

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Position {
  double x = 0;
  double y = 0;
  bool operator==(const Position&) const = default;
};

// The windows' sizes. The palette opens at kPaletteSize and may shrink to kPaletteMinimum. The
// peek is created at the copy notice's "card" size and given the notice's size at each showing
// ("glass" is every other style).
inline constexpr Size kPaletteSize{920, 600};
inline constexpr Size kPaletteMinimum{720, 440};
inline constexpr Size kPeekCard{430, 118};
inline constexpr Size kPeekGlass{560, 420};
// The island's sizes.
inline constexpr Size kIslandCollapsed{168, 32};
inline constexpr Size kIslandAppMax{920, 640};
// What the island page may ask for: 80..1400 wide, 24..1000 high.
Size clamp_island_request(double width, double height);

// Top left of an island `width` wide, centred on the top edge of `m` (over any top panel).
Position island_position(const Monitor& m, double width);
// The island opened into the full interface: min(w − 40, 920) × min(h − 80, 640) of the monitor
// in logical units; 920 × 640 without a monitor.
Size island_app_size(const std::optional<Monitor>& m);
// Whether the pointer (physical) is over the island's frame (physical): 2 pixels above and 6
// below count, the sides do not widen. Every bound is included.
bool pointer_over_island(Point pointer, const Rect& frame);

// The first monitor holding the physical point; right and bottom edges belong to the next one.
std::optional<Monitor> monitor_at(const std::vector<Monitor>& monitors, Point physical);
// Top left of the copy notice `width` wide: 14 from the right edge and 34 below the top of `m`.
Position peek_corner(const Monitor& m, double width);

// The paste list, 300 × 218 beside the text just pasted.
inline constexpr Size kPasteList{300, 218};
// Caret bounds in logical screen coordinates, y downwards.
struct Caret {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
// Where the list hangs from: the end of the caret bounds and 6 below them.
Position caret_anchor(const Caret& caret);
// Without caret bounds: the pointer (physical) on a monitor of scale `scale`, plus (12, 18).
Position pointer_anchor(Point pointer, double scale);
// Top left of the list for `anchor`: 14 left of it and kept 8 inside the first monitor holding
// it (40 units of tolerance above a monitor's top); put above the caret (6 above its top,
// `caret_top`) or above the pointer (the anchor less 248) when it would come closer than 8 to
// the bottom edge. No monitor holding the anchor: (anchor x − 14, anchor y) as it is.
Position paste_list_position(Position anchor, std::optional<double> caret_top,
                             const std::vector<Monitor>& monitors);

}  // namespace vorlix::shell
