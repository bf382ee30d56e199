// Collections as the native side lists them, and the pure rules of the collections view.
import { COLLECTION_COLORS } from "../../style/colors";

export interface Collection {
  id: number;
  name: string;
  icon: string;
  color: string;
  createdAt: number;
  itemCount: number;
  thumbs: string[];
  kinds: string[];
}

/** The colour a collection created from the overview gets: the colours in turn. */
export function nextColor(count: number): string {
  return COLLECTION_COLORS[count % COLLECTION_COLORS.length];
}

export type PageKeyAction =
  | { kind: "move"; delta: number }
  | { kind: "select"; id: number }
  | { kind: "paste" }
  | { kind: "back" }
  | { kind: "remove" }
  | null;

/** What a key does on a collection's page, given the displayed order and the selected id. */
export function pageKey(key: string, alt: boolean, order: readonly number[], selected: number | null): PageKeyAction {
  const at = selected === null ? -1 : order.indexOf(selected);
  switch (key) {
    case "ArrowDown":
    case "ArrowUp": {
      const delta = key === "ArrowDown" ? 1 : -1;
      if (alt && at >= 0) return { kind: "move", delta };
      if (order.length === 0) return null;
      const next = at < 0 ? 0 : Math.min(order.length - 1, Math.max(0, at + delta));
      return { kind: "select", id: order[next] };
    }
    case "Enter":
      return at >= 0 ? { kind: "paste" } : null;
    case "Escape":
      return { kind: "back" };
    case "Backspace":
    case "Delete":
      return at >= 0 ? { kind: "remove" } : null;
    default:
      return null;
  }
}

/** How the picture area lays out n thumbnails: [column, row] spans per picture on a 2 × 2 grid. */
export function thumbLayout(n: number): Array<[number, number]> {
  switch (Math.min(n, 4)) {
    case 1:
      return [[2, 2]];
    case 2:
      return [
        [1, 2],
        [1, 2],
      ];
    case 3:
      return [
        [1, 2],
        [1, 1],
        [1, 1],
      ];
    case 4:
      return [
        [1, 1],
        [1, 1],
        [1, 1],
        [1, 1],
      ];
    default:
      return [];
  }
}
