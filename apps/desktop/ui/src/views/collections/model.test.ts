import { describe, expect, it } from "vitest";
import { nextColor, pageKey, thumbLayout } from "./model";

describe("nextColor", () => {
  it("turns through the seven colours", () => {
    expect(nextColor(0)).toBe("amber");
    expect(nextColor(1)).toBe("mint");
    expect(nextColor(7)).toBe("amber");
  });
});

describe("pageKey", () => {
  const order = [10, 20, 30];
  it.each([
    ["ArrowDown", false, null, { kind: "select", id: 10 }],
    ["ArrowDown", false, 20, { kind: "select", id: 30 }],
    ["ArrowDown", false, 30, { kind: "select", id: 30 }],
    ["ArrowUp", false, 10, { kind: "select", id: 10 }],
    ["ArrowDown", true, 30, { kind: "move", delta: 1 }],
    ["ArrowUp", true, 20, { kind: "move", delta: -1 }],
    ["ArrowDown", true, null, { kind: "select", id: 10 }],
    ["Enter", false, 20, { kind: "paste" }],
    ["Enter", false, null, null],
    ["Backspace", false, 20, { kind: "remove" }],
    ["Delete", false, null, null],
    ["Escape", false, null, { kind: "back" }],
    ["a", false, 10, null],
  ] as const)("%s (alt %s) with %s selected", (key, alt, selected, action) => {
    expect(pageKey(key, alt, order, selected)).toEqual(action);
  });
  it("a selected id that is gone counts as nothing selected", () => {
    expect(pageKey("Enter", false, order, 99)).toBeNull();
    expect(pageKey("ArrowDown", false, order, 99)).toEqual({ kind: "select", id: 10 });
  });
});

describe("thumbLayout", () => {
  it("gives the first of three the left half at full height", () => {
    expect(thumbLayout(3)).toEqual([
      [1, 2],
      [1, 1],
      [1, 1],
    ]);
    expect(thumbLayout(6)).toHaveLength(4);
    expect(thumbLayout(0)).toEqual([]);
  });
});
