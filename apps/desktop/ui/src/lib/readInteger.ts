// What a number field reads from the text typed into it: the one reader behind every NumberField.

/**
 * The integer part of `typed`, raised to `min` and capped at `max`; `notANumber` when the text
 * is not a finite number (blank included).
 */
export function readInteger<T extends number | null>(
  typed: string,
  min: number,
  max: number,
  notANumber: T,
): number | T {
  const n = Math.trunc(Number.parseFloat(typed));
  return Number.isFinite(n) ? Math.min(max, Math.max(min, n)) : notANumber;
}
