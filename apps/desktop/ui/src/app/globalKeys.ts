// The main window's own keys, seen after the views' handlers: Ctrl with a view's key opens the
// view; Escape goes back to the clipboard view unless a handler or an open dialog took it.
import { VIEWS, type ViewId } from "./views";

export interface KeyLike {
  key: string;
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  defaultPrevented: boolean;
}

export type KeyAction = { go: ViewId; prevent: boolean } | null;

/** The command key is Control (with the Super key it would be the desktop's own shortcut). */
export function globalKeyAction(e: KeyLike, view: ViewId, dialogOpen: boolean): KeyAction {
  const command = e.ctrlKey && !e.metaKey;
  if (command && !e.altKey && !e.shiftKey) {
    const entry = VIEWS.find((v) => v.key === e.key || (e.code !== undefined && codeKey(e.code) === v.key));
    if (entry) return { go: entry.id, prevent: true };
    return null;
  }
  if (e.key === "Escape" && !e.defaultPrevented && view !== "clipboard" && !dialogOpen && !command) {
    return { go: "clipboard", prevent: false };
  }
  return null;
}

// Keyboard layouts that need Shift for digits (French) still report the digit's code.
function codeKey(code: string): string | null {
  if (/^Digit[1-7]$/.test(code)) return code.slice(5);
  if (code === "Comma") return ",";
  return null;
}
