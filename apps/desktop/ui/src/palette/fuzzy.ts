// Fuzzy matching of a query against a text, over code points. Word starts and runs of adjacent
// letters score high; gaps and long texts cost a little.

export interface FuzzyMatch {
  score: number;
  positions: number[];
}

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

function isLower(ch: string): boolean {
  return ch === ch.toLowerCase() && ch !== ch.toUpperCase();
}

/** Blanks, punctuation and camel-case humps start words. */
export function isWordStart(chars: readonly string[], i: number): boolean {
  if (i === 0) return true;
  const before = chars[i - 1];
  if (!LETTER_OR_DIGIT.test(before)) return true;
  const at = chars[i];
  return isLower(before) && at !== at.toLowerCase();
}

function matchPositions(
  needle: readonly string[],
  chars: readonly string[],
  lower: readonly string[],
  strict: boolean,
): number[] | null {
  const taken: number[] = [];
  let start = 0;
  for (const n of needle) {
    let candidate = -1;
    for (let i = start; i < lower.length; i++) {
      if (lower[i] === n) {
        candidate = i;
        break;
      }
    }
    if (candidate < 0) return null;
    let pick = candidate;
    const previous = taken.length > 0 ? taken[taken.length - 1] : null;
    if (strict && !(previous !== null && candidate === previous + 1)) {
      for (let j = candidate + 1; j < lower.length; j++) {
        if (lower[j] === n && isWordStart(chars, j)) {
          if (j - candidate <= 12) pick = j;
          break;
        }
      }
    }
    taken.push(pick);
    start = pick + 1;
  }
  return taken;
}

export function fuzzyScore(query: string, text: string): FuzzyMatch | null {
  const q = query.trim().toLowerCase();
  const needle = [...q.replace(/\s+/gu, "")];
  if (needle.length === 0) return { score: 0, positions: [] };

  const chars = [...text];
  const lowerText = text.toLowerCase();
  const lower = [...lowerText];
  // Case mapping that changes the length (İ -> i̇) breaks the position mapping: plain substring test.
  if (lower.length !== chars.length) {
    return lowerText.includes(q) ? { score: 10, positions: [] } : null;
  }

  const positions = matchPositions(needle, chars, lower, true) ?? matchPositions(needle, chars, lower, false);
  if (!positions) return null;

  let score = 0;
  positions.forEach((p, k) => {
    score += 4;
    if (isWordStart(chars, p)) score += 14;
    if (k === 0) {
      score -= Math.min(p, 10);
    } else {
      const gap = p - positions[k - 1] - 1;
      score += gap === 0 ? 12 : -Math.min(gap, 8);
    }
  });

  if (lowerText.startsWith(q)) score += 60;
  else if (lowerText.includes(` ${q}`)) score += 40;
  else if (lowerText.includes(q)) score += 10;

  score -= Math.min(Math.floor(chars.length / 16), 10);
  return { score, positions };
}
