// The clipboard view's highlight and multi-selection over the search rows (the transitions are
// the pure functions of ./selection), and the items an action works on. A new query or filter
// highlights the first row again; so does showing the palette again.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { RefObject } from "preact";
import type { Item } from "../../bridge/types";
import {
  EMPTY_LIST_STATE,
  activeIndex,
  moveHighlight,
  pageHighlight,
  pressRow,
  selectAll,
  selectedItems,
  withoutItem,
} from "./selection";
import type { ResultRow } from "./useSearch";

export interface Selection {
  ids: ReadonlySet<number>; // the selected item ids
  active: number; // the highlighted row's index, -1 without rows
  activeRow: ResultRow | undefined;
  current: Item | null; // the highlighted item
  selected: Item[]; // what an action works on: the selected items, else the current one
  listBox: RefObject<HTMLDivElement>; // the list; its highlighted row is kept scrolled into view
  move: (delta: number, extend: boolean) => void;
  page: (delta: number) => void;
  selectAll: () => void;
  press: (index: number, mods: { toggle: boolean; range: boolean }) => void;
  drop: (id: number) => void; // an item was deleted
  clear: () => void; // the selection goes, the highlight stays
  reset: () => void; // the first row highlighted, nothing selected
  highlightOnly: (item: { id: number }) => void; // for a search change made together with it: it stays highlighted
}

export function useSelection(
  rows: ResultRow[],
  items: Item[],
  query: string,
  filter: string | null,
  shown: number,
): Selection {
  const [list, setList] = useState(EMPTY_LIST_STATE);
  const listBox = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    if (shown !== 0) setList(EMPTY_LIST_STATE);
  }, [shown]);

  // Unless the row to highlight was chosen together with the new query or filter.
  const keepHighlight = useRef(false);
  useEffect(() => {
    if (keepHighlight.current) return;
    setList((s) => ({ ...s, activeKey: null, anchor: null }));
  }, [query, filter]);
  useEffect(() => {
    keepHighlight.current = false;
  });

  const listRows = useMemo(
    () => rows.map((r) => ({ key: r.key, itemId: r.type === "item" ? r.item.id : undefined })),
    [rows],
  );
  const active = activeIndex(listRows, list);
  const activeRow = active >= 0 ? rows[active] : undefined;
  const current = activeRow?.type === "item" ? activeRow.item : null;

  useLayoutEffect(() => {
    listBox.current?.querySelector(".is-highlighted")?.scrollIntoView({ block: "nearest" });
  }, [active, rows]);

  // Stable while the rows are, so that what is built on them (the menu's tools) is too.
  const actions = useMemo(
    () => ({
      move: (delta: number, extend: boolean) => setList((s) => moveHighlight(listRows, s, delta, extend)),
      page: (delta: number) => setList((s) => pageHighlight(listRows, s, delta)),
      selectAll: () => setList((s) => selectAll(listRows, s)),
      press: (index: number, mods: { toggle: boolean; range: boolean }) =>
        setList((s) => pressRow(listRows, s, index, mods)),
      drop: (id: number) => setList((s) => withoutItem(s, id)),
      clear: () => setList((s) => ({ ...s, selection: new Set<number>(), anchor: null })),
      reset: () => setList(EMPTY_LIST_STATE),
      highlightOnly: (item: { id: number }) => {
        keepHighlight.current = true;
        setList({ activeKey: `item:${item.id}`, selection: new Set(), anchor: null });
      },
    }),
    [listRows],
  );

  return {
    ids: list.selection,
    active,
    activeRow,
    current,
    selected: selectedItems(items, list.selection, current),
    listBox,
    ...actions,
  };
}
