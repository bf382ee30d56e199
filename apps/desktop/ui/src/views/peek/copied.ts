// What the copy face shows for one copy: the item and the ones before it, fetched together so
// that the page draws the face once per copy rather than once per answer.
import type { Item, ListQuery } from "../../bridge/types";

export interface CopiedFace {
  item: Item;
  /** Up to 4 earlier items, newest first. */
  recent: Item[];
}

export interface CopiedSource {
  get: (id: number) => Promise<Item>;
  list: (query: ListQuery) => Promise<Item[]>;
}

/** The item is required; a failed list only leaves the earlier items out. */
export async function loadCopied(id: number, source: CopiedSource): Promise<CopiedFace> {
  const [item, recent] = await Promise.all([
    source.get(id),
    source.list({ limit: 6 }).then(
      (items) => items.filter((i) => i.id !== id).slice(0, 4),
      () => [],
    ),
  ]);
  return { item, recent };
}

/** Hands on only the latest request's answer: copies in quick succession can be answered out of
 * order, and an older answer must not replace a newer face. */
export function latestOnly<T>(apply: (value: T) => void): (work: Promise<T>) => void {
  let round = 0;
  return (work) => {
    const mine = ++round;
    work.then(
      (value) => {
        if (mine === round) apply(value);
      },
      () => {},
    );
  };
}
