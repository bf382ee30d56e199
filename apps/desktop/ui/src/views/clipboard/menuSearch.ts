// Filtering the action menu: every entry while the search is empty, else the entries whose
// label and section match, best first.
import type { FuzzyMatch } from "./rows";

export function filterEntries<E extends { label: string; section: string }>(
  entries: readonly E[],
  search: string,
  fuzzyScore: (query: string, text: string) => FuzzyMatch | null,
  sectionName: (section: string) => string = (s) => s,
): E[] {
  if (!search.trim()) return [...entries];
  return entries
    .map((entry, index) => ({
      entry,
      index,
      score: fuzzyScore(search, `${entry.label} ${sectionName(entry.section)}`)?.score ?? 0,
    }))
    .filter((x) => x.score > 0)
    .sort((a, b) => b.score - a.score || a.index - b.index)
    .map((x) => x.entry);
}
