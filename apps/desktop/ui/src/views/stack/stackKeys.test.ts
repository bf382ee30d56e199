import { describe, expect, it } from "vitest";
import { JOIN_SEPARATORS, stackKey } from "./stackKeys";

const order = [10, 20, 30];
const k = (key: string, altKey = false) => ({ key, altKey });

describe("stackKey", () => {
  it.each([
    ["Down from nothing starts at the first", k("ArrowDown"), null, { type: "highlight", id: 10 }],
    ["Down moves on", k("ArrowDown"), 10, { type: "highlight", id: 20 }],
    ["Down clamps at the end", k("ArrowDown"), 30, { type: "highlight", id: 30 }],
    ["Up clamps at the top", k("ArrowUp"), 10, { type: "highlight", id: 10 }],
    ["Alt-Up moves the item", k("ArrowUp", true), 20, { type: "nudge", id: 20, delta: -1 }],
    ["Alt-Down needs a highlight", k("ArrowDown", true), null, null],
    ["Delete removes the highlighted", k("Delete"), 30, { type: "remove", id: 30 }],
    ["Backspace without highlight", k("Backspace"), null, null],
    ["Enter pastes next", k("Enter"), null, { type: "paste-next" }],
  ])("%s", (_n, key, highlighted, effect) => expect(stackKey(key, order, highlighted)).toEqual(effect));

  it("does nothing on an empty stack", () => {
    expect(stackKey(k("Enter"), [], null)).toBeNull();
  });
});

describe("JOIN_SEPARATORS", () => {
  it("sends Tab as the two characters backslash and t", () => {
    expect(JOIN_SEPARATORS.find(([, label]) => label === "Tab")![0]).toBe("\\t");
  });
});
