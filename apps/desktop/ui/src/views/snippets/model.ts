// The pure rules of the snippets view: the new snippet, categories, filtering and the tags field.
import { fuzzyScore } from "../../palette/fuzzy";
import type { Snippet as FillableSnippet } from "../clipboard/SnippetFillDialog";

export interface Snippet extends FillableSnippet {
  createdAt: number;
  updatedAt: number;
}

export const emptySnippet = (): Snippet => ({
  id: 0,
  title: "",
  body: "",
  category: "",
  tags: [],
  favorite: false,
  createdAt: 0,
  updatedAt: 0,
});

/** The distinct non-empty categories, sorted by UTF-16 code units. */
export function categoriesOf(snippets: readonly Snippet[]): string[] {
  const set = new Set(snippets.map((s) => s.category).filter((c) => c !== ""));
  return [...set].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

/** The snippets of the chosen category (null: all) that match the search, in list order. */
export function filterSnippets(snippets: readonly Snippet[], category: string | null, search: string): Snippet[] {
  const q = search.trim().toLowerCase();
  return snippets.filter((s) => {
    if (category !== null && s.category !== category) return false;
    if (q === "") return true;
    const score = fuzzyScore(q, `${s.title} ${s.tags.join(" ")}`.toLowerCase());
    return (score !== null && score.score > 15) || s.body.toLowerCase().includes(q);
  });
}

/** The tags typed into the tags field: the parts between commas, trimmed, empty ones dropped. */
export function parseTags(text: string): string[] {
  return text
    .split(",")
    .map((t) => t.trim())
    .filter((t) => t !== "");
}

/** A body on one line for the list: every run of white space as one space. */
export function oneLine(body: string): string {
  return body.replace(/\s+/g, " ").trim();
}
