// Notices (toasts): at most three at once, each removed after a time that depends on its kind.
import type { ComponentChildren } from "preact";
import { useEffect, useState } from "preact/hooks";

export type Tone = "ok" | "error" | "info";

export interface Notice {
  text: string;
  tone?: Tone | string;
  action?: { label: string; run: () => void };
}

interface Shown extends Notice {
  id: number;
}

/** How long a notice stays: longer when the user may want to act on it or read an error. */
export function noticeDuration(notice: Notice): number {
  if (notice.action) return 7000;
  if (notice.tone === "error") return 6000;
  return 2600;
}

let sink: ((notice: Notice) => void) | null = null;

/** Shows a notice in the mounted NoticeHost (none mounted: dropped). */
export function notify(notice: Notice): void {
  sink?.(notice);
}

let nextId = 1;

export function NoticeHost({ children }: { children?: ComponentChildren }) {
  const [notices, setNotices] = useState<Shown[]>([]);

  useEffect(() => {
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const show = (notice: Notice) => {
      const entry: Shown = { ...notice, id: nextId++ };
      setNotices((list) => [...list.slice(-2), entry]);
      const timer = setTimeout(() => {
        timers.delete(timer);
        setNotices((list) => list.filter((n) => n.id !== entry.id));
      }, noticeDuration(notice));
      timers.add(timer);
    };
    sink = show;
    return () => {
      if (sink === show) sink = null;
      for (const timer of timers) clearTimeout(timer);
    };
  }, []);

  return (
    <>
      {children}
      <div class="notices" role="status" aria-live="polite">
        {notices.map((n) => (
          <div key={n.id} class={`notice anim-pop tone-${n.tone === "ok" || n.tone === "error" ? n.tone : "info"}`}>
            <span class="notice-dot" aria-hidden="true" />
            <span class="notice-text">{n.text}</span>
            {n.action && (
              <button type="button" class="btn btn-primary btn-sm" onClick={() => n.action?.run()}>
                {n.action.label}
              </button>
            )}
          </div>
        ))}
      </div>
    </>
  );
}
