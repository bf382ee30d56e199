import { describe, expect, it } from "vitest";
import { fakeTools, image, item } from "./actionTestTools";
import { itemActions } from "./itemActions";

const catalogue = [
  { id: "text.upper", name: "UPPERCASE", input: "text" },
  { id: "image.x", name: "Image thing", input: "image" },
];
const ids = (items: Parameters<typeof itemActions>[0]) =>
  itemActions(items, catalogue, fakeTools().tools).map((a) => a.id);

describe("itemActions lists", () => {
  it("offers the single-item and text entries for one text item", () => {
    expect(ids([item({ id: 1, kind: "text", hasHtml: true })])).toEqual([
      "paste",
      "copy",
      "paste-plain",
      "stack",
      "collection",
      "fav",
      "pin",
      "title",
      "edit",
      "export",
      "text.upper",
      "delete",
      "unselect",
    ]);
    expect(ids([item({ id: 1, kind: "text" })])).not.toContain("paste-plain");
  });

  it("offers image tools for an image item and group entries for several", () => {
    expect(ids([image(1, 10)])).toEqual([
      "paste",
      "copy",
      "stack",
      "collection",
      "fav",
      "pin",
      "title",
      "export",
      "studio",
      "convert-webp",
      "compress",
      "rotate",
      "pdf",
      "zip-images",
      "save-images",
      "workflow",
      "delete",
      "unselect",
    ]);
    expect(ids([image(1, 10), item({ id: 2, kind: "text" })])).toEqual([
      "stack",
      "collection",
      "export",
      "studio",
      "convert-webp",
      "compress",
      "pdf",
      "zip-images",
      "save-images",
      "workflow",
      "delete",
      "unselect",
    ]);
  });

  it("offers extract and checksum for one ZIP, compare for two files", () => {
    const zip = ids([item({ id: 1, kind: "files", files: ["/t/a.ZIP"] })]);
    expect(zip).toEqual(expect.arrayContaining(["extract", "hash"]));
    expect(zip).not.toContain("compare");
    const two = ids([item({ id: 1, kind: "files", files: ["/t/a"] }), item({ id: 2, kind: "files", files: ["/t/b"] })]);
    expect(two).toEqual(
      expect.arrayContaining(["reveal", "copy-path", "copy-name", "zip", "compare", "rename", "terminal"]),
    );
    expect(two).not.toContain("hash");
    expect(two).not.toContain("extract");
  });

  it("labels group entries with their count", () => {
    const { tools } = fakeTools();
    const labels = itemActions([image(1, 1), image(2, 1), image(3, 1)], [], tools).map((a) => a.label);
    expect(labels).toEqual(expect.arrayContaining(["Add 3 to Paste Stack", "Delete 3 Entries"]));
  });
});

describe("itemActions effects", () => {
  const five = [1, 2, 3, 4, 5].map((id) => item({ id, kind: "text" }));

  it("asks before deleting more than three entries and stops on No", async () => {
    const { tools, calls } = fakeTools();
    tools.confirm.mockResolvedValueOnce(false);
    await itemActions(five, [], tools)
      .find((a) => a.id === "delete")!
      .run();
    expect(tools.confirm).toHaveBeenCalledWith("Delete 5 entries from the history?");
    expect(calls).toEqual([]);

    await itemActions(five, [], tools)
      .find((a) => a.id === "delete")!
      .run();
    expect(calls).toEqual([["remove", [1, 2, 3, 4, 5]]]);
    expect(tools.clearSelection).toHaveBeenCalled();
  });

  it("deletes three entries without asking", async () => {
    const { tools, calls } = fakeTools();
    await itemActions(five.slice(0, 3), [], tools)
      .find((a) => a.id === "delete")!
      .run();
    expect(tools.confirm).not.toHaveBeenCalled();
    expect(calls).toEqual([["remove", [1, 2, 3]]]);
  });

  it("adds to the stack and says when nothing was new", async () => {
    const { tools, notices } = fakeTools({ stackAdd: 0 });
    await itemActions(five, [], tools)
      .find((a) => a.id === "stack")!
      .run();
    expect(notices.map((n) => n.text)).toEqual(["Already in the stack"]);
  });

  it("ends quietly when the save dialog is cancelled", async () => {
    const { tools, calls, notices } = fakeTools();
    tools.pickSavePath.mockResolvedValueOnce(null);
    await itemActions([image(1, 1)], [], tools)
      .find((a) => a.id === "pdf")!
      .run();
    expect(calls).toEqual([]);
    expect(notices).toEqual([]);
  });

  it("shows a compare result as an info dialog with sizes in the labels", async () => {
    const { tools } = fakeTools({
      filesCompare: { identical: false, sizeA: 1, sizeB: 2, sha256A: "aa", sha256B: "bb" },
    });
    const two = [item({ id: 1, kind: "files", files: ["/t/a", "/t/b"] })];
    await itemActions(two, [], tools)
      .find((a) => a.id === "compare")!
      .run();
    expect(tools.openDialog).toHaveBeenCalledWith({
      kind: "info",
      title: "Files differ",
      rows: [
        ["A · 1 B", "aa"],
        ["B · 2 B", "bb"],
      ],
    });
  });

  it("sends the image ids of image items and of items holding image files to the studio", async () => {
    const { tools } = fakeTools();
    const items = [
      image(1, 1),
      item({ id: 2, kind: "files", files: ["/x.txt"] }),
      item({ id: 3, kind: "files", files: ["/y.gif"] }),
    ];
    await itemActions(items, [], tools)
      .find((a) => a.id === "compress")!
      .run();
    expect(tools.go).toHaveBeenCalledWith("images", { images: [1, 3], preset: "email" });
    await itemActions(items, [], tools)
      .find((a) => a.id === "workflow")!
      .run();
    expect(tools.go).toHaveBeenLastCalledWith("actions", { paths: ["/img/1.png", "/x.txt", "/y.gif"] });
  });

  it("reports extraction with the skipped entries and a Show action", async () => {
    const { tools, notices, calls } = fakeTools({ fileExtract: { folder: "/t/a", files: 4, skipped: 2 } });
    await itemActions([item({ id: 1, kind: "files", files: ["/t/a.zip"] })], [], tools)
      .find((a) => a.id === "extract")!
      .run();
    expect(notices[0].text).toBe("Extracted 4 files (2 unsafe entries skipped)");
    notices[0].action!.run();
    expect(calls.at(-1)).toEqual(["reveal", "/t/a"]);
  });
});
