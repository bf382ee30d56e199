// Formatting helpers for shortcuts, sizes, savings, times, kinds and paths.
import { localeTag, tr } from "../texts";

// Key names are Linux's own: the command key is Control, and hints never show Mac symbols.
export const MOD_KEY = "Ctrl";
export const ALT_KEY = "Alt";
export const SHIFT_KEY = "Shift";

/** A count in the digit grouping of the system locale (not the page language). */
export function systemNumber(n: number): string {
  return new Intl.NumberFormat().format(n);
}

/** A key together with the command key, as a hint: "Ctrl+1". */
export function withMod(key: string): string {
  return `${MOD_KEY}+${key}`;
}

/** "CommandOrControl+Shift+V" -> "Ctrl+Shift+V"; "" -> "—". */
export function formatShortcut(accelerator: string): string {
  if (accelerator === "") return "—";
  return accelerator
    .split("+")
    .map((part) => {
      const p = part.toLowerCase();
      if (p === "commandorcontrol" || p === "cmdorctrl" || p === "cmdorcontrol" || p === "control" || p === "ctrl") {
        return MOD_KEY;
      }
      if (p === "command" || p === "cmd" || p === "super" || p === "meta") return "Super";
      if (p === "alt" || p === "option") return ALT_KEY;
      if (p === "shift") return SHIFT_KEY;
      if (p === "space") return "Space";
      return part.replace(/^(Key|Digit)/, "").toUpperCase();
    })
    .join("+");
}

export function formatBytes(n: number): string {
  if (n < 1024) return `${n} B`;
  if (n < 1048576) return `${(n / 1024).toFixed(n < 10240 ? 1 : 0)} KB`;
  if (n < 1024 ** 3) return `${(n / 1048576).toFixed(1)} MB`;
  return `${(n / 1024 ** 3).toFixed(2)} GB`;
}

/** "−75%" when smaller, "+20%" when larger, "" when there was nothing before. */
export function formatSavings(before: number, after: number): string {
  if (before === 0) return "";
  const p = Math.round((1 - after / before) * 100);
  return p >= 0 ? `\u2212${p}%` : `+${-p}%`;
}

export function relativeTime(ms: number, now: number = Date.now()): string {
  const s = Math.max(0, (now - ms) / 1000);
  if (s < 45) return tr("just now");
  if (s < 3600) return tr("{n} min ago", { n: Math.round(s / 60) });
  if (s < 86400) return tr("{n} h ago", { n: Math.round(s / 3600) });
  if (s < 604800) return tr("{n} d ago", { n: Math.round(s / 86400) });
  return new Date(ms).toLocaleDateString(localeTag(), { day: "numeric", month: "short", year: "numeric" });
}

export const KIND_LABELS: Readonly<Record<string, string>> = {
  text: "Text",
  rich: "Formatted text",
  url: "Link",
  code: "Code",
  color: "Color",
  table: "Table",
  image: "Image",
  files: "Files",
};

/** The translated name of an item kind; an unknown kind shows as its raw name. */
export function kindLabel(kind: string): string {
  return Object.prototype.hasOwnProperty.call(KIND_LABELS, kind) ? tr(KIND_LABELS[kind]) : kind;
}

// Characters that change the direction of the text around them: embeddings, overrides, isolates
// and the directional marks.
const BIDI_CONTROLS = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/** The text with each direction control written out ("⟨U+202E⟩"), so that a name cannot pass
 *  for another by turning itself, or what follows it, around. */
export function showBidiControls(text: string): string {
  return text.replace(BIDI_CONTROLS, (c) => `⟨U+${c.charCodeAt(0).toString(16).toUpperCase().padStart(4, "0")}⟩`);
}

export function baseName(path: string): string {
  const i = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return path.slice(i + 1);
}

export function dirName(path: string): string {
  const i = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return i < 0 ? "" : path.slice(0, i);
}

export function extensionOf(path: string): string {
  const base = baseName(path);
  const dot = base.lastIndexOf(".");
  return dot < 0 ? "" : base.slice(dot + 1).toLowerCase();
}

/** The first `limit` UTF-16 units of `text` followed by "…" when it is longer, never cutting a
 * surrogate pair. A preview laid out whole took the web process seconds for a text of megabytes,
 * stalling every window it draws. */
export function excerpt(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const code = text.charCodeAt(limit - 1);
  const end = code >= 0xd800 && code <= 0xdbff ? limit - 1 : limit;
  return text.slice(0, end) + "…";
}
