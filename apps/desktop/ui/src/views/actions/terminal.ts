// Saved terminal commands: placeholders, the preview line, the search and the per-command runs.
import { tr } from "../../texts";

export interface TerminalCommand {
  id: string;
  title: string;
  command: string;
  description: string;
  cwd: string;
  tags: string[];
  createdAt: number;
  lastRun: number | null;
}

export interface ShellOutput {
  stdout: string;
  stderr: string;
  code: number | null;
  durationMs: number;
  timedOut: boolean;
}

export interface CommandDraft {
  title: string;
  command: string;
  description: string;
  risky: boolean;
}

const PLACEHOLDER = /\{\{\s*([^{}]{1,40}?)\s*\}\}/g;

export function placeholderNames(line: string): string[] {
  const names: string[] = [];
  for (const match of line.matchAll(PLACEHOLDER)) {
    if (!names.includes(match[1])) names.push(match[1]);
  }
  return names;
}

/** The command line with every placeholder that has a non-blank value filled in. */
export function previewLine(line: string, values: Readonly<Record<string, string>>): string {
  return line.replace(PLACEHOLDER, (whole, name: string) => {
    const value = Object.prototype.hasOwnProperty.call(values, name) ? values[name].trim() : "";
    return value === "" ? whole : value;
  });
}

export function filterCommands(commands: readonly TerminalCommand[], search: string): TerminalCommand[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [...commands];
  return commands.filter((c) => {
    const hay = [
      c.title,
      tr(c.title),
      c.command,
      c.description,
      c.description ? tr(c.description) : "",
      c.tags.join(" "),
    ]
      .join(" ")
      .toLowerCase();
    return hay.includes(needle);
  });
}

/** The command the tab works on: the selected one if shown, else the first shown. */
export function currentCommand(shown: readonly TerminalCommand[], selected: string | null): TerminalCommand | null {
  return shown.find((c) => c.id === selected) ?? shown[0] ?? null;
}

export function newCommand(now: number = Date.now()): TerminalCommand {
  return { id: "", title: "", command: "", description: "", cwd: "", tags: [], createdAt: now, lastRun: null };
}

export function commandFromDraft(draft: CommandDraft, now: number = Date.now()): TerminalCommand {
  return {
    ...newCommand(now),
    title: draft.title,
    command: draft.command,
    description: draft.description,
    tags: ["ai"],
  };
}

export function parseTags(text: string): string[] {
  return text
    .split(",")
    .map((t) => t.trim())
    .filter((t) => t !== "");
}

export function outputStatus(output: ShellOutput): string {
  if (output.timedOut) return tr("Timed out");
  if (output.code === 0) return tr("Finished");
  return tr("Exit code {code}", { code: output.code === null ? "–" : output.code });
}

/** Runs and their answers, kept by command id so a late answer lands under its own command. */
export interface Runs {
  running: string | null;
  outputs: Readonly<Record<string, ShellOutput>>;
}

export const NO_RUNS: Runs = { running: null, outputs: {} };

export function runStarted(runs: Runs, id: string): Runs {
  const outputs = { ...runs.outputs };
  delete outputs[id];
  return { running: id, outputs };
}

export function runEnded(runs: Runs, id: string, output: ShellOutput | null): Runs {
  return {
    running: runs.running === id ? null : runs.running,
    outputs: output ? { ...runs.outputs, [id]: output } : runs.outputs,
  };
}

/** The user left command `left`: its output goes; a run under way keeps its place for the answer. */
export function selectionChanged(runs: Runs, left: string | null): Runs {
  if (left === null || !(left in runs.outputs)) return runs;
  const outputs = { ...runs.outputs };
  delete outputs[left];
  return { running: runs.running, outputs };
}
