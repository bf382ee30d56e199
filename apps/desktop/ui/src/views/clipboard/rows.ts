// The rows of the clipboard view's result list: palette commands and snippets above the
// history items while a query is typed, each row under a key that stays unique across kinds.

export interface FuzzyMatch {
  score: number;
  positions: number[];
}

export interface SnippetLike {
  id: number;
  title: string;
  body: string;
}

export type Row<Hit, Snippet extends SnippetLike, Item extends { id: number }> =
  | { type: "command"; key: string; hit: Hit }
  | { type: "snippet"; key: string; snippet: Snippet; positions: number[] }
  | { type: "item"; key: string; item: Item };

export type Section = "Commands" | "Snippets" | "Clipboard";

export const SNIPPET_ROW_LIMIT = 3;
export const COMMAND_ROW_LIMIT = 4;
// A snippet whose title does not match but whose body contains the query ranks just above
// the cut-off, so title matches come first.
const BODY_MATCH_SCORE = 21;
const SNIPPET_CUTOFF = 20;

export function snippetMatches<S extends SnippetLike>(
  query: string,
  snippets: readonly S[],
  fuzzyScore: (query: string, text: string) => FuzzyMatch | null,
): { snippet: S; positions: number[] }[] {
  const needle = query.trim().toLowerCase();
  const scored: { snippet: S; positions: number[]; score: number; index: number }[] = [];
  snippets.forEach((snippet, index) => {
    const m = fuzzyScore(query, snippet.title);
    let score = m?.score ?? 0;
    let positions = m?.positions ?? [];
    if (!m && needle && snippet.body.toLowerCase().includes(needle)) {
      score = BODY_MATCH_SCORE;
      positions = [];
    }
    if (score > SNIPPET_CUTOFF) scored.push({ snippet, positions, score, index });
  });
  scored.sort((a, b) => b.score - a.score || a.index - b.index);
  return scored.slice(0, SNIPPET_ROW_LIMIT).map(({ snippet, positions }) => ({ snippet, positions }));
}

export function buildRows<Hit extends { command: { id: string } }, S extends SnippetLike, I extends { id: number }>(
  query: string,
  items: readonly I[],
  snippets: readonly S[],
  search: {
    commands: (query: string) => Hit[];
    fuzzyScore: (query: string, text: string) => FuzzyMatch | null;
  },
): Row<Hit, S, I>[] {
  const rows: Row<Hit, S, I>[] = [];
  if (query.trim()) {
    for (const hit of search.commands(query).slice(0, COMMAND_ROW_LIMIT)) {
      rows.push({ type: "command", key: `cmd:${hit.command.id}`, hit });
    }
    for (const { snippet, positions } of snippetMatches(query, snippets, search.fuzzyScore)) {
      rows.push({ type: "snippet", key: `snip:${snippet.id}`, snippet, positions });
    }
  }
  for (const item of items) rows.push({ type: "item", key: `item:${item.id}`, item });
  return rows;
}

/** The index of the first history row (they come after the commands and snippets), or the
 *  number of rows when there is none. */
export function firstItemRow(rows: readonly { type: string }[]): number {
  const i = rows.findIndex((r) => r.type === "item");
  return i < 0 ? rows.length : i;
}

// The heading shown above row `index`, or null. "Clipboard" is only shown while a query is
// typed: without one the list holds nothing but items.
export function sectionAt(rows: readonly { type: string }[], index: number, query: string): Section | null {
  const row = rows[index];
  if (!row) return null;
  if (index > 0 && rows[index - 1].type === row.type) return null;
  if (row.type === "command") return "Commands";
  if (row.type === "snippet") return "Snippets";
  return query.trim() ? "Clipboard" : null;
}
