/*
 * Computes window sizes and places from monitor, pointer and caret values, with no state kept
 * between calls. Monitor fields are divided by the scale before the logical margins apply, while
 * pointer_over_island and monitor_at compare physical values directly. The result of caret_anchor
 * or pointer_anchor serves as the anchor of paste_list_position.
 */
#include "shell/placement.hpp"

#include <algorithm>

namespace vorlix::shell {

namespace {

// A scale of zero, below zero or NaN counts as 1, so dividing by it stays meaningful.
double scale_of(const Monitor& m) {
  return m.scale > 0 ? m.scale : 1.0;
}

}  // namespace

Size clamp_island_request(double width, double height) {
  return Size{std::clamp(width, 80.0, 1400.0), std::clamp(height, 24.0, 1000.0)};
}

Position island_position(const Monitor& m, double width) {
  const double s = scale_of(m);
  // For width 168 on a 1920 wide monitor at x 0 and scale 1: (1920 - 168) * 0.5 = 876.
  return Position{(m.width / s - width) * 0.5 + m.x / s, m.y / s};
}

Size island_app_size(const std::optional<Monitor>& m) {
  if (!m) return kIslandAppMax;
  const double s = scale_of(*m);
  return Size{std::min(m->width / s - 40, kIslandAppMax.width),
              std::min(m->height / s - 80, kIslandAppMax.height)};
}

bool pointer_over_island(Point p, const Rect& f) {
  return f.x <= p.x && p.x <= f.x + f.width && f.y - 2 <= p.y && p.y <= f.y + f.height + 6;
}

std::optional<Monitor> monitor_at(const std::vector<Monitor>& monitors, Point p) {
  for (const Monitor& m : monitors) {
    // Half-open bounds keep a point on a shared edge from matching both neighbours.
    if (m.x <= p.x && p.x < m.x + m.width && m.y <= p.y && p.y < m.y + m.height) return m;
  }
  return std::nullopt;
}

Position peek_corner(const Monitor& m, double width) {
  const double s = scale_of(m);
  return Position{(m.x + m.width) / s - width - 14, m.y / s + 34};
}

Position caret_anchor(const Caret& c) {
  return Position{c.x + c.width, c.y + c.height + 6};
}

Position pointer_anchor(Point pointer, double scale) {
  const double s = scale > 0 ? scale : 1.0;
  return Position{pointer.x / s + 12, pointer.y / s + 18};
}

Position paste_list_position(Position anchor, std::optional<double> caret_top,
                             const std::vector<Monitor>& monitors) {
  Position at{anchor.x - 14, anchor.y};
  for (const Monitor& m : monitors) {
    const double s = scale_of(m);
    const double left = m.x / s;
    const double top = m.y / s;
    const double right = left + m.width / s;
    const double bottom = top + m.height / s;
    if (!(left <= anchor.x && anchor.x < right && top - 40 <= anchor.y && anchor.y < bottom)) {
      continue;
    }
    // On a monitor narrower than the list and its margins the left margin wins.
    at.x = std::max(left + 8, std::min(right - kPasteList.width - 8, std::max(left + 8, at.x)));
    // With bottom 1080 and anchor y 900, 900 + 218 passes 1072, so without a caret y becomes 900 -
    // 218 - 30 = 652. The list then ends at 870, 12 above the pointer, since pointer_anchor had
    // added 18.
    if (anchor.y + kPasteList.height > bottom - 8) {
      at.y = caret_top ? *caret_top - kPasteList.height - 6 : anchor.y - kPasteList.height - 30;
    }
    break;
  }
  return at;
}

}  // namespace vorlix::shell
