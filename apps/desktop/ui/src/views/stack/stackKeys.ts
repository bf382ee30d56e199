// The paste stack view's keys as a pure function of the key, the queued ids and the highlight.

export type StackKeyEffect =
  | { type: "highlight"; id: number }
  | { type: "nudge"; id: number; delta: number }
  | { type: "remove"; id: number }
  | { type: "paste-next" };

export function stackKey(
  e: { key: string; altKey: boolean },
  order: readonly number[],
  highlighted: number | null,
): StackKeyEffect | null {
  if (order.length === 0) return null;
  const at = highlighted === null ? -1 : order.indexOf(highlighted);
  switch (e.key) {
    case "ArrowDown":
    case "ArrowUp": {
      const delta = e.key === "ArrowDown" ? 1 : -1;
      if (e.altKey) return at >= 0 ? { type: "nudge", id: order[at], delta } : null;
      const from = at >= 0 ? at : 0;
      const to = at >= 0 ? Math.max(0, Math.min(order.length - 1, from + delta)) : 0;
      return { type: "highlight", id: order[to] };
    }
    case "Backspace":
    case "Delete":
      return at >= 0 ? { type: "remove", id: order[at] } : null;
    case "Enter":
      return { type: "paste-next" };
  }
  return null;
}

// The separators offered for joining, sent with their backslash escapes as typed.
export const JOIN_SEPARATORS: readonly [string, string][] = [
  ["\\n", "New line"],
  ["\\n\\n", "Blank line"],
  [" ", "Space"],
  [", ", "Comma"],
  ["\\t", "Tab"],
];
