import { describe, expect, it } from "vitest";
import {
  STUDIO_DEFAULTS,
  applyHandover,
  notImageText,
  optionalNumber,
  pickInFront,
  togglePicked,
  type Preset,
} from "./studio";

const presets: Preset[] = [
  {
    id: "web",
    name: "Website Optimized",
    description: "",
    options: { ...STUDIO_DEFAULTS, maxWidth: 1920, maxHeight: 1920, format: "webp", quality: 80 },
  },
  {
    id: "email",
    name: "Email Optimized",
    description: "",
    options: { ...STUDIO_DEFAULTS, format: "jpeg", targetKb: 400 },
  },
];
const mine = { ...STUDIO_DEFAULTS, quality: 33 };

describe("applyHandover", () => {
  it.each([
    [
      "resize:1920",
      { presetId: "custom", options: { ...STUDIO_DEFAULTS, maxWidth: 1920, maxHeight: 1920, quality: 85 } },
    ],
    ["convert:jpeg", { presetId: "custom", options: { ...STUDIO_DEFAULTS, format: "jpeg", quality: 85 } }],
    ["pdf", { presetId: "web", options: mine }],
    ["email", { presetId: "email", options: presets[1].options }],
    [null, { presetId: "web", options: presets[0].options }],
    ["bogus", null],
    ["convert:gif", null],
  ])("%s", (handover, want) => expect(applyHandover(handover, presets, mine)).toEqual(want));
});

describe("picking", () => {
  it("toggles in picking order and puts imports in front without duplicates", () => {
    expect(togglePicked([3, 1], 2)).toEqual([3, 1, 2]);
    expect(togglePicked([3, 1, 2], 1)).toEqual([3, 2]);
    expect(pickInFront([3, 2], [9, 2])).toEqual([9, 2, 3]);
  });

  it("names at most three skipped files", () => {
    expect(notImageText(["a.txt", "b.txt", "c.txt"])).toBe("a.txt, b.txt, c.txt");
    expect(notImageText(["a", "b", "c", "d"])).toBe("a, b, c …");
    expect(notImageText([])).toBeNull();
  });

  it("reads optional size fields", () => {
    expect(optionalNumber("", 16)).toBeNull();
    expect(optionalNumber("8", 16)).toBe(16);
    expect(optionalNumber("1920.7", 16)).toBe(1920);
  });
});
