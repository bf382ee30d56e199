// The island's faces: eye patterns and the random timing of glances and blinks.

export type FaceMood = "calm" | "happy" | "curious";

export const EYE_PATTERNS = {
  open: ["01110", "11111", "11111", "11111", "01110"],
  blink: ["00000", "00000", "11111", "00000", "00000"],
  happy: ["01010", "11111", "11111", "01110", "00100"],
} as const;

export const EYE_X = [9, 25] as const;

/** The 2 × 2 pupil's top-left cell, or null when no pupil shows. */
export function pupilCell(look: number, mood: FaceMood, blinking: boolean): { row: number; col: number } | null {
  if (blinking || mood === "happy") return null;
  if (mood === "curious") return { row: 2, col: 1 };
  return { row: 1, col: Math.min(3, Math.max(0, 1 + look)) };
}

export const LOOKS = [-1, 0, 1, 0] as const;

export const uniform = (min: number, max: number, random: () => number = Math.random) => min + (max - min) * random();
