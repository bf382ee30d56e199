// Highlight and multi-selection of the clipboard view's list, as pure state transitions.
// Rows are identified by key; only item rows can be selected.

export interface ListRow {
  key: string;
  itemId?: number; // set for item rows only
}

export interface ListState {
  activeKey: string | null; // null: the first row is highlighted
  selection: ReadonlySet<number>;
  anchor: number | null; // row index where a Shift selection started
}

export const EMPTY_LIST_STATE: ListState = { activeKey: null, selection: new Set(), anchor: null };

export const PAGE_ROWS = 8;

export function activeIndex(rows: readonly ListRow[], state: ListState): number {
  if (rows.length === 0) return -1;
  if (state.activeKey === null) return 0;
  const i = rows.findIndex((r) => r.key === state.activeKey);
  return i < 0 ? 0 : i;
}

function clamp(i: number, rows: readonly ListRow[]): number {
  return Math.max(0, Math.min(rows.length - 1, i));
}

function itemsBetween(rows: readonly ListRow[], a: number, b: number): Set<number> {
  const ids = new Set<number>();
  for (let i = Math.min(a, b); i <= Math.max(a, b); i++) {
    const id = rows[i]?.itemId;
    if (id !== undefined) ids.add(id);
  }
  return ids;
}

// Down/Up: with `extend` the selection grows from the anchor; without it the selection goes.
export function moveHighlight(rows: readonly ListRow[], state: ListState, delta: number, extend: boolean): ListState {
  if (rows.length === 0) return state;
  const from = activeIndex(rows, state);
  const to = clamp(from + delta, rows);
  if (!extend) return { activeKey: rows[to].key, selection: new Set(), anchor: null };
  const anchor = state.anchor ?? from;
  return { activeKey: rows[to].key, selection: itemsBetween(rows, anchor, to), anchor };
}

// Page Down/Up only move the highlight.
export function pageHighlight(rows: readonly ListRow[], state: ListState, delta: number): ListState {
  if (rows.length === 0) return state;
  const to = clamp(activeIndex(rows, state) + delta * PAGE_ROWS, rows);
  return { ...state, activeKey: rows[to].key };
}

// A pointer press on a row; `toggle` is the command key, `range` is Shift.
export function pressRow(
  rows: readonly ListRow[],
  state: ListState,
  index: number,
  mods: { toggle: boolean; range: boolean },
): ListState {
  const row = rows[index];
  if (!row) return state;
  if (row.itemId === undefined) return { ...state, activeKey: row.key };
  if (mods.toggle) {
    const selection = new Set(state.selection);
    if (selection.size === 0) {
      const current = rows[activeIndex(rows, state)]?.itemId;
      if (current !== undefined) selection.add(current);
    }
    if (selection.has(row.itemId)) selection.delete(row.itemId);
    else selection.add(row.itemId);
    return { activeKey: row.key, selection, anchor: null };
  }
  if (mods.range && rows.length > 0) {
    return { activeKey: row.key, selection: itemsBetween(rows, activeIndex(rows, state), index), anchor: null };
  }
  return { activeKey: row.key, selection: new Set(), anchor: null };
}

export function selectAll(rows: readonly ListRow[], state: ListState): ListState {
  return { ...state, selection: itemsBetween(rows, 0, rows.length - 1) };
}

export function withoutItem(state: ListState, id: number): ListState {
  if (!state.selection.has(id)) return state;
  const selection = new Set(state.selection);
  selection.delete(id);
  return { ...state, selection };
}

// The items an action works on: the selected ones in list order, else the current one.
export function selectedItems<I extends { id: number }>(
  items: readonly I[],
  selection: ReadonlySet<number>,
  current: I | null,
): I[] {
  if (selection.size > 0) return items.filter((it) => selection.has(it.id));
  return current ? [current] : [];
}
