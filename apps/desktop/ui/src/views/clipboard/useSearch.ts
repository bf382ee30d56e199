// The clipboard view's search: the query and filter chip, the history list they ask for
// (debounced while typing; only the newest answer counts), the snippets, and the rows all three
// make. Starts over each time the palette is shown again.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { RefObject } from "preact";
import { errorText, onEvent } from "../../bridge";
import { onBeforeShow, onSettled, pageHidden } from "../../lib/seen";
import { api } from "../../bridge/api";
import type { Item } from "../../bridge/types";
import { notify } from "../../components/notices";
import { LatestRequest } from "../../lib/latest";
import { fuzzyScore, searchCommands } from "../../palette";
import { getLanguage } from "../../texts";
import { buildRows, type Row } from "./rows";
import { SEARCH_DELAY_MS, listQuery } from "./search";
import type { Snippet } from "./SnippetFillDialog";

// A mark for the page benchmark; each replaces the one of its name, so none pile up.
function mark(name: string): void {
  performance.clearMarks(name);
  performance.mark(name);
}

type Hit = ReturnType<typeof searchCommands>[number];
export type ResultRow = Row<Hit, Snippet, Item>;

export interface Search {
  query: string;
  setQuery: (query: string) => void;
  filter: string | null;
  setFilter: (filter: string | null) => void;
  items: Item[];
  loaded: boolean; // the first answer has come
  pending: boolean; // the list shown does not yet answer the query, filter or reload asked for
  rows: ResultRow[];
  reload: () => void; // asks for the list again
  input: RefObject<HTMLInputElement>;
  focus: () => void; // focuses the search field on the next frame, unless a dialog is open
}

// `shown` counts the palette's showings (the app context's `shown`).
export function useSearch(shown: number): Search {
  const [query, setQuery] = useState("");
  const [filter, setFilter] = useState<string | null>(null);
  const [items, setItems] = useState<Item[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [snippets, setSnippets] = useState<Snippet[]>([]);
  const [refresh, setRefresh] = useState(0);
  // Which request the list shown answers, compared in the same render as the request's inputs.
  const asked = JSON.stringify([listQuery(query, filter), refresh]);
  const [answered, setAnswered] = useState<string | null>(null);
  const input = useRef<HTMLInputElement>(null);
  const latest = useRef(new LatestRequest<Item[]>());

  const reload = useCallback(() => setRefresh((n) => n + 1), []);
  // Unless a dialog is open (the welcome, or one an action run from the menu opened).
  const focusNow = useCallback(() => {
    if (!document.querySelector('[role="dialog"]')) input.current?.focus();
  }, []);
  // The same on the next frame.
  const focus = useCallback(() => requestAnimationFrame(focusNow), [focusNow]);
  const loadSnippets = useCallback(() => {
    api.snippets().then(
      (s) => setSnippets(s as unknown as Snippet[]),
      () => {},
    );
  }, []);

  useEffect(() => {
    loadSnippets();
    // A hidden palette lists nothing: showing it starts over with a fresh list.
    const offs = [
      onEvent("history-changed", () => {
        if (!pageHidden()) reload();
      }),
      onEvent("collections-changed", loadSnippets),
    ];
    const pending = latest.current;
    // Focused here rather than by the field's autofocus, which the engine applies on a later
    // frame and which would take the focus from a dialog opened meanwhile (the welcome).
    focusNow();
    focus();
    return () => {
      offs.forEach((off) => off());
      pending.cancel();
    };
  }, [reload, loadSnippets, focusNow, focus]);

  const startOver = useCallback(() => {
    setQuery("");
    setFilter(null);
    loadSnippets();
    reload();
  }, [reload, loadSnippets]);

  // Each showing starts over before the keys typed into the new palette are handled (a later
  // effect would undo them), with the search focused at once (a window that has not drawn its
  // first frame yet runs no animation-frame callback) and again on the first frame (the window's
  // activation may take the focus away meanwhile).
  // A showing that a catch-up (below) has already started over is not started over again: that
  // would ask for the same list twice and hold the catch-up until the second answer. The showing
  // is told before the first answer comes, so the catch-up's mark ends with its answer.
  const caughtUpShowing = useRef(false);
  useLayoutEffect(() => {
    if (shown === 0) return;
    if (!caughtUpShowing.current) startOver();
    caughtUpShowing.current = false;
    focusNow();
    focus();
  }, [shown, startOver, focusNow, focus]);

  // A hidden palette about to be shown starts over already, and says so once the fresh list is
  // rendered, so that its first frame does not show the list it had when hidden.
  const caughtUp = useRef<(() => void)[]>([]);
  useEffect(() => {
    const off = onBeforeShow(
      () =>
        new Promise<void>((resolve) => {
          caughtUpShowing.current = true;
          caughtUp.current.push(() => {
            caughtUpShowing.current = false;
            resolve();
          });
          startOver();
        }),
    );
    return () => {
      off();
      caughtUp.current.splice(0).forEach((resolve) => resolve());
    };
  }, [startOver]);

  // A layout effect, so that the request goes out in a hidden page too (which draws no frames).
  useLayoutEffect(() => {
    const q = listQuery(query, filter);
    latest.current.schedule(
      query ? SEARCH_DELAY_MS : 0,
      () => {
        mark("vorlix:list-request");
        return api.list(q);
      },
      (answer) => {
        setItems(answer);
        setLoaded(true);
        setAnswered(asked);
      },
      (error) => {
        setAnswered(asked);
        notify({ text: errorText(error), tone: "error" });
      },
    );
  }, [asked]);

  // The page benchmark times from a keystroke or a request to this mark.
  useLayoutEffect(() => {
    if (loaded) mark("vorlix:list-rendered");
  }, [items, loaded]);

  const rows: ResultRow[] = useMemo(
    () =>
      buildRows(query, items, snippets, {
        commands: (q) => searchCommands(q, { limit: 4, lang: getLanguage() }),
        fuzzyScore,
      }),
    [query, items, snippets],
  );

  const pending = answered !== asked;
  // Whether the list shown answers the latest request: a palette kept drawn while hidden is shown
  // once it does.
  const pendingNow = useRef(pending);
  pendingNow.current = pending;
  const settledWaits = useRef<(() => void)[]>([]);
  useEffect(() => {
    const off = onSettled(
      () =>
        new Promise<void>((resolve) => {
          if (pendingNow.current) settledWaits.current.push(resolve);
          else resolve();
        }),
    );
    return () => {
      off();
      settledWaits.current.splice(0).forEach((resolve) => resolve());
    };
  }, []);
  useLayoutEffect(() => {
    if (pending) return;
    caughtUp.current.splice(0).forEach((resolve) => resolve());
    settledWaits.current.splice(0).forEach((resolve) => resolve());
  }, [pending]);
  return { query, setQuery, filter, setFilter, items, loaded, pending, rows, reload, input, focus };
}
