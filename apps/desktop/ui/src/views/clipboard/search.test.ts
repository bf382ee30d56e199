import { describe, expect, it } from "vitest";
import { KIND_FILTERS } from "./FilterChips";
import { LIST_LIMIT, listQuery, nextFilter } from "./search";

describe("listQuery", () => {
  it.each([
    [null, null, false],
    ["image", "image", false],
    ["favorites", null, true],
  ])("filter %s asks for kind %s, favorites only %s", (filter, kind, favoritesOnly) => {
    expect(listQuery("abc", filter)).toEqual({ query: "abc", kind, favoritesOnly, limit: LIST_LIMIT });
  });
});

describe("nextFilter", () => {
  const last = KIND_FILTERS[KIND_FILTERS.length - 1][0];
  it.each([
    [null, 1, "text"],
    ["text", -1, null],
    [null, -1, last],
    [last, 1, null],
  ])("from %s by %i goes to %s", (from, delta, to) => {
    expect(nextFilter(from, delta)).toBe(to);
  });
});
