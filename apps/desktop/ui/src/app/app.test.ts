import { afterEach, describe, expect, it, vi } from "vitest";
import type { PasteOutcome } from "../bridge/types";
import { setLanguage } from "../texts";
import { globalKeyAction, type KeyLike } from "./globalKeys";
import { handleFocusChange, HIDE_WAIT_MS } from "./hideOnBlur";
import { goRoute, type Route } from "./navigation";
import { outcomeNotice } from "./outcome";

afterEach(() => {
  vi.useRealTimers();
  setLanguage("en");
});

describe("go", () => {
  const start: Route = { view: "clipboard", imageIds: [7], imagePreset: "web", intent: { newSnippet: true } };

  it("keeps the images unless given, replaces preset and intent on every call", () => {
    expect(goRoute(start, "images", { images: [1, 2], preset: "resize:1920" })).toEqual({
      view: "images",
      imageIds: [1, 2],
      imagePreset: "resize:1920",
      intent: {},
    });
    expect(goRoute(start, "actions", { tab: "workflows", newWorkflow: true })).toEqual({
      view: "actions",
      imageIds: [7],
      imagePreset: null,
      intent: { tab: "workflows", newWorkflow: true },
    });
    expect(goRoute(start, "settings")).toEqual({ view: "settings", imageIds: [7], imagePreset: null, intent: {} });
  });
});

describe("global keys", () => {
  const key = (k: Partial<KeyLike>): KeyLike => ({
    key: "",
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    defaultPrevented: false,
    ...k,
  });

  it.each([
    [{ key: "1", ctrlKey: true }, "images", false, { go: "clipboard", prevent: true }],
    [{ key: ",", ctrlKey: true }, "clipboard", false, { go: "settings", prevent: true }],
    [{ key: "7", ctrlKey: true }, "clipboard", false, { go: "actions", prevent: true }],
    [{ key: "!", code: "Digit1", ctrlKey: true, shiftKey: true }, "images", false, null],
    [{ key: "1", ctrlKey: true, altKey: true }, "images", false, null],
    [{ key: "8", ctrlKey: true }, "images", false, null],
    [{ key: "1", metaKey: true }, "images", false, null],
    [{ key: "&", code: "Digit1", ctrlKey: true }, "images", false, { go: "clipboard", prevent: true }],
    [{ key: "Escape" }, "images", false, { go: "clipboard", prevent: false }],
    [{ key: "Escape" }, "clipboard", false, null],
    [{ key: "Escape" }, "images", true, null],
    [{ key: "Escape", defaultPrevented: true }, "images", false, null],
  ] as const)("%o in %s (dialog open: %s)", (k, view, dialog, action) => {
    expect(globalKeyAction(key(k), view, dialog)).toEqual(action);
  });
});

describe("hide on focus loss", () => {
  function deps(state: { dialogs?: number; pinned?: boolean; focus?: boolean } = {}) {
    const s = { dialogs: 0, pinned: false, focus: false, ...state };
    const hide = vi.fn();
    return {
      s,
      hide,
      d: {
        nativeDialogCount: () => s.dialogs,
        islandPinned: () => s.pinned,
        documentHasFocus: () => s.focus,
        hide,
      },
    };
  }

  it("hides 120 ms after losing focus", () => {
    vi.useFakeTimers();
    const { d, hide } = deps();
    handleFocusChange(false, d);
    vi.advanceTimersByTime(HIDE_WAIT_MS - 1);
    expect(hide).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(hide).toHaveBeenCalledOnce();
  });

  it.each([
    ["a native dialog is open", { dialogs: 1 }],
    ["the island is kept open", { pinned: true }],
  ])("never hides while %s", (_why, state) => {
    vi.useFakeTimers();
    const { d, hide } = deps(state);
    handleFocusChange(false, d);
    vi.advanceTimersByTime(1000);
    expect(hide).not.toHaveBeenCalled();
  });

  it("does not hide when, within the wait, a dialog opened or the page got focus back", () => {
    vi.useFakeTimers();
    const a = deps();
    handleFocusChange(false, a.d);
    a.s.dialogs = 1;
    vi.advanceTimersByTime(HIDE_WAIT_MS);
    const b = deps();
    handleFocusChange(false, b.d);
    b.s.focus = true;
    vi.advanceTimersByTime(HIDE_WAIT_MS);
    const c = deps();
    const cancel = handleFocusChange(false, c.d);
    cancel();
    vi.advanceTimersByTime(HIDE_WAIT_MS);
    expect([a.hide, b.hide, c.hide].every((h) => h.mock.calls.length === 0)).toBe(true);
  });
});

describe("paste outcome notices", () => {
  const allow = () => {};
  it.each<[PasteOutcome, { text: string; tone: string } | null]>([
    [{ copied: true, pasted: true, needsPermission: false, message: null }, null],
    [
      { copied: true, pasted: false, needsPermission: false, message: null },
      { text: "Copied", tone: "ok" },
    ],
    [
      { copied: true, pasted: false, needsPermission: false, message: "The paste stack is empty." },
      { text: "The paste stack is empty.", tone: "info" },
    ],
    [
      { copied: false, pasted: false, needsPermission: false, message: "The paste stack is empty." },
      { text: "The paste stack is empty.", tone: "error" },
    ],
    [{ copied: false, pasted: false, needsPermission: false, message: null }, null],
  ])("%o", (outcome, notice) => {
    const n = outcomeNotice(outcome, allow);
    expect(n ? { text: n.text, tone: n.tone } : null).toEqual(notice);
  });

  it("asks for permission with an Allow… action, translating the native message", () => {
    setLanguage("de");
    const allowed = vi.fn();
    const n = outcomeNotice(
      { copied: true, pasted: false, needsPermission: true, message: "The paste stack is empty." },
      allowed,
    );
    expect(n?.text).toBe("Der Einfüge-Stapel ist leer.");
    expect(n?.action?.label).toBe("Erlauben…");
    n?.action?.run();
    expect(allowed).toHaveBeenCalledOnce();
    const plain = outcomeNotice({ copied: true, pasted: false, needsPermission: true }, allowed);
    expect(plain?.text).toBe(
      "Kopiert. Dieser Desktop lässt VORLIX keine Tasten drücken – zum Einfügen Strg+V drücken.",
    );
    expect(plain?.tone).toBe("info");
  });
});

describe("islandPinned", () => {
  it("stores the flag as 1/0, tells subscribers, and survives a storage that cannot be written", async () => {
    const { islandPinned, onIslandPinned, setIslandPinned } = await import("./islandPinned");
    const seen: boolean[] = [];
    const off = onIslandPinned((v) => seen.push(v));
    setIslandPinned(true);
    expect(window.localStorage.getItem("vorlix.islandPinned")).toBe("1");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    setIslandPinned(false);
    off();
    setIslandPinned(true);
    expect(seen).toEqual([true, false]);
    expect(islandPinned()).toBe(true);
  });
});
