// Records of droplet and workflow runs as the native side answers them.
export type OutputTarget = { type: "nextToInput" } | { type: "folder"; path: string };

export interface RunProgress {
  done: number;
  total: number;
  current: string;
}

export interface OutputFile {
  path: string;
  bytes: number;
  source?: string | null;
}

export interface ItemError {
  path: string;
  message: string;
}

export interface RunReport {
  outputDir: string;
  outputs: OutputFile[];
  errors: ItemError[];
  skipped: string[];
  bytesBefore: number;
  bytesAfter: number;
  cancelled: boolean;
}

export interface FlowReport {
  outputDir?: string;
  outputs: OutputFile[];
  errors: ItemError[];
  logs: string[];
  cancelled: boolean;
}

export interface AiStatus {
  configured: boolean;
  model: string;
}

/** The folder an output target names, or null for "next to the files". */
export function targetFolder(output: OutputTarget | undefined): string | null {
  return output && output.type === "folder" ? output.path : null;
}

/** A progress payload as the page keeps it; anything malformed is ignored (null). */
export function readProgress(payload: unknown): RunProgress | null {
  if (!payload || typeof payload !== "object") return null;
  const p = payload as Record<string, unknown>;
  if (typeof p.done !== "number" || typeof p.total !== "number") return null;
  return { done: p.done, total: p.total, current: typeof p.current === "string" ? p.current : "" };
}

/** How many built-ins of one kind are hidden, from `builtins_hidden`'s [droplets, workflows]. */
export function hiddenBuiltins(counts: unknown, kind: "droplets" | "workflows"): number {
  const n = Array.isArray(counts) ? Number(counts[kind === "droplets" ? 0 : 1]) : 0;
  return Number.isFinite(n) ? n : 0;
}

/** The bar's fill, 0..1: done ÷ max(1, total). */
export function progressFraction(progress: RunProgress): number {
  return Math.min(1, Math.max(0, progress.done / Math.max(1, progress.total)));
}
