import { onEvent } from "../bridge";

// A hidden window's page would otherwise re-read the history and re-render on every copy; the
// work waits until the page is seen again and then runs once, however many events came.

export const pageHidden = (doc: Document = document) => doc.visibilityState === "hidden";

/** Runs `work` now while the document is visible, else once when it becomes visible. */
export function deferWhileHidden(work: () => void, doc: Document = document): { run: () => void; dispose: () => void } {
  let pending = false;
  const onVisibility = () => {
    if (!pending || pageHidden(doc)) return;
    pending = false;
    work();
  };
  doc.addEventListener("visibilitychange", onVisibility);
  return {
    run: () => {
      if (pageHidden(doc)) pending = true;
      else work();
    },
    dispose: () => {
      pending = false;
      doc.removeEventListener("visibilitychange", onVisibility);
    },
  };
}

/** `onEvent` for events whose only job is to refresh what the page shows. */
export function onEventWhenSeen(name: string, work: () => void): () => void {
  const deferred = deferWhileHidden(work);
  const off = onEvent(name, () => deferred.run());
  return () => {
    off();
    deferred.dispose();
  };
}

/** Runs `start` while the document is visible; the function it returns stops it when the document
 * is hidden or the returned function is called. */
export function whileSeen(start: () => () => void, doc: Document = document): () => void {
  let stop: (() => void) | null = null;
  const update = () => {
    if (pageHidden(doc)) {
      stop?.();
      stop = null;
    } else if (!stop) {
      stop = start();
    }
  };
  update();
  doc.addEventListener("visibilitychange", update);
  return () => {
    doc.removeEventListener("visibilitychange", update);
    stop?.();
    stop = null;
  };
}

// A set of waits, each a function that starts one: `add` registers one and returns what ends it,
// `all` settles once every registered wait has (failures count as done).
function waits() {
  const set = new Set<() => Promise<unknown>>();
  return {
    add: (wait: () => Promise<unknown>) => {
      set.add(wait);
      return () => void set.delete(wait);
    },
    all: (): Promise<void> => Promise.allSettled([...set].map(async (wait) => wait())).then(() => undefined),
  };
}

// Before the desktop shell shows a hidden palette it asks the page to catch up
// (window.__vorlixBeforeShow) and shows the window once the answer comes: the first frame seen is
// then current, not the one left from when it was hidden.
const catchUps = waits();

/** Registers what to bring up to date before the window is shown; the function returned ends it. */
export const onBeforeShow = catchUps.add;

/** Settles once every registered catch-up has. */
export const beforeShow = catchUps.all;

// A palette kept drawn while hidden is shown at once, unless its page is still reading a change:
// the shell then waits for window.__vorlixSettled first.
const settles = waits();

/** Registers what to wait for before a page kept drawn is shown; the function returned ends it. */
export const onSettled = settles.add;

/** Settles once every registered wait has. */
export const settled = settles.all;

if (typeof window !== "undefined") {
  window.__vorlixBeforeShow = beforeShow;
  window.__vorlixSettled = settled;
}
