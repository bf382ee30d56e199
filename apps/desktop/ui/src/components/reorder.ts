// Drag-to-reorder for a list of ids: a press on a row's grip starts the drag, entering another row
// moves the dragged id there, the release commits the new order when it changed.
import { useEffect, useRef, useState } from "preact/hooks";

/** `ids` with `id` moved to index `to`. */
export function moveId<T>(ids: readonly T[], id: T, to: number): T[] {
  const from = ids.indexOf(id);
  if (from < 0 || to < 0 || to >= ids.length || from === to) return [...ids];
  const out = [...ids];
  out.splice(from, 1);
  out.splice(to, 0, id);
  return out;
}

const sameOrder = <T>(a: readonly T[], b: readonly T[]) => a.join(",") === b.join(",");

export interface Reorder<T> {
  order: T[];
  dragging: T | null;
  handle: (id: T) => { onPointerDown: (e: PointerEvent) => void };
  row: (id: T) => { onPointerEnter: () => void; "data-dragging"?: boolean };
  nudge: (id: T, delta: number) => void;
}

export function reorderList<T extends string | number>(ids: readonly T[], commit: (order: T[]) => void): Reorder<T> {
  const [order, setOrder] = useState<T[]>([...ids]);
  const [dragging, setDragging] = useState<T | null>(null);
  const live = useRef({ order, ids, commit });
  live.current = { order, ids, commit };

  const key = ids.join(",");
  useEffect(() => {
    if (dragging === null) setOrder([...ids]);
    // Only a change of the ids themselves resets the order.
  }, [key]);

  useEffect(() => {
    if (dragging === null) return;
    const release = () => {
      setDragging(null);
      const { order: now, ids: given, commit: done } = live.current;
      if (!sameOrder(now, given)) done(now);
    };
    window.addEventListener("pointerup", release);
    return () => window.removeEventListener("pointerup", release);
  }, [dragging]);

  return {
    order,
    dragging,
    handle: (id) => ({
      onPointerDown: (e: PointerEvent) => {
        e.preventDefault();
        setDragging(id);
      },
    }),
    row: (id) => ({
      onPointerEnter: () => {
        if (dragging === null || dragging === id) return;
        setOrder((current) => moveId(current, dragging, current.indexOf(id)));
      },
      ...(dragging === id ? { "data-dragging": true } : {}),
    }),
    nudge: (id, delta) => {
      const current = live.current.order;
      const from = current.indexOf(id);
      const to = from + delta;
      if (from < 0 || to < 0 || to >= current.length || delta === 0) return;
      const next = moveId(current, id, to);
      setOrder(next);
      live.current.commit(next);
    },
  };
}
