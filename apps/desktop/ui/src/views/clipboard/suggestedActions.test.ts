import { describe, expect, it } from "vitest";
import { fakeTools, image, item } from "./actionTestTools";
import { suggestedActions } from "./suggestedActions";

const ids = (list: { id: string }[]) => list.map((a) => a.id);

describe("suggestedActions by kind", () => {
  const { tools } = fakeTools();
  it.each([
    ["image 1280 wide", image(1, 1280), ["paste", "img-jpg", "img-webp", "img-png", "img-studio", "img-workflow"]],
    [
      "image 1281 wide",
      image(1, 1281),
      ["paste", "img-small", "img-jpg", "img-webp", "img-png", "img-studio", "img-workflow"],
    ],
    [
      "web link",
      item({ id: 1, kind: "url", text: "https://example.com/x" }),
      ["paste", "url-md", "url-open", "url-host"],
    ],
    ["file link", item({ id: 1, kind: "url", text: "file:///etc/passwd" }), ["paste", "url-md", "url-host"]],
    ["hex colour", item({ id: 1, kind: "color", text: "#fc0" }), ["paste", "color-rgb", "color-hsl"]],
    ["named colour", item({ id: 1, kind: "color", text: "red" }), ["paste"]],
    ["table", item({ id: 1, kind: "table", text: "a\tb" }), ["paste", "table-md", "table-csv"]],
    [
      "files with an image",
      item({ id: 1, kind: "files", files: ["/a/x.txt", "/a/y.JPG"] }),
      ["paste", "files-path", "files-reveal", "files-workflow", "files-studio", "files-zip"],
    ],
    ["json code", item({ id: 1, kind: "code", text: '{"a":1}' }), ["paste", "code-md", "code-json", "code-clean"]],
    [
      "formatted text",
      item({ id: 1, kind: "rich", hasHtml: true, text: "see https://x.org" }),
      ["paste", "plain", "md", "clean", "urls"],
    ],
    [
      "plain text with mail",
      item({ id: 1, kind: "text", text: "write to ann@example.com or bob@example.com today" }),
      ["paste", "clean", "emails"],
    ],
    ["short text with @", item({ id: 1, kind: "text", preview: "a@b" }), ["paste", "clean"]],
  ])("%s", (_name, it_, expected) => expect(ids(suggestedActions(it_, tools))).toEqual(expected));

  it("leaves out the entries that need go (peek and island)", () => {
    const { go: _go, ...withoutGo } = tools;
    expect(ids(suggestedActions(image(1, 2000), withoutGo))).not.toContain("img-studio");
    expect(ids(suggestedActions(item({ id: 2, kind: "files", files: ["/a.png"] }), withoutGo))).toEqual([
      "paste",
      "files-path",
      "files-reveal",
      "files-zip",
    ]);
  });
});

describe("suggested effects", () => {
  it("pastes a table as Markdown through paste_text and hands on the outcome", async () => {
    const { tools, calls } = fakeTools({ pasteText: { pasted: true } });
    const md = suggestedActions(item({ id: 1, kind: "table", text: "a\tb\nc" }), tools).find(
      (a) => a.id === "table-md",
    )!;
    await md.run();
    expect(calls).toEqual([["pasteText", "| a | b |\n| --- | --- |\n| c |  |"]]);
    expect(tools.handleOutcome).toHaveBeenCalledWith({ pasted: true });
  });

  it("runs a text action and pastes its result", async () => {
    const { tools, calls } = fakeTools({ runText: { text: "clean" } });
    await suggestedActions(item({ id: 4, kind: "code", text: "x" }), tools)
      .find((a) => a.id === "code-clean")!
      .run();
    expect(calls).toEqual([
      ["runText", "text.clean", 4],
      ["pasteText", "clean"],
    ]);
  });

  it("sends the email preset for a JPG file", async () => {
    const { tools, calls } = fakeTools();
    await suggestedActions(image(3, 500), tools)
      .find((a) => a.id === "img-jpg")!
      .run();
    expect(calls[0]).toEqual([
      "imagePaste",
      3,
      { maxWidth: 1600, maxHeight: 1600, format: "jpeg", quality: 82, targetKb: 400, rotate: 0 },
      true,
    ]);
  });

  it("opens www. links with https and names the host in the tooltips", async () => {
    const { tools, calls } = fakeTools();
    const list = suggestedActions(item({ id: 1, kind: "url", text: "www.example.org" }), tools);
    await list.find((a) => a.id === "url-open")!.run();
    expect(calls).toEqual([["openPath", "https://www.example.org"]]);
    expect(list.find((a) => a.id === "url-md")!.tipValues).toEqual({ text: "[www.example.org](…)" });
  });

  it("turns a failure into an error notice", async () => {
    const { tools, notices } = fakeTools({ paste: new Error("This desktop does not let VORLIX press keys") });
    await suggestedActions(item({ id: 1, kind: "text" }), tools)[0].run();
    expect(notices).toEqual([{ text: "This desktop does not let VORLIX press keys", tone: "error" }]);
  });
});
