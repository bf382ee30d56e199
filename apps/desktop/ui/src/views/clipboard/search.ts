// Pure rules of the clipboard view's search: the list request a query and a filter chip make,
// and stepping through the chips with ← →.
import type { ListQuery } from "../../bridge/types";
import { KIND_FILTERS } from "./FilterChips";

export const LIST_LIMIT = 400;
// Typing waits this long before asking; an empty query asks at once.
export const SEARCH_DELAY_MS = 70;

// "favorites" is a chip, not an item kind: it asks for starred items of every kind.
export function listQuery(query: string, filter: string | null): ListQuery {
  return {
    query,
    kind: filter && filter !== "favorites" ? filter : null,
    favoritesOnly: filter === "favorites",
    limit: LIST_LIMIT,
  };
}

// The chip `delta` steps away from `filter`, wrapping around at either end.
export function nextFilter(filter: string | null, delta: number): string | null {
  const i = KIND_FILTERS.findIndex(([value]) => value === filter);
  return KIND_FILTERS[(i + delta + KIND_FILTERS.length) % KIND_FILTERS.length][0];
}
