import { describe, expect, it } from "vitest";
import { readInteger } from "./readInteger";

describe("readInteger", () => {
  it.each([
    ["42", 42],
    ["4.9", 4],
    ["-4.9", 0],
    ["1e3", 100],
    ["250", 100],
    ["12abc", 12],
    ["", null],
    ["  ", null],
    ["abc", null],
    ["Infinity", null],
  ])("%j within 0..100 reads %j", (typed, want) => expect(readInteger(typed, 0, 100, null)).toBe(want));
});
