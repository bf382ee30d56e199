import { describe, expect, it } from "vitest";
import { buildRows, firstItemRow, sectionAt } from "./rows";

// A stand-in for the palette's scorer: a contiguous case-insensitive match scores 30 + length.
function score(query: string, text: string) {
  const i = text.toLowerCase().indexOf(query.trim().toLowerCase());
  if (!query.trim()) return { score: 0, positions: [] };
  return i < 0 ? null : { score: 30 + query.length, positions: [i] };
}
const commands = (q: string) => ["a", "b", "c", "d", "e"].map((id) => ({ command: { id: `x.${id}` }, q }));

const items = [{ id: 7 }, { id: 3 }];
const snippets = [
  { id: 1, title: "Reply", body: "" },
  { id: 2, title: "Other", body: "the RES team" },
  { id: 3, title: "Result", body: "" },
  { id: 4, title: "Resign", body: "" },
  { id: 5, title: "None", body: "" },
];

describe("buildRows", () => {
  it("puts at most four commands and three snippets above the items, with unique keys", () => {
    const rows = buildRows("res", items, snippets, { commands, fuzzyScore: score });
    expect(rows.map((r) => r.key)).toEqual([
      "cmd:x.a",
      "cmd:x.b",
      "cmd:x.c",
      "cmd:x.d",
      "snip:3",
      "snip:4",
      "snip:2",
      "item:7",
      "item:3",
    ]);
    // a snippet and an item with the same id keep apart
    expect(new Set(rows.map((r) => r.key)).size).toBe(rows.length);
  });

  it("shows only items, in answer order, without a query", () => {
    const rows = buildRows("  ", items, snippets, { commands, fuzzyScore: score });
    expect(rows.map((r) => r.key)).toEqual(["item:7", "item:3"]);
    expect(sectionAt(rows, 0, "  ")).toBeNull();
  });

  it("heads each group once, and the items only while a query is typed", () => {
    const rows = buildRows("res", items, snippets, { commands, fuzzyScore: score });
    const heads = rows.map((_, i) => sectionAt(rows, i, "res"));
    expect(heads).toEqual(["Commands", null, null, null, "Snippets", null, null, "Clipboard", null]);
  });

  it("finds where the history rows begin", () => {
    const withQuery = buildRows("res", items, snippets, { commands, fuzzyScore: score });
    expect(firstItemRow(withQuery)).toBe(7);
    expect(firstItemRow(buildRows("", items, snippets, { commands, fuzzyScore: score }))).toBe(0);
    expect(firstItemRow(buildRows("res", [], snippets, { commands, fuzzyScore: score }))).toBe(7);
  });
});
