import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { collectionColor, kindColor } from "./colors";

const css = (name: string) => readFileSync(join(__dirname, name), "utf8");

describe("colour names", () => {
  it.each([
    ["amber", "var(--accent)"],
    ["mint", "var(--mint)"],
    ["orange", "var(--orange)"],
    ["nonsense", "var(--accent)"],
  ])("collection %s draws as %s", (name, value) => {
    expect(collectionColor(name)).toBe(value);
  });

  it("kinds use their tokens, unknown kinds muted", () => {
    expect(kindColor("url")).toBe("var(--k-url)");
    expect(kindColor("blob")).toBe("var(--muted)");
  });
});

describe("style sheet", () => {
  const tokens = css("tokens.css");

  it.each([
    ["--bg", "#eef0f4", "#0b0e14"],
    ["--accent", "#f59e0b", "#fbbf24"],
    ["--danger", "#dc2626", "#f87171"],
    ["--overlay", "#e9ecf2b3", "#05070bb3"],
  ])("%s is %s light and %s dark", (token, light, dark) => {
    expect(tokens).toContain(`${token}: light-dark(${light}, ${dark});`);
  });

  it("lets the root's theme pick the set, following the system for 'system'", () => {
    expect(tokens).toMatch(/:root\[data-theme="light"\] \{ color-scheme: light; \}/);
    expect(tokens).toMatch(/:root\[data-theme="system"\] \{ color-scheme: light dark; \}/);
    expect(tokens).toMatch(/:root \{\s*color-scheme: dark;/);
  });

  it("names Linux fonts and mixes the panel with transparency by the opacity setting", () => {
    expect(tokens).toContain('--font: Inter, system-ui, Cantarell, "DejaVu Sans", sans-serif;');
    expect(tokens).toContain('--mono: ui-monospace, "DejaVu Sans Mono", monospace;');
    expect(css("base.css")).toContain("color-mix(in srgb, var(--bg) var(--panel-opacity), transparent)");
    expect(css("base.css")).toMatch(/:root\.opaque \.panel \{ background: var\(--bg\);/);
  });
});
