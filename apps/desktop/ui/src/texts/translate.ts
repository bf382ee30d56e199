// Translation by exact lookup: the code holds the English text; a German page looks it up in
// GERMAN. Native messages with variable parts go through GERMAN_PATTERNS.
import { GERMAN } from "./de";
import { getLanguage } from "./language";
import { GERMAN_PATTERNS } from "./patterns";

export type Values = Record<string, string | number>;

/** Replaces each {name} that `values` has; unknown names stay as written. */
export function fillPlaceholders(text: string, values?: Values): string {
  if (!values) return text;
  return text.replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}

function lookup(text: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(GERMAN, text) ? GERMAN[text] : undefined;
}

export function tr(text: string, values?: Values): string {
  const german = getLanguage() === "de" ? lookup(text) : undefined;
  return fillPlaceholders(german ?? text, values);
}

/** The singular text for exactly one, else the plural; `n` is the count unless `values` gives it
 *  in a display form (digit grouping). */
export function trPlural(count: number, singular: string, plural: string, values?: Values): string {
  return tr(count === 1 ? singular : plural, { n: count, ...values });
}

/** For texts from the native side: the dictionary, then the first whole-message pattern. */
export function trMessage(message: string): string {
  if (getLanguage() !== "de") return message;
  const german = lookup(message);
  if (german !== undefined) return german;
  for (const [pattern, replacement] of GERMAN_PATTERNS) {
    if (pattern.test(message)) return message.replace(pattern, replacement);
  }
  return message;
}
