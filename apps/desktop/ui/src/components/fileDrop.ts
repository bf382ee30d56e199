// Files dragged onto the window: which drop zone (the nearest data-drop value) they are over, and
// the drop itself. Only in the desktop shell, which reports drags as "file-drop" events.
import { useEffect, useRef, useState } from "preact/hooks";
import { inDesktopShell, onEvent } from "../bridge";

export interface FileDropEvent {
  type: "enter" | "over" | "drop" | "leave";
  paths: string[];
  x: number;
  y: number;
}

export type DropHandler = (paths: string[], zone: string | null) => void;

/** The data-drop value at a point in logical pixels, or null. */
export function zoneAt(x: number, y: number, doc: Document = document): string | null {
  const el = doc.elementFromPoint(x, y);
  const zone = el?.closest("[data-drop]");
  return zone ? zone.getAttribute("data-drop") : null;
}

/** The zone after one event and whether the handler runs (the pure core of watchFileDrop). */
export function dropStep(
  event: FileDropEvent,
  locate: (x: number, y: number) => string | null,
): { zone: string | null; drop?: { paths: string[]; zone: string | null } } {
  switch (event.type) {
    case "enter":
    case "over":
      return { zone: locate(event.x, event.y) ?? "window" };
    case "drop":
      return { zone: null, drop: { paths: event.paths, zone: locate(event.x, event.y) } };
    default:
      return { zone: null };
  }
}

/** The zone files are being dragged over ("window" outside any zone), or null; calls `handler` on a drop. */
export function watchFileDrop(handler: DropHandler): string | null {
  const [zone, setZone] = useState<string | null>(null);
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    if (!inDesktopShell) return;
    return onEvent("file-drop", (payload) => {
      if (!payload || typeof payload !== "object") return;
      const step = dropStep(payload as FileDropEvent, (x, y) => zoneAt(x, y));
      setZone(step.zone);
      if (step.drop) latest.current(step.drop.paths, step.drop.zone);
    });
  }, []);
  return zone;
}
