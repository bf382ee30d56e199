import { cleanup, render } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { filesBadgeText } from "./ItemThumb";
import { KindBadge } from "./KindIcon";
import { rowTitle } from "./ItemRow";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("item components", () => {
  it.each([
    [["/a/b.txt", "/a/c.txt"], "×2"],
    [["/a/archive.tar.gzip"], "GZIP"],
    [["/a/photo.jpeg"], "JPEG"],
    [["/a/Makefile"], "FILE"],
  ])("files badge of %j is %s", (files, text) => expect(filesBadgeText(files)).toBe(text));

  it.each([
    [{ title: "Mine", kind: "files", files: ["/a/x.pdf"], preview: "p" }, "Mine"],
    [{ title: null, kind: "files", files: ["/a/x.pdf"], preview: "p" }, "x.pdf"],
    [{ title: null, kind: "files", files: ["/a/x", "/a/y"], preview: "2 files" }, "2 files"],
    [{ title: null, kind: "text", files: [], preview: "" }, "—"],
  ] as const)("row title %#", (item, title) => expect(rowTitle({ ...item, files: [...item.files] })).toBe(title));

  it("draws a swatch only for a colour the browser accepts, through the style property", () => {
    const swatch = (color: string) => {
      const { container } = render(<KindBadge kind="color" color={color} />);
      const el = container.firstElementChild as HTMLElement;
      const out = el.classList.contains("is-swatch") ? el.style.background : null;
      cleanup();
      return out;
    };
    vi.stubGlobal("CSS", { supports: (_p: string, v: string) => /^#[0-9a-f]{3,8}$|^red$/i.test(v) });
    expect(swatch("#fc0")).not.toBeNull();
    expect(swatch("red; background-image: url(http://x/)")).toBeNull();
    expect(swatch("")).toBeNull();
  });
});
