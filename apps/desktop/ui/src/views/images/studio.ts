// The image studio's choices: its default options, the presets handed over by other views,
// and the output folder kept in local storage.
import type { ImageOptions } from "../clipboard/actionTypes";
import { readInteger } from "../../lib/readInteger";

export const STUDIO_DEFAULTS: ImageOptions = {
  maxWidth: null,
  maxHeight: null,
  format: "keep",
  quality: 82,
  targetKb: null,
  rotate: 0,
};

export interface Preset {
  id: string;
  name: string;
  description: string;
  options: ImageOptions;
}

export const CUSTOM = "custom";
export const OUT_DIR_KEY = "vorlix.imageOutDir";

// What a hand-over (`imagePreset`) does once the presets are known: null means nothing changes.
export function applyHandover(
  handover: string | null,
  presets: readonly Preset[],
  options: ImageOptions,
): { presetId: string; options: ImageOptions } | null {
  const p = handover ?? "web";
  const resize = /^resize:(\d+)$/.exec(p);
  if (resize) {
    const n = Number(resize[1]);
    return { presetId: CUSTOM, options: { ...STUDIO_DEFAULTS, maxWidth: n, maxHeight: n, quality: 85 } };
  }
  const convert = /^convert:(keep|jpeg|webp|png)$/.exec(p);
  if (convert) {
    return {
      presetId: CUSTOM,
      options: { ...STUDIO_DEFAULTS, format: convert[1] as ImageOptions["format"], quality: 85 },
    };
  }
  if (p === "pdf") return { presetId: "web", options };
  const preset = presets.find((x) => x.id === p);
  return preset ? { presetId: preset.id, options: { ...preset.options } } : null;
}

// Adds an item to the picked ids or takes it out; picking keeps the order of picking.
export function togglePicked(picked: readonly number[], id: number): number[] {
  return picked.includes(id) ? picked.filter((x) => x !== id) : [...picked, id];
}

// Imported images go in front of what was picked, without duplicates.
export function pickInFront(picked: readonly number[], ids: readonly number[]): number[] {
  return [...new Set([...ids, ...picked])];
}

// The info notice for dropped files that were not images, or null.
export function notImageText(skipped: readonly string[]): string | null {
  if (skipped.length === 0) return null;
  return skipped.slice(0, 3).join(", ") + (skipped.length > 3 ? " …" : "");
}

export function readOutDir(storage: Pick<Storage, "getItem"> | null): string {
  try {
    return storage?.getItem(OUT_DIR_KEY) ?? "";
  } catch {
    return "";
  }
}

export function writeOutDir(storage: Pick<Storage, "setItem"> | null, dir: string): void {
  try {
    storage?.setItem(OUT_DIR_KEY, dir);
  } catch {
    // a store that cannot be written only loses the remembered folder
  }
}

// The number typed into an optional size field: empty means none; otherwise at least `min`.
export function optionalNumber(typed: string, min: number): number | null {
  return readInteger(typed, min, Number.MAX_SAFE_INTEGER, null);
}
