import { describe, expect, it } from "vitest";
import {
  RENAME_FORM_START,
  RENAME_MODES,
  numberField,
  planSummary,
  ruleFor,
  storedRenameMode,
  type RenameMode,
} from "./renameRule";

describe("ruleFor", () => {
  const form = { ...RENAME_FORM_START, find: "a", with: "b", text: "t", ignoreCase: true };
  it.each<[RenameMode, object]>([
    ["replaceFirst", { kind: "replace", find: "a", with: "b", which: "first", ignoreCase: true }],
    ["replaceLast", { kind: "replace", find: "a", with: "b", which: "last", ignoreCase: true }],
    ["replaceAll", { kind: "replace", find: "a", with: "b", which: "all", ignoreCase: true }],
    ["wildcard", { kind: "wildcard", find: "a", with: "b" }],
    ["append", { kind: "append", text: "t" }],
    ["prepend", { kind: "prepend", text: "t" }],
    ["remove", { kind: "remove", count: 1, offset: 0, from: "end" }],
    ["insert", { kind: "insert", text: "t", offset: 0, from: "end" }],
    ["case", { kind: "case", mode: "lower" }],
    ["sequence", { kind: "sequence", text: "t", start: 1, digits: 3, at: "end", replaceName: false, separator: " " }],
    ["date", { kind: "date", format: "YYYY-MM-DD", source: "today", at: "end", separator: " " }],
    ["regex", { kind: "regex", pattern: "a", with: "b", ignoreCase: true }],
    ["pattern", { kind: "pattern", pattern: "{name}-{n}", start: 1 }],
  ])("%s", (mode, rule) => expect(ruleFor(mode, form)).toEqual(rule));

  it("covers all thirteen modes with eleven rule kinds", () => {
    const kinds = new Set(RENAME_MODES.map(([m]) => ruleFor(m, RENAME_FORM_START).kind));
    expect(kinds.size).toBe(11);
  });

  it("keeps the sequence's name position when switching to Remove characters", () => {
    const form2 = { ...RENAME_FORM_START, from: "start" as const };
    expect(ruleFor("sequence", form2).at).toBe("start");
    expect(ruleFor("remove", form2).from).toBe("start");
  });
});

describe("number fields", () => {
  it.each([
    ["12", 1, 8, 8],
    ["-3", 0, undefined, 0],
    ["", 1, undefined, 1],
    ["4.9", 0, undefined, 4],
    ["abc", 0, undefined, 0],
  ])("%j → %i..%s gives %i", (typed, min, max, want) => expect(numberField(typed, min, max)).toBe(want));
});

describe("stored mode", () => {
  it("restores a known mode and falls back to replaceAll", () => {
    const store = (v: string | null) => ({ getItem: () => v });
    expect(storedRenameMode(store("sequence"))).toBe("sequence");
    expect(storedRenameMode(store("bogus"))).toBe("replaceAll");
    expect(storedRenameMode(null)).toBe("replaceAll");
    expect(
      storedRenameMode({
        getItem: () => {
          throw new Error("denied");
        },
      }),
    ).toBe("replaceAll");
  });
});

describe("planSummary", () => {
  it("allows applying only with changes and without conflicts", () => {
    expect(planSummary([{ from: "/a", to: "/a", problem: null }])).toMatchObject({ changes: 0, canApply: false });
    const conflict = planSummary([
      { from: "/a", to: "/c", problem: null },
      { from: "/b", to: "/c", problem: "two files would get the same name" },
    ]);
    expect(conflict.conflicts).toHaveLength(1);
    expect(conflict.canApply).toBe(false);
    expect(planSummary([{ from: "/a", to: "/b", problem: null }]).canApply).toBe(true);
  });
});
