// The batch-rename form: its modes, its values and the rule each mode sends.
import { readInteger } from "../../lib/readInteger";

export const RENAME_MODES = [
  ["replaceFirst", "Replace first occurrence"],
  ["replaceLast", "Replace last occurrence"],
  ["replaceAll", "Replace all occurrences"],
  ["wildcard", "Wildcard (*, ?)"],
  ["append", "Append"],
  ["prepend", "Prepend"],
  ["remove", "Remove characters"],
  ["insert", "Insert characters"],
  ["case", "Change case"],
  ["sequence", "Sequence"],
  ["date", "Date"],
  ["regex", "Regular expression"],
  ["pattern", "Pattern with tokens"],
] as const;

export type RenameMode = (typeof RENAME_MODES)[number][0];
export type Anchor = "start" | "end";

export interface RenameForm {
  find: string;
  with: string;
  text: string;
  ignoreCase: boolean;
  count: number;
  offset: number;
  from: Anchor;
  caseMode: "lower" | "upper" | "title" | "sentence";
  start: number;
  digits: number;
  replaceName: boolean;
  separator: string;
  format: string;
  source: "today" | "modified";
  pattern: string;
}

export const RENAME_FORM_START: RenameForm = {
  find: "",
  with: "",
  text: "",
  ignoreCase: false,
  count: 1,
  offset: 0,
  from: "end",
  caseMode: "lower",
  start: 1,
  digits: 3,
  replaceName: false,
  separator: " ",
  format: "YYYY-MM-DD",
  source: "today",
  pattern: "{name}-{n}",
};

export const RENAME_MODE_KEY = "vorlix.renameMode";
export const DEFAULT_RENAME_MODE: RenameMode = "replaceAll";

export function isRenameMode(value: unknown): value is RenameMode {
  return RENAME_MODES.some(([mode]) => mode === value);
}

export function storedRenameMode(storage: Pick<Storage, "getItem"> | null): RenameMode {
  try {
    const value = storage?.getItem(RENAME_MODE_KEY);
    return isRenameMode(value) ? value : DEFAULT_RENAME_MODE;
  } catch {
    return DEFAULT_RENAME_MODE;
  }
}

export type RenameRule = { kind: string } & Record<string, unknown>;

export function ruleFor(mode: RenameMode, f: RenameForm): RenameRule {
  switch (mode) {
    case "replaceFirst":
    case "replaceLast":
    case "replaceAll": {
      const which = mode === "replaceFirst" ? "first" : mode === "replaceLast" ? "last" : "all";
      return { kind: "replace", find: f.find, with: f.with, which, ignoreCase: f.ignoreCase };
    }
    case "wildcard":
      return { kind: "wildcard", find: f.find, with: f.with };
    case "append":
    case "prepend":
      return { kind: mode, text: f.text };
    case "remove":
      return { kind: "remove", count: f.count, offset: f.offset, from: f.from };
    case "insert":
      return { kind: "insert", text: f.text, offset: f.offset, from: f.from };
    case "case":
      return { kind: "case", mode: f.caseMode };
    case "sequence":
      return {
        kind: "sequence",
        text: f.text,
        start: f.start,
        digits: f.digits,
        at: f.from,
        replaceName: f.replaceName,
        separator: f.separator,
      };
    case "date":
      return { kind: "date", format: f.format, source: f.source, at: f.from, separator: f.separator };
    case "regex":
      return { kind: "regex", pattern: f.find, with: f.with, ignoreCase: f.ignoreCase };
    case "pattern":
      return { kind: "pattern", pattern: f.pattern, start: f.start };
  }
}

// What a number field keeps of what was typed: the integer part (0 for anything that is not a
// number), raised to the minimum and capped at the maximum.
export function numberField(typed: string, min: number, max = Number.MAX_SAFE_INTEGER): number {
  return readInteger(typed, min, max, Math.min(max, Math.max(min, 0)));
}

export const NUMBER_FIELDS = {
  count: { min: 1 },
  offset: { min: 0 },
  start: { min: 0 },
  digits: { min: 1, max: 8 },
} as const;

export interface PlanEntry {
  from: string;
  to: string;
  problem: string | null;
}

export function planSummary(plan: readonly PlanEntry[]) {
  const conflicts = plan.filter((e) => e.problem !== null);
  const changes = plan.filter((e) => e.to !== e.from).length;
  return { conflicts, changes, canApply: conflicts.length === 0 && changes > 0 };
}
