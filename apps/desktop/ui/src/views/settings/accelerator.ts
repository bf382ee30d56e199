// Key combinations as the accelerator texts the native shortcut parser reads, with Linux key
// names: "Ctrl+Shift+V", "Super+Alt+Space".

export interface KeyLike {
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const PUNCTUATION = new Set([
  "Period",
  "Comma",
  "Slash",
  "Semicolon",
  "Quote",
  "BracketLeft",
  "BracketRight",
  "Backquote",
  "Minus",
  "Equal",
]);

/** The key part from the physical key code, or null for keys a shortcut cannot use. */
export function keyName(code: string): string | null {
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1];
  m = /^Digit([0-9])$/.exec(code);
  if (m) return m[1];
  if (/^F([1-9][0-9]?)$/.test(code)) return code;
  if (code === "Space") return "Space";
  return PUNCTUATION.has(code) ? code : null;
}

/** The accelerator for a key press, or null without a usable key or with Shift as the only modifier. */
export function acceleratorFromKey(e: KeyLike): string | null {
  const key = keyName(e.code);
  if (!key) return null;
  const modifiers: string[] = [];
  if (e.ctrlKey) modifiers.push("Ctrl");
  if (e.metaKey) modifiers.push("Super");
  if (e.altKey) modifiers.push("Alt");
  if (e.shiftKey) modifiers.push("Shift");
  if (modifiers.length === 0 || (modifiers.length === 1 && e.shiftKey)) return null;
  return [...modifiers, key].join("+");
}
