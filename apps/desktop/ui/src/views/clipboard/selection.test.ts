import { describe, expect, it } from "vitest";
import {
  EMPTY_LIST_STATE,
  type ListState,
  activeIndex,
  moveHighlight,
  pageHighlight,
  pressRow,
  selectAll,
  selectedItems,
} from "./selection";

const rows = [
  { key: "cmd:view.stack" },
  { key: "snip:1" },
  ...Array.from({ length: 20 }, (_, i) => ({ key: `item:${i + 1}`, itemId: i + 1 })),
];
const ids = (s: { selection: ReadonlySet<number> }) => [...s.selection].sort((a, b) => a - b);

describe("keyboard selection", () => {
  it("Shift-Down three times from an item selects four; a plain Down clears it", () => {
    let s: ListState = { ...EMPTY_LIST_STATE, activeKey: "item:1" };
    for (let i = 0; i < 3; i++) s = moveHighlight(rows, s, 1, true);
    expect(ids(s)).toEqual([1, 2, 3, 4]);
    s = moveHighlight(rows, s, -1, true); // shrinking back keeps the anchor
    expect(ids(s)).toEqual([1, 2, 3]);
    s = moveHighlight(rows, s, 1, false);
    expect(ids(s)).toEqual([]);
    expect(s.anchor).toBeNull();
    expect(s.activeKey).toBe("item:4");
  });

  it("skips command and snippet rows in a Shift range", () => {
    let s: ListState = EMPTY_LIST_STATE;
    s = moveHighlight(rows, s, 3, true);
    expect(ids(s)).toEqual([1, 2]);
  });

  it("clamps at both ends and pages by eight without touching the selection", () => {
    expect(moveHighlight(rows, EMPTY_LIST_STATE, -1, false).activeKey).toBe("cmd:view.stack");
    const picked = { activeKey: "item:1", selection: new Set([5]), anchor: null };
    const paged = pageHighlight(rows, picked, 1);
    expect(paged.activeKey).toBe("item:9");
    expect(ids(paged)).toEqual([5]);
    expect(pageHighlight(rows, paged, 5).activeKey).toBe("item:20");
  });

  it("falls back to the first row when the highlighted row is gone", () => {
    expect(activeIndex(rows, { ...EMPTY_LIST_STATE, activeKey: "item:99" })).toBe(0);
    expect(activeIndex([], EMPTY_LIST_STATE)).toBe(-1);
  });
});

describe("pointer selection", () => {
  const none = { toggle: false, range: false };
  it("a command-key press adds the current item first, then toggles", () => {
    let s: ListState = { ...EMPTY_LIST_STATE, activeKey: "item:2" };
    s = pressRow(rows, s, 5, { toggle: true, range: false });
    expect(ids(s)).toEqual([2, 4]);
    s = pressRow(rows, s, 5, { toggle: true, range: false });
    expect(ids(s)).toEqual([2]);
  });

  it("a Shift press selects from the highlighted row; a plain press clears", () => {
    let s: ListState = { ...EMPTY_LIST_STATE, activeKey: "item:6" };
    s = pressRow(rows, s, 4, { toggle: false, range: true });
    expect(ids(s)).toEqual([3, 4, 5, 6]);
    expect(s.activeKey).toBe("item:3");
    s = pressRow(rows, s, 10, none);
    expect(ids(s)).toEqual([]);
  });

  it("a press on a command row only highlights it", () => {
    const s = pressRow(rows, { activeKey: "item:1", selection: new Set([1, 2]), anchor: 2 }, 0, none);
    expect(s.activeKey).toBe("cmd:view.stack");
    expect(ids(s)).toEqual([1, 2]);
  });

  it("select all takes every item row; selected items keep list order", () => {
    expect(ids(selectAll(rows, EMPTY_LIST_STATE))).toHaveLength(20);
    const items = [{ id: 3 }, { id: 1 }, { id: 2 }];
    expect(selectedItems(items, new Set([2, 3]), null)).toEqual([{ id: 3 }, { id: 2 }]);
    expect(selectedItems(items, new Set(), items[1])).toEqual([{ id: 1 }]);
    expect(selectedItems(items, new Set(), null)).toEqual([]);
  });
});
