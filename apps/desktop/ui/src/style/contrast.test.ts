import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { contrast, over, parseHex, type Rgb } from "./contrast";

const css = (path: string) => readFileSync(join(__dirname, path), "utf8");
const GREY: Rgb = [128, 128, 128];

describe("contrast", () => {
  it("runs from 1 for equal colours to 21 for black on white, in either order", () => {
    expect(contrast(parseHex("#000"), parseHex("#ffffff"))).toBeCloseTo(21, 5);
    expect(contrast(parseHex("#fff"), parseHex("#000000"))).toBeCloseTo(21, 5);
    expect(contrast(GREY, GREY)).toBe(1);
  });

  it("sees a translucent layer blended with what is behind it", () => {
    expect(over([0, 0, 0], 0.25, [200, 100, 40])).toEqual([150, 75, 30]);
    expect(over([10, 20, 30], 1, GREY)).toEqual([10, 20, 30]);
  });
});

// The glass peek over a mid-grey desktop, from the style sheets' own values.
describe("the glass peek", () => {
  const tokens = css("tokens.css");
  const token = (name: string): [Rgb, Rgb] => {
    const m = new RegExp(`${name}: light-dark\\((#[0-9a-f]+), (#[0-9a-f]+)\\)`).exec(tokens);
    if (!m) throw new Error(`no ${name}`);
    return [parseHex(m[1]), parseHex(m[2])];
  };
  const share =
    Number(/:root\.glass \.panel \{\s*background: color-mix\(in srgb, var\(--bg\) (\d+)%/.exec(css("modes.css"))?.[1]) /
    100;
  const grey =
    /:root\.glass \.peek-copy \{ --muted: var\((--[a-z-]+)\)/.exec(css("../views/peek/peek.css"))?.[1] ?? "--muted";
  const [bgLight, bgDark] = token("--bg");
  const panel = { light: over(bgLight, share, GREY), dark: over(bgDark, share, GREY) };

  it("would show the plain grey at the contrast a user measured", () => {
    const [light, dark] = token("--muted");
    expect(contrast(light, panel.light)).toBeCloseTo(2.35, 2);
    expect(contrast(dark, panel.dark)).toBeCloseTo(2.87, 2);
  });

  it("draws its grey labels and icons at 4.5:1 or more in both themes", () => {
    const [light, dark] = token(grey);
    expect(contrast(light, panel.light)).toBeGreaterThanOrEqual(4.5);
    expect(contrast(dark, panel.dark)).toBeGreaterThanOrEqual(4.5);
  });
});
