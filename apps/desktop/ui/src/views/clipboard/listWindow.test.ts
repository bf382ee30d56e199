import { describe, expect, it } from "vitest";
import { OVERSCAN, ROW_HEIGHT, scrollToShow, visibleSpan } from "./listWindow";

const view = (scrollTop: number, height: number, itemsTop = 0) => ({ scrollTop, height, itemsTop });

describe("visibleSpan", () => {
  it.each([
    // [what, count, viewport, span]
    ["a list not laid out draws every row", 400, view(0, 0), [0, 400]],
    ["the top of a long list", 400, view(0, 10 * ROW_HEIGHT), [0, 10 + OVERSCAN]],
    ["scrolled into the middle", 400, view(100 * ROW_HEIGHT, 10 * ROW_HEIGHT), [100 - OVERSCAN, 110 + OVERSCAN]],
    [
      "a row cut at the top is drawn",
      400,
      view(100 * ROW_HEIGHT + 5, 10 * ROW_HEIGHT),
      [100 - OVERSCAN, 111 + OVERSCAN],
    ],
    ["the end of the list", 400, view(390 * ROW_HEIGHT, 10 * ROW_HEIGHT), [390 - OVERSCAN, 400]],
    ["a short list is drawn whole", 5, view(0, 10 * ROW_HEIGHT), [0, 5]],
    ["an empty list", 0, view(0, 500), [0, 0]],
    // Command and snippet rows above the items: the items begin lower down.
    ["items below other rows, not scrolled", 400, view(0, 460, 200), [0, 6 + OVERSCAN]],
    [
      "items below other rows, scrolled past them",
      400,
      view(200 + 50 * ROW_HEIGHT, 460, 200),
      [50 - OVERSCAN, 60 + OVERSCAN],
    ],
  ])("%s", (_what, count, v, [start, end]) => {
    expect(visibleSpan(count, v)).toEqual({ start, end });
  });

  it("always draws the rows it is asked to scroll to", () => {
    const v = view(0, 10 * ROW_HEIGHT);
    for (const index of [0, 9, 10, 57, 399]) {
      const to = scrollToShow(index, v) ?? v.scrollTop;
      const span = visibleSpan(400, { ...v, scrollTop: to });
      expect(index >= span.start && index < span.end, `row ${index}`).toBe(true);
    }
  });
});

describe("scrollToShow", () => {
  it.each([
    ["a row in view stays", 5, view(0, 460), null],
    ["a row below the view comes up to its bottom edge", 10, view(0, 460), 11 * ROW_HEIGHT - 460],
    ["a row above the view goes to its top edge", 3, view(20 * ROW_HEIGHT, 460), 3 * ROW_HEIGHT],
    [
      "a row cut at the bottom is shown whole",
      9,
      view(0, 9 * ROW_HEIGHT + 10),
      10 * ROW_HEIGHT - (9 * ROW_HEIGHT + 10),
    ],
    ["items below other rows count from their own top", 0, view(0, 460, 200), null],
    ["the first item scrolled away under other rows", 0, view(400, 460, 200), 200],
    ["a list not laid out does not scroll", 50, view(0, 0), null],
  ])("%s", (_what, index, v, to) => {
    expect(scrollToShow(index, v)).toBe(to);
  });

  it("brings the heading above the first row into view with it", () => {
    expect(scrollToShow(0, view(300, 460, 30), true)).toBe(0);
    expect(scrollToShow(0, view(0, 460, 30), true)).toBeNull();
    expect(scrollToShow(1, view(300, 460, 30), true)).toBe(30 + ROW_HEIGHT);
  });
});
