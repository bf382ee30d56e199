// The clipboard view's keyboard table as a pure function from a key press and the view's
// situation to what the view should do. Keys that map to null are left to the browser.

export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export interface KeySituation {
  queryEmpty: boolean;
  searchFocused: boolean;
  hasTarget: boolean; // some item selected or current
  hasCurrent: boolean;
  hasSelection: boolean;
  hasFilter: boolean;
}

export type RunMode = "default" | "alternative" | "plain";

export type KeyEffect =
  | { type: "move"; delta: number; extend: boolean }
  | { type: "page"; delta: number }
  | { type: "run"; mode: RunMode }
  | { type: "menu" }
  | { type: "paste-current" }
  | { type: "suggested"; index: number }
  | { type: "chip"; delta: number }
  | { type: "select-all" }
  | { type: "menu-action"; id: string }
  | { type: "clear-selection" }
  | { type: "clear-query" }
  | { type: "clear-filter" }
  | { type: "hide" };

const MENU_KEYS: Record<string, string> = { s: "stack", d: "fav", p: "pin", e: "edit", l: "collection" };

export function keyEffect(e: KeyPress, s: KeySituation): KeyEffect | null {
  // The command key is Control on Linux.
  const mod = e.ctrlKey && !e.metaKey;
  const key = e.key;
  switch (key) {
    case "ArrowDown":
    case "ArrowUp":
      return { type: "move", delta: key === "ArrowDown" ? 1 : -1, extend: e.shiftKey };
    case "PageDown":
    case "PageUp":
      return { type: "page", delta: key === "PageDown" ? 1 : -1 };
    case "Enter":
      return { type: "run", mode: mod ? "alternative" : e.shiftKey ? "plain" : "default" };
    case "ArrowRight":
    case "ArrowLeft":
      return s.queryEmpty && !mod ? { type: "chip", delta: key === "ArrowRight" ? 1 : -1 } : null;
    case "Tab":
      return s.queryEmpty ? { type: "chip", delta: e.shiftKey ? -1 : 1 } : null;
    case "Escape":
      if (s.hasSelection) return { type: "clear-selection" };
      if (!s.queryEmpty) return { type: "clear-query" };
      if (s.hasFilter) return { type: "clear-filter" };
      return { type: "hide" };
  }
  // Option with a digit goes by key position, so layouts that put symbols on Alt+digit work.
  const digit = /^Digit([1-9])$/.exec(e.code);
  if (digit && e.altKey && !mod) return { type: "suggested", index: Number(digit[1]) - 1 };
  if (!mod) return null;
  const letter = key.length === 1 ? key.toLowerCase() : key;
  if (letter === "k") return s.hasTarget ? { type: "menu" } : null;
  if (letter === "v") return s.queryEmpty && s.hasCurrent && !e.shiftKey ? { type: "paste-current" } : null;
  if (letter === "a") return s.queryEmpty ? { type: "select-all" } : null;
  if (letter === "Backspace") {
    // Control+Backspace deletes a word in every Linux text field: it deletes items only when
    // there is no typed text it could be meant for.
    if (s.searchFocused && !s.queryEmpty) return null;
    return s.hasTarget ? { type: "menu-action", id: "delete" } : null;
  }
  const id = MENU_KEYS[letter];
  if (id && s.hasTarget) return { type: "menu-action", id };
  return null;
}

// What running an item row sends: a paste unless Enter copies (the setting, turned around by
// the alternative mode); the plain mode always pastes, without formatting.
export function itemRunCommand(mode: RunMode, pasteOnEnter: boolean): { send: "paste" | "copy"; plain: boolean } {
  const paste = mode === "alternative" ? !pasteOnEnter : pasteOnEnter;
  if (mode === "plain") return { send: "paste", plain: true };
  return { send: paste ? "paste" : "copy", plain: false };
}
