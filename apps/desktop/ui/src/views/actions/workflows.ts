// Workflows: the record, the new-workflow template, the labels of steps and the step-list edits.
import { tr } from "../../texts";
import type { OutputTarget } from "./runTypes";
import { readInteger } from "../../lib/readInteger";

export type FlowSource = "previous" | "input" | "all";

export interface FlowStep {
  type: string;
  source: FlowSource | string;
  [member: string]: unknown;
}

export interface Workflow {
  id: string;
  name: string;
  icon: string;
  description: string;
  steps: FlowStep[];
  output: OutputTarget;
  builtin: boolean;
  prompt: string | null;
}

export function newWorkflowTemplate(): Workflow {
  return {
    id: "",
    name: tr("My workflow"),
    icon: "workflow",
    description: "",
    builtin: false,
    prompt: null,
    output: { type: "nextToInput" },
    steps: [
      {
        type: "image",
        source: "input",
        maxWidth: 1600,
        maxHeight: 1600,
        format: "jpeg",
        quality: 80,
        targetKb: null,
        suffix: "-small",
      },
    ],
  };
}

export interface FlowStepKind {
  type: string;
  label: string; // English; "PDF" and "ZIP" are not translated
  description: string;
  create: () => FlowStep;
}

export const FLOW_STEP_KINDS: readonly FlowStepKind[] = [
  {
    type: "image",
    label: "Image version",
    description: "A new version of every image: size, format, quality",
    create: () => ({
      type: "image",
      source: "previous",
      maxWidth: 1600,
      maxHeight: 1600,
      format: "jpeg",
      quality: 80,
      targetKb: null,
      suffix: tr("-small"),
    }),
  },
  {
    type: "pdf",
    label: "PDF",
    description: "Combine images into one PDF (one per A4 page)",
    create: () => ({ type: "pdf", source: "previous", name: tr("Preview") }),
  },
  {
    type: "zip",
    label: "ZIP",
    description: "Pack files into an archive",
    create: () => ({ type: "zip", source: "previous", name: tr("Archive") }),
  },
  {
    type: "copyTo",
    label: "Copy to folder",
    description: "Copy the files into a target folder",
    create: () => ({ type: "copyTo", source: "all", folder: "" }),
  },
  {
    type: "rename",
    label: "Rename",
    description: "Renamed copies:",
    create: () => ({ type: "rename", source: "previous", pattern: "{date}-{n:3}" }),
  },
  {
    type: "cleanText",
    label: "Clean text",
    description: "Plain text, trimmed lines in .txt/.md/.csv files",
    create: () => ({ type: "cleanText", source: "previous", action: "text.clean" }),
  },
  {
    type: "shell",
    label: "Shell command",
    description: "Run a script or command with the file paths",
    create: () => ({ type: "shell", source: "previous", command: "echo {files}", perFile: false }),
  },
];

export function flowKindLabel(type: string): string {
  const kind = FLOW_STEP_KINDS.find((k) => k.type === type);
  if (!kind) return type;
  return kind.label === "PDF" || kind.label === "ZIP" ? kind.label : tr(kind.label);
}

export function flowKindDescription(kind: FlowStepKind): string {
  return kind.type === "rename" ? `${tr(kind.description)} {name} {n} {n:3} {date} {ext}` : tr(kind.description);
}

const num = (v: unknown) => (typeof v === "number" ? v : 0);
const text = (v: unknown) => (typeof v === "string" ? v : "");

export function formatName(format: string): string {
  return format === "jpeg" ? "JPG" : format.toUpperCase();
}

export function flowStepLabel(step: FlowStep): string {
  switch (step.type) {
    case "image": {
      let label = tr("Image version");
      if (num(step.maxWidth) || num(step.maxHeight)) {
        const side = (v: unknown) => (num(v) ? String(num(v)) : "∞");
        label += ` max ${side(step.maxWidth)}×${side(step.maxHeight)}`;
      }
      const format = text(step.format);
      if (format && format !== "keep") label += ` → ${formatName(format)}`;
      if (typeof step.targetKb === "number") label += ` ≤${step.targetKb} KB`;
      return label;
    }
    case "pdf":
      return tr("PDF “{name}”", { name: text(step.name) });
    case "zip":
      return tr("ZIP “{name}”", { name: text(step.name) });
    case "rename":
      return tr("Rename “{pattern}”", { pattern: text(step.pattern) });
    case "cleanText":
      return tr("Clean text files");
    case "copyTo":
      return tr("Copy to {folder}", { folder: text(step.folder) || "…" });
    case "shell":
      return tr("Run: {command}", { command: text(step.command).split("\n")[0] });
    default:
      return step.type;
  }
}

export function sourceHint(step: FlowStep, index: number): string {
  if (index === 0 && step.source === "previous") return tr("Uses the files you dropped");
  if (step.source === "input") return tr("Uses the original files you dropped");
  if (step.source === "all") return tr("Uses everything the workflow produced so far");
  return tr("Uses the result of the step before");
}

// Step-list edits, each answering a new list.
export function replaceStep<T>(steps: readonly T[], index: number, step: T): T[] {
  return steps.map((s, i) => (i === index ? step : s));
}

export function moveStep<T>(steps: readonly T[], index: number, by: -1 | 1): T[] {
  const to = index + by;
  if (index < 0 || index >= steps.length || to < 0 || to >= steps.length) return [...steps];
  const next = [...steps];
  [next[index], next[to]] = [next[to], next[index]];
  return next;
}

export function removeStep<T>(steps: readonly T[], index: number): T[] {
  return steps.filter((_, i) => i !== index);
}

/** The largest side a step accepts (an unsigned 32-bit number). */
export const MAX_SIDE = 4294967295;

/** A number field's value: not a number -> `fallback`, else its integer part within [min, max]. */
export function clampNumber(raw: string, min: number, max: number, fallback: number): number {
  return readInteger(raw, min, max, fallback);
}

/** A side of an image step: below 0 or not a number is 0 (keep the side). */
export const readSide = (raw: string): number => clampNumber(raw, 0, MAX_SIDE, 0);

/** A quality: 1 to 100, not a number is 1. */
export const readQuality = (raw: string): number => clampNumber(raw, 1, 100, 1);

/** A target size field: empty -> null, else at least 1. */
export function targetKbValue(raw: string): number | null {
  if (raw.trim() === "") return null;
  return clampNumber(raw, 1, Number.MAX_SAFE_INTEGER, 1);
}

export function hasShellStep(steps: readonly FlowStep[]): boolean {
  return steps.some((s) => s.type === "shell");
}

/** A deep copy, so an edit never touches the listed record. */
export function deepCopy<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}

/** The copy "Duplicate" saves: no id, the user's own, named "{name} copy". */
export function duplicateOf<T extends { id: string; name: string; builtin: boolean }>(record: T): T {
  return { ...deepCopy(record), id: "", builtin: false, name: tr("{name} copy", { name: record.name }) };
}

/** The run id the tab keeps: a saved workflow's id, or "draft" for one never saved. */
export function runKey(workflow: Workflow): string {
  return workflow.id === "" ? "draft" : workflow.id;
}

/** The text of the pending-files bar: the first three base names, " …" when there are more. */
export function pendingNames(paths: readonly string[], baseName: (p: string) => string): string {
  const names = paths.slice(0, 3).map(baseName).join(", ");
  return paths.length > 3 ? `${names} …` : names;
}
