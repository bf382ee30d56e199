import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import {
  CONTRAST_GOALS,
  THEME_COLOURS,
  contrast,
  meetsGoals,
  opacityFloor,
  over,
  panelOpacity,
  type Rgb,
} from "./panelOpacity";

const hex = (h: string): Rgb => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16)) as unknown as Rgb;

describe("contrast", () => {
  it.each([
    ["#000000", "#ffffff", 21],
    ["#767676", "#ffffff", 4.54],
    ["#0b0e14", "#0b0e14", 1],
  ])("%s against %s is %s:1", (a, b, ratio) => {
    expect(contrast(hex(a), hex(b))).toBeCloseTo(ratio, 2);
    expect(contrast(hex(b), hex(a))).toBeCloseTo(ratio, 2);
  });

  it("blends on the stored values, as compositors do, to whole steps", () => {
    expect(over([200, 100, 0], 0.75, [0, 100, 200])).toEqual([150, 100, 50]);
    expect(over([11, 14, 20], 0.9, [255, 255, 255])).toEqual([35, 38, 43]);
  });
});

describe("the panel's opacity where the desktop is not blurred", () => {
  const floor = opacityFloor();

  it("is the least whole percent at which both themes hide the desktop's text", () => {
    expect(floor).toBe(93);
    for (const colours of THEME_COLOURS) expect(meetsGoals(colours, floor / 100, CONTRAST_GOALS)).toBe(true);
    expect(THEME_COLOURS.every((c) => meetsGoals(c, (floor - 1) / 100, CONTRAST_GOALS))).toBe(false);
  });

  it("counts the page's see-through tints on the panel, which show the desktop more", () => {
    const [dark] = THEME_COLOURS;
    const leak = (tint: number) =>
      contrast(
        over(hex("#ffffff"), tint, over(dark.bg, 0.92, hex("#000000"))),
        over(hex("#ffffff"), tint, over(dark.bg, 0.92, hex("#ffffff"))),
      );
    expect(leak(0)).toBeLessThan(CONTRAST_GOALS.desktop);
    expect(leak(0.12)).toBeGreaterThan(CONTRAST_GOALS.desktop);
    expect(meetsGoals(dark, 0.92, CONTRAST_GOALS)).toBe(false);
  });

  it("keeps the panel's text readable over white and over black at that opacity", () => {
    for (const { bg, text } of THEME_COLOURS) {
      for (const desktop of [hex("#000000"), hex("#ffffff")]) {
        expect(contrast(text, over(bg, floor / 100, desktop))).toBeGreaterThanOrEqual(CONTRAST_GOALS.text);
      }
      expect(contrast(over(bg, floor / 100, hex("#000000")), over(bg, floor / 100, hex("#ffffff")))).toBeLessThan(
        CONTRAST_GOALS.desktop,
      );
    }
  });

  it.each([
    // A mid-grey panel behind mid-grey text can never reach the text goal: opaque it is.
    ["text too close to the panel", [{ bg: hex("#808080"), text: hex("#a0a0a0") }], CONTRAST_GOALS, 100],
    // White on a black panel over white: 15:1 asks for at most 15 % of white (38 of 255) through.
    ["a text goal that binds", [{ bg: hex("#000000"), text: hex("#ffffff") }], { text: 15, desktop: 21 }, 85],
    ["no goal at all", THEME_COLOURS, { text: 1, desktop: 22 }, 0],
  ])("follows the rule for %s", (_, themes, goals, expected) => {
    expect(opacityFloor(themes, goals)).toBe(expected);
  });
});

describe("panelOpacity", () => {
  it.each([
    [60, true, 60],
    [82, true, 82],
    [100, true, 100],
    [60, false, 93],
    [82, false, 93],
    [93, false, 93],
    [96, false, 96],
    [100, false, 100],
  ])("setting %s with blur %s gives %s", (setting, blurred, expected) => {
    expect(panelOpacity(setting, blurred)).toBe(expected);
  });
});

it("knows the themes' panel and text colours as the style sheet has them", () => {
  const tokens = readFileSync(join(__dirname, "tokens.css"), "utf8");
  const pair = (token: string) => tokens.match(new RegExp(`${token}: light-dark\\((#\\w{6}), (#\\w{6})\\);`))!;
  const [, bgLight, bgDark] = pair("--bg");
  const [, textLight, textDark] = pair("--text");
  expect(THEME_COLOURS).toEqual([
    { bg: hex(bgDark), text: hex(textDark) },
    { bg: hex(bgLight), text: hex(textLight) },
  ]);
});
