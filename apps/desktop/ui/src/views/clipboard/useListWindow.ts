// The result list's drawn rows (./listWindow): follows the list's scrolling and size, and scrolls
// the highlighted history row into view even when it is not drawn yet.
import type { RefObject } from "preact";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { scrollToShow, visibleSpan, type Span, type Viewport } from "./listWindow";

export interface ListWindow extends Span {
  /** The element the item rows begin at: the space standing in for the rows above the drawn ones. */
  top: RefObject<HTMLDivElement>;
}

/** `count` item rows in the list `box`; `highlighted` is the item row to keep in view, or -1. It is
 *  brought into view whenever it or `rows` (the list's rows, compared by identity) change; with
 *  `first`, the item rows are all the list holds and the first one comes with the list's top. */
export function useListWindow(
  box: RefObject<HTMLDivElement>,
  count: number,
  highlighted: number,
  rows: unknown,
  first: boolean,
): ListWindow {
  const top = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<Viewport>({ scrollTop: 0, height: 0, itemsTop: 0 });

  const read = useCallback((): Viewport | null => {
    const list = box.current;
    if (!list) return null;
    const start = top.current;
    const itemsTop = start ? start.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop : 0;
    return { scrollTop: list.scrollTop, height: list.clientHeight, itemsTop };
  }, [box]);
  const measure = useCallback(() => {
    const next = read();
    if (!next) return;
    setView((v) =>
      v.scrollTop === next.scrollTop && v.height === next.height && v.itemsTop === next.itemsTop ? v : next,
    );
  }, [read]);

  useEffect(() => {
    const list = box.current;
    if (!list) return;
    list.addEventListener("scroll", measure, { passive: true });
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    resized?.observe(list);
    return () => {
      list.removeEventListener("scroll", measure);
      resized?.disconnect();
    };
  }, [box, measure]);

  // New rows may move where the items begin (commands, snippets, a heading above them) and bring
  // a new highlighted row; measured once per change of them, not on every render.
  useLayoutEffect(() => {
    const list = box.current;
    const now = read();
    if (!list || !now) return;
    const to = highlighted >= 0 && highlighted < count ? scrollToShow(highlighted, now, first) : null;
    if (to !== null) list.scrollTop = to;
    measure();
  }, [highlighted, count, rows, first, read, measure]);

  return { ...visibleSpan(count, view), top };
}
