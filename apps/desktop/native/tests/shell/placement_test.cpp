#include "shell/placement.hpp"

#include <gtest/gtest.h>

namespace vorlix::shell {
namespace {

const Monitor kLaptop{0, 0, 1440, 900, 1.0};

TEST(Placement, IslandSizesAndPosition) {
  EXPECT_EQ(island_app_size(kLaptop), (Size{920, 640}));
  EXPECT_EQ(island_app_size(Monitor{0, 0, 900, 600, 1.0}), (Size{860, 520}));
  EXPECT_EQ(island_app_size(Monitor{0, 0, 1800, 1200, 2.0}), (Size{860, 520}));
  EXPECT_EQ(island_app_size(std::nullopt), (Size{920, 640}));

  // Physical 2560 at scale 2 is 1280 logical: (1280 − 168) / 2.
  EXPECT_EQ(island_position(Monitor{0, 0, 2560, 1600, 2.0}, 168), (Position{556, 0}));
  // A second monitor's offset counts, in logical units.
  EXPECT_EQ(island_position(Monitor{2560, 200, 1920, 1080, 2.0}, 320), (Position{1600, 100}));

  EXPECT_EQ(clamp_island_request(10, 5000), (Size{80, 1000}));
  EXPECT_EQ(clamp_island_request(2000, 10), (Size{1400, 24}));
  EXPECT_EQ(clamp_island_request(400, 300), (Size{400, 300}));
}

TEST(Placement, PointerOverIslandBounds) {
  const Rect frame{100, 0, 168, 32};
  struct Case {
    Point p;
    bool over;
  } cases[] = {
      {{150, 38}, true},                        // 6 below the bottom edge
      {{150, 39}, false},                       // 7 below
      {{99, 10}, false},                        // 1 left of the left edge
      {{268, 10}, true},                        // the right edge itself
      {{269, 10}, false},   {{150, -2}, true},  // 2 above
      {{150, -2.5}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pointer_over_island(c.p, frame), c.over) << c.p.x << "," << c.p.y;
  }
}

TEST(Placement, PeekCornerOnTheMonitorUnderThePointer) {
  const std::vector<Monitor> monitors = {kLaptop, {-1920, 0, 1920, 1080, 1.0}};
  const std::optional<Monitor> m = monitor_at(monitors, Point{-500, 300});
  ASSERT_TRUE(m);
  EXPECT_EQ(peek_corner(*m, 430), (Position{-444, 34}));
  // The right edge belongs to the next monitor; nothing holds a point off every screen.
  EXPECT_EQ(monitor_at(monitors, Point{0, 10}), kLaptop);
  EXPECT_EQ(monitor_at(monitors, Point{1440, 10}), std::nullopt);
  EXPECT_EQ(peek_corner(Monitor{0, 0, 2880, 1800, 2.0}, 560), (Position{866, 34}));
}

TEST(Placement, PasteListBesideTheCaretOrPointer) {
  const std::vector<Monitor> one = {kLaptop};
  EXPECT_EQ(caret_anchor(Caret{500, 300, 0, 18}), (Position{500, 324}));
  EXPECT_EQ(paste_list_position({500, 324}, 300, one), (Position{486, 324}));
  // Kept 8 inside the right edge: 1440 − 308.
  EXPECT_EQ(paste_list_position(caret_anchor({1430, 300, 0, 18}), 300, one), (Position{1132, 324}));
  // 700 + 218 > 892: above the caret, 6 above its top.
  EXPECT_EQ(paste_list_position(caret_anchor({400, 676, 0, 18}), 676, one), (Position{386, 452}));
  // Pointer at (100, 880): anchor (112, 898), kept 8 in from the left, 12 above the pointer.
  const Position anchor = pointer_anchor(Point{100, 880}, 1.0);
  EXPECT_EQ(anchor, (Position{112, 898}));
  EXPECT_EQ(paste_list_position(anchor, std::nullopt, one), (Position{98, 650}));
  EXPECT_EQ(pointer_anchor(Point{200, 400}, 2.0), (Position{112, 218}));
}

TEST(Placement, PasteListMonitorSearch) {
  const std::vector<Monitor> lower = {{0, 100, 1440, 900, 1.0}};
  // Up to 40 above a monitor's top still counts, so the right-edge clamp applies.
  EXPECT_EQ(paste_list_position({1430, 60}, std::nullopt, lower), (Position{1132, 60}));
  EXPECT_EQ(paste_list_position({1430, 59}, std::nullopt, lower), (Position{1416, 59}));
  // No monitors known: the starting point as it is.
  EXPECT_EQ(paste_list_position({1430, 60}, std::nullopt, {}), (Position{1416, 60}));
  // The first monitor holding the anchor is used, scaled to logical units.
  const std::vector<Monitor> hidpi = {{0, 0, 2880, 1800, 2.0}, kLaptop};
  EXPECT_EQ(paste_list_position({1430, 300}, std::nullopt, hidpi), (Position{1132, 300}));
  // Narrower than the list and its margins: the left margin wins.
  EXPECT_EQ(paste_list_position({50, 100}, std::nullopt, {{0, 0, 200, 900, 1.0}}),
            (Position{8, 100}));
}

}  // namespace
}  // namespace vorlix::shell
