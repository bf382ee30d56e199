import { describe, expect, it } from "vitest";
import { itemRunCommand, keyEffect, type KeyPress, type KeySituation } from "./keys";

const base: KeySituation = {
  queryEmpty: true,
  searchFocused: true,
  hasTarget: true,
  hasCurrent: true,
  hasSelection: false,
  hasFilter: false,
};
function press(key: string, mods: Partial<KeyPress> = {}): KeyPress {
  const code = /^[0-9]$/.test(key) ? `Digit${key}` : key.length === 1 ? `Key${key.toUpperCase()}` : key;
  return { key, code, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods };
}

describe("keyEffect", () => {
  const table: [string, KeyPress, Partial<KeySituation>, unknown][] = [
    ["Down", press("ArrowDown"), {}, { type: "move", delta: 1, extend: false }],
    ["Shift-Up", press("ArrowUp", { shiftKey: true }), {}, { type: "move", delta: -1, extend: true }],
    ["Page Down", press("PageDown"), {}, { type: "page", delta: 1 }],
    ["Enter", press("Enter"), {}, { type: "run", mode: "default" }],
    ["Ctrl-Enter", press("Enter", { ctrlKey: true }), {}, { type: "run", mode: "alternative" }],
    ["Shift-Enter", press("Enter", { shiftKey: true }), {}, { type: "run", mode: "plain" }],
    ["Ctrl-K", press("k", { ctrlKey: true }), {}, { type: "menu" }],
    ["Ctrl-K with nothing at hand", press("k", { ctrlKey: true }), { hasTarget: false, hasCurrent: false }, null],
    ["Super-K", press("k", { metaKey: true }), {}, null],
    ["Ctrl-V", press("v", { ctrlKey: true }), {}, { type: "paste-current" }],
    ["Ctrl-V while typing", press("v", { ctrlKey: true }), { queryEmpty: false }, null],
    ["Ctrl-Shift-V", press("V", { ctrlKey: true, shiftKey: true }), {}, null],
    ["Alt-7 by position", { ...press("7", { altKey: true }), key: "{" }, {}, { type: "suggested", index: 6 }],
    ["Ctrl-Alt-1", press("1", { altKey: true, ctrlKey: true }), {}, null],
    ["Right", press("ArrowRight"), {}, { type: "chip", delta: 1 }],
    ["Left while typing", press("ArrowLeft"), { queryEmpty: false }, null],
    ["Shift-Tab", press("Tab", { shiftKey: true }), {}, { type: "chip", delta: -1 }],
    ["Tab while typing", press("Tab"), { queryEmpty: false }, null],
    ["Ctrl-A", press("a", { ctrlKey: true }), {}, { type: "select-all" }],
    ["Ctrl-A while typing", press("a", { ctrlKey: true }), { queryEmpty: false }, null],
    ["Ctrl-S", press("s", { ctrlKey: true }), {}, { type: "menu-action", id: "stack" }],
    ["Ctrl-L", press("l", { ctrlKey: true }), {}, { type: "menu-action", id: "collection" }],
    ["Ctrl-D without target", press("d", { ctrlKey: true }), { hasTarget: false }, null],
    ["Ctrl-Backspace, empty field", press("Backspace", { ctrlKey: true }), {}, { type: "menu-action", id: "delete" }],
    ["Ctrl-Backspace, typing in the field", press("Backspace", { ctrlKey: true }), { queryEmpty: false }, null],
    [
      "Ctrl-Backspace, field not focused",
      press("Backspace", { ctrlKey: true }),
      { queryEmpty: false, searchFocused: false },
      { type: "menu-action", id: "delete" },
    ],
    ["plain Backspace", press("Backspace"), {}, null],
  ];
  it.each(table)("%s", (_name, key, situation, effect) => {
    expect(keyEffect(key, { ...base, ...situation })).toEqual(effect);
  });

  it("Escape clears the selection, then the query, then the filter, then hides", () => {
    const esc = press("Escape");
    expect(keyEffect(esc, { ...base, hasSelection: true, queryEmpty: false, hasFilter: true })).toEqual({
      type: "clear-selection",
    });
    expect(keyEffect(esc, { ...base, queryEmpty: false, hasFilter: true })).toEqual({ type: "clear-query" });
    expect(keyEffect(esc, { ...base, hasFilter: true })).toEqual({ type: "clear-filter" });
    expect(keyEffect(esc, base)).toEqual({ type: "hide" });
  });
});

describe("itemRunCommand", () => {
  it.each([
    ["default", true, { send: "paste", plain: false }],
    ["default", false, { send: "copy", plain: false }],
    ["alternative", false, { send: "paste", plain: false }],
    ["alternative", true, { send: "copy", plain: false }],
    ["plain", false, { send: "paste", plain: true }],
    ["plain", true, { send: "paste", plain: true }],
  ] as const)("%s with pasteOnEnter %s", (mode, setting, want) => expect(itemRunCommand(mode, setting)).toEqual(want));
});
