import { describe, expect, it } from "vitest";
import {
  codeBlock,
  containsLink,
  csvText,
  hexToRgb,
  hslText,
  isImageFile,
  looksLikeJson,
  markdownTable,
  openableUrl,
  previewRgb,
  urlHost,
} from "./conversions";

describe("colours", () => {
  it.each([
    ["#fc0", [255, 204, 0]],
    ["  #ffcc00aa ", [255, 204, 0]],
    ["336699", [51, 102, 153]],
    ["red", null],
    ["#ggg", null],
    ["#ffcc0", null],
  ])("hexToRgb(%s)", (text, rgb) => expect(hexToRgb(text)).toEqual(rgb));

  it("reads 4- and 8-digit forms in the preview only", () => {
    expect(previewRgb("#f0c8")).toEqual([255, 0, 204]);
    expect(previewRgb("#11223344")).toEqual([17, 34, 51]);
    expect(previewRgb("#12345")).toBeNull();
  });

  it.each([
    [[255, 204, 0], "hsl(48 100% 50%)"],
    [[128, 128, 128], "hsl(0 0% 50%)"],
    [[51, 102, 153], "hsl(210 50% 40%)"],
    [[255, 0, 128], "hsl(330 100% 50%)"],
    [[20, 200, 40], "hsl(127 82% 43%)"],
  ])("hslText(%j)", (rgb, text) => expect(hslText(rgb)).toBe(text));
});

describe("tables", () => {
  it("fills missing Markdown cells and escapes pipes", () => {
    expect(markdownTable("a\tb\n\nc\n")).toBe("| a | b |\n| --- | --- |\n| c |  |");
    expect(markdownTable("x|y")).toBe("| x\\|y |\n| --- |");
    expect(markdownTable("  \n")).toBe("  \n");
  });

  it("quotes CSV cells only where needed", () => {
    expect(csvText('plain\ta,b\tc;d\n"q"\tx')).toBe('plain,"a,b","c;d"\n"""q""",x');
  });
});

describe("text tests", () => {
  it.each([
    ['  {"a": 1}\n', true],
    ["[1, 2]", true],
    ["{ open", false],
    ["text", false],
  ])("looksLikeJson(%j)", (t, v) => expect(looksLikeJson(t)).toBe(v));

  it("finds links only with something after the scheme", () => {
    expect(containsLink("see https://x")).toBe(true);
    expect(containsLink("http:// nothing")).toBe(false);
  });

  it("drops trailing line breaks inside a code block", () => {
    expect(codeBlock("let a;\n\n")).toBe("```\nlet a;\n```");
  });
});

describe("links", () => {
  it.each([
    ["https://example.com/a?b", "https://example.com/a?b", "example.com"],
    ["www.example.org", "https://www.example.org", "www.example.org"],
    ["mailto:ann@example.com", "mailto:ann@example.com", "mailto:ann@example.com"],
    ["file:///etc/passwd", null, "file:///etc/passwd"],
    ["javascript:alert(1)", null, "javascript:alert(1)"],
    ["ssh://host", null, "host"],
    ["not a url", null, "not a url"],
  ])("%s", (text, open, host) => {
    expect(openableUrl(text)).toBe(open);
    expect(urlHost(text)).toBe(host);
  });

  it("knows image files by extension in any case", () => {
    expect(["a.PNG", "b.jpeg", "c.tif", "d.webp"].every(isImageFile)).toBe(true);
    expect(isImageFile("e.svg")).toBe(false);
  });
});
