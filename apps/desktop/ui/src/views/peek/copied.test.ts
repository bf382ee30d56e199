import { describe, expect, it } from "vitest";
import type { Item } from "../../bridge/types";
import { latestOnly, loadCopied } from "./copied";

const item = (id: number) => ({ id, kind: "text", preview: `item ${id}` }) as unknown as Item;

describe("loadCopied", () => {
  it("asks for the item and the list at once and leaves the item out of the earlier ones", async () => {
    const asked: string[] = [];
    let answerGet: (i: Item) => void = () => {};
    const face = loadCopied(7, {
      get: (id) => {
        asked.push(`get ${id}`);
        return new Promise((r) => (answerGet = r));
      },
      list: (q) => {
        asked.push(`list ${q.limit}`);
        return Promise.resolve([7, 6, 5, 4, 3, 2].map(item));
      },
    });
    // Both requests are out before the first answer comes.
    expect(asked).toEqual(["get 7", "list 6"]);
    answerGet(item(7));
    expect(await face).toEqual({ item: item(7), recent: [6, 5, 4, 3].map(item) });
  });

  it("shows the item without earlier ones when the list fails, and nothing when the item fails", async () => {
    const failing = () => Promise.reject(new Error("gone"));
    await expect(loadCopied(1, { get: () => Promise.resolve(item(1)), list: failing })).resolves.toEqual({
      item: item(1),
      recent: [],
    });
    await expect(loadCopied(1, { get: failing, list: () => Promise.resolve([]) })).rejects.toThrow("gone");
  });
});

describe("latestOnly", () => {
  it("drops an answer that comes after a later request's", async () => {
    const shown: string[] = [];
    const show = latestOnly<string>((v) => shown.push(v));
    let answerFirst: (v: string) => void = () => {};
    show(new Promise((r) => (answerFirst = r)));
    show(Promise.resolve("second"));
    await Promise.resolve();
    answerFirst("first");
    await new Promise((r) => setTimeout(r, 0));
    expect(shown).toEqual(["second"]);
    show(Promise.reject(new Error("no")));
    show(Promise.resolve("third"));
    await new Promise((r) => setTimeout(r, 0));
    expect(shown).toEqual(["second", "third"]);
  });
});
