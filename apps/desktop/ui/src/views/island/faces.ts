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

/** How long the face glances and blinks after something happened (shown, hovered, a copy, a
 * paste, a change of state); then it rests looking straight ahead, so an idle island costs nothing. */
export const FACE_LIVELY_MS = 15_000;

/** Something the face does now and then: first after `first` ms, then after a random pause in
 * `every`; with `hold`, `undo` follows `act` that much later. */
export interface Beat {
  first: number;
  every: readonly [number, number];
  act: () => void;
  hold?: number;
  undo?: () => void;
}

/**
 * Plays the beats for `lively` ms, then stops every timer, undoes what is held and calls `rest`.
 * Returns a function that stops at once (undoing what is held, without `rest`).
 */
export function playBeats(
  beats: readonly Beat[],
  lively: number,
  rest: () => void,
  random: () => number = Math.random,
): () => void {
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const held = new Set<Beat>();
  const later = (ms: number, run: () => void) => {
    const t = setTimeout(() => {
      timers.delete(t);
      run();
    }, ms);
    timers.add(t);
  };
  const stop = () => {
    timers.forEach(clearTimeout);
    timers.clear();
    held.forEach((b) => b.undo?.());
    held.clear();
  };
  for (const beat of beats) {
    const tick = () => {
      beat.act();
      if (beat.hold !== undefined) {
        held.add(beat);
        later(beat.hold, () => {
          held.delete(beat);
          beat.undo?.();
        });
      }
      later(uniform(beat.every[0], beat.every[1], random), tick);
    };
    later(beat.first, tick);
  }
  later(lively, () => {
    stop();
    rest();
  });
  return stop;
}
