import { describe, expect, it } from "vitest";
import { pupilCell } from "./faces";

describe("pupilCell", () => {
  it.each([
    [0, "calm", false, { row: 1, col: 1 }],
    [-1, "calm", false, { row: 1, col: 0 }],
    [1, "calm", false, { row: 1, col: 2 }],
    [5, "calm", false, { row: 1, col: 3 }],
    [1, "curious", false, { row: 2, col: 1 }],
    [0, "happy", false, null],
    [0, "calm", true, null],
  ] as const)("look %i, %s, blinking %s", (look, mood, blink, cell) => {
    expect(pupilCell(look, mood, blink)).toEqual(cell);
  });
});
