import { describe, expect, it } from "vitest";
import { categoriesOf, emptySnippet, filterSnippets, oneLine, parseTags, type Snippet } from "./model";

const s = (id: number, title: string, body: string, category = "", tags: string[] = []): Snippet => ({
  ...emptySnippet(),
  id,
  title,
  body,
  category,
  tags,
});

const list = [
  s(1, "Signature", "Best regards,\nAnna", "mail", ["sign"]),
  s(2, "Address", "Main Street 5", "Work"),
  s(3, "Reply thanks", "Thank you for the invoice", "mail"),
  s(4, "SQL select", "select * from t", ""),
];

describe("snippet filters", () => {
  it("lists categories once, capitals first", () => {
    expect(categoriesOf(list)).toEqual(["Work", "mail"]);
  });
  it("finds a word that only the body holds, and a category narrows further", () => {
    expect(filterSnippets(list, null, "invoice").map((x) => x.id)).toEqual([3]);
    expect(filterSnippets(list, null, "").map((x) => x.id)).toEqual([1, 2, 3, 4]);
    expect(filterSnippets(list, "mail", "").map((x) => x.id)).toEqual([1, 3]);
    expect(filterSnippets(list, "Work", "invoice")).toEqual([]);
  });
  it("matches the title and tags fuzzily", () => {
    expect(filterSnippets(list, null, "signature").map((x) => x.id)).toContain(1);
    expect(filterSnippets(list, null, "sign").map((x) => x.id)).toContain(1);
  });
});

describe("tags and lines", () => {
  it("splits the tags field at commas, trimmed, without empty parts", () => {
    expect(parseTags(" work , mail,, ")).toEqual(["work", "mail"]);
    expect(parseTags("")).toEqual([]);
  });
  it("puts a body on one line", () => {
    expect(oneLine("a\n\n  b\tc ")).toBe("a b c");
  });
});
