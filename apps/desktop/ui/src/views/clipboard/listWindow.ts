// Which history rows the result list draws. The list holds up to 400 entries, and drawing all of
// them made every showing of the palette and every answer to a typed key cost hundreds of
// milliseconds on a slow machine; only the rows in view, and a margin of rows around them, are
// drawn, with empty space of the same height standing in for the rest. Item rows are all
// ROW_HEIGHT high (items.css), so where each one lies is known without drawing it.

/** The height of an item row in pixels: `.item-row` in items.css. */
export const ROW_HEIGHT = 46;
/** Rows drawn beyond each edge of the view, so that scrolling shows drawn rows at once. */
export const OVERSCAN = 12;

/** The item rows [start, end) to draw. */
export interface Span {
  start: number;
  end: number;
}

/** Where the list is: its scroll position and height, and the offset at which the item rows begin
 *  (below the command and snippet rows), all in pixels of the list's content. */
export interface Viewport {
  scrollTop: number;
  height: number;
  itemsTop: number;
}

/** The item rows to draw out of `count`. A list not laid out yet (height 0) draws them all. */
export function visibleSpan(count: number, v: Viewport, overscan = OVERSCAN): Span {
  if (v.height <= 0) return { start: 0, end: count };
  const first = Math.floor((v.scrollTop - v.itemsTop) / ROW_HEIGHT);
  const last = Math.ceil((v.scrollTop + v.height - v.itemsTop) / ROW_HEIGHT);
  const start = Math.min(count, Math.max(0, first - overscan));
  const end = Math.min(count, Math.max(start, last + overscan));
  return { start, end };
}

/** The scroll position that brings item row `index` wholly into view, moving as little as it
 *  can; null when it is in view already or the list is not laid out. With `headed`, what lies
 *  above the first item row (its heading) comes into view with it. */
export function scrollToShow(index: number, v: Viewport, headed = false): number | null {
  if (v.height <= 0) return null;
  const top = index === 0 && headed ? 0 : v.itemsTop + index * ROW_HEIGHT;
  const bottom = top + ROW_HEIGHT;
  if (top < v.scrollTop) return top;
  if (bottom > v.scrollTop + v.height) return Math.max(0, bottom - v.height);
  return null;
}
