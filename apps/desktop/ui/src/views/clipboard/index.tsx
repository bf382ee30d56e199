// The clipboard view: search over history, palette and snippets, filter chips, the result list,
// the preview pane with suggested paste variants, and the action menu.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { Search, Trash2 } from "lucide-preact";
import { useApp } from "../../app/AppContext";
import { confirmDialog, errorText, onEvent } from "../../bridge";
import { pageHidden } from "../../lib/seen";
import { api } from "../../bridge/api";
import type { Item, ListQuery } from "../../bridge/types";
import { ItemRow } from "../../components/ItemRow";
import { notify } from "../../components/notices";
import { ViewFooter } from "../../components/ViewFooter";
import { ViewHeader } from "../../components/ViewHeader";
import { ALT_KEY, SHIFT_KEY, withMod } from "../../lib/format";
import { LatestRequest } from "../../lib/latest";
import { fuzzyScore, searchCommands } from "../../palette";
import { getLanguage, tr, trPlural } from "../../texts";
import type { CatalogueAction, ClipItem, ItemDialog } from "./actionTypes";
import { ActionMenu } from "./ActionMenu";
import { CommandRow, SnippetRow } from "./ResultRows";
import { Dialogs } from "./Dialogs";
import { EmptyList } from "./EmptyList";
import { FilterChips, KIND_FILTERS } from "./FilterChips";
import { itemActions } from "./itemActions";
import { itemRunCommand, keyEffect, type RunMode } from "./keys";
import { runPaletteCommand } from "./paletteRun";
import { placeholderNames } from "./placeholders";
import { PreviewPane } from "./PreviewPane";
import { buildRows, sectionAt, type Row } from "./rows";
import {
  EMPTY_LIST_STATE, activeIndex, moveHighlight, pageHighlight, pressRow, selectAll, selectedItems, withoutItem,
  type ListState,
} from "./selection";
import { SnippetFillDialog, type Snippet } from "./SnippetFillDialog";
import { suggestedActions } from "./suggestedActions";
import { pageTools } from "./tools";
import "./clipboard.css";

export const LIST_LIMIT = 400;
const SEARCH_DELAY_MS = 70;

type Hit = ReturnType<typeof searchCommands>[number];
export type ResultRow = Row<Hit, Snippet, Item>;

export default function ClipboardView() {
  const app = useApp();
  const [query, setQuery] = useState("");
  const [filter, setFilter] = useState<string | null>(null);
  const [items, setItems] = useState<Item[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [snippets, setSnippets] = useState<Snippet[]>([]);
  const [collections, setCollections] = useState<{ id: number; name: string }[]>([]);
  const [catalogue, setCatalogue] = useState<CatalogueAction[]>([]);
  const [list, setList] = useState<ListState>(EMPTY_LIST_STATE);
  const [menu, setMenu] = useState<ClipItem[] | null>(null);
  const [dialog, setDialog] = useState<ItemDialog | null>(null);
  const [fill, setFill] = useState<Snippet | null>(null);
  const [refresh, setRefresh] = useState(0);
  const search = useRef<HTMLInputElement>(null);
  const listBox = useRef<HTMLDivElement>(null);
  const latest = useRef(new LatestRequest<Item[]>());

  const reload = useCallback(() => setRefresh((n) => n + 1), []);
  // On the next frame, unless a dialog opened meanwhile (an action run from the menu opens one).
  const focusSearch = useCallback(
    () =>
      requestAnimationFrame(() => {
        if (!document.querySelector('[role="dialog"]')) search.current?.focus();
      }),
    [],
  );
  const loadSnippetsAndCollections = useCallback(() => {
    api.snippets().then((s) => setSnippets(s as unknown as Snippet[]), () => {});
    api.collections().then((c) => setCollections(c as unknown as { id: number; name: string }[]), () => {});
  }, []);

  // 1. On show: the catalogue, snippets and collections; change events.
  useEffect(() => {
    api.actions().then((a) => setCatalogue(a as unknown as CatalogueAction[]), () => {});
    loadSnippetsAndCollections();
    // A hidden palette lists nothing: showing it starts over with a fresh list (2. below).
    const offs = [
      onEvent("history-changed", () => {
        if (!pageHidden()) reload();
      }),
      onEvent("collections-changed", loadSnippetsAndCollections),
    ];
    const pending = latest.current;
    return () => {
      offs.forEach((off) => off());
      pending.cancel();
    };
  }, [reload, loadSnippetsAndCollections]);

  // 2. Each time the palette is shown again, start over: before the keys typed into the new
  // palette are handled (a later effect would undo them), with the search focused at once (a
  // window that has not drawn its first frame yet runs no animation-frame callback) and again on
  // the first frame (the window's activation may take the focus away meanwhile).
  useLayoutEffect(() => {
    if (app.shown === 0) return;
    setQuery("");
    setFilter(null);
    setList(EMPTY_LIST_STATE);
    setMenu(null);
    api.snippets().then((s) => setSnippets(s as unknown as Snippet[]), () => {});
    reload();
    if (!document.querySelector('[role="dialog"]')) search.current?.focus();
    focusSearch();
  }, [app.shown, reload, focusSearch]);

  // 3. The list, debounced while typing; answers to superseded requests are dropped.
  useEffect(() => {
    const q: ListQuery = {
      query,
      kind: filter && filter !== "favorites" ? filter : null,
      favoritesOnly: filter === "favorites",
      limit: LIST_LIMIT,
    };
    latest.current.schedule(
      query ? SEARCH_DELAY_MS : 0,
      () => {
        performance.mark("vorlix:list-request");
        return api.list(q);
      },
      (answer) => {
        setItems(answer);
        setLoaded(true);
      },
      (error) => notify({ text: errorText(error), tone: "error" }),
    );
  }, [query, filter, refresh]);

  // 4. A new query or filter highlights the first row again, unless the row to highlight was
  // chosen with it (a palette command that clears the search and opens the menu on an item).
  const keepHighlight = useRef(false);
  useEffect(() => {
    if (keepHighlight.current) return;
    setList((s) => ({ ...s, activeKey: null, anchor: null }));
  }, [query, filter]);
  useEffect(() => {
    keepHighlight.current = false;
  });

  useEffect(() => {
    focusSearch();
  }, [focusSearch]);

  const rows: ResultRow[] = useMemo(
    () => buildRows(query, items, snippets, { commands: (q) => searchCommands(q, { limit: 4, lang: getLanguage() }), fuzzyScore }),
    [query, items, snippets],
  );
  const listRows = useMemo(() => rows.map((r) => ({ key: r.key, itemId: r.type === "item" ? r.item.id : undefined })), [rows]);
  const active = activeIndex(listRows, list);
  const activeRow = active >= 0 ? rows[active] : undefined;
  const current = activeRow?.type === "item" ? activeRow.item : null;
  const selected = selectedItems(items, list.selection, current);

  useLayoutEffect(() => {
    listBox.current?.querySelector(".is-highlighted")?.scrollIntoView({ block: "nearest" });
  }, [active, rows]);
  // The page benchmark times from a keystroke or a request to this mark.
  useLayoutEffect(() => {
    if (loaded) performance.mark("vorlix:list-rendered");
  }, [items, loaded]);

  const tools = useMemo(() => pageTools(app.handleOutcome), [app.handleOutcome]);
  const clearSelection = useCallback(() => {
    setList((s) => ({ ...s, selection: new Set(), anchor: null }));
    reload();
  }, [reload]);
  const menuTools = useMemo(
    () => ({ ...tools, go: app.go as (v: string, o?: object) => void, openDialog: setDialog, clearSelection }),
    [tools, app.go, clearSelection],
  );
  const suggestions = current && list.selection.size <= 1 ? suggestedActions(current, { ...tools, go: menuTools.go }) : [];

  const pasteOnEnter = app.settings?.pasteOnEnter ?? true;

  const clearHistory = useCallback(async () => {
    const yes = await confirmDialog(tr("Permanently delete ALL clipboard data, including pinned and favorite entries? This cannot be undone."));
    if (!yes) return;
    try {
      const n = (await api.clear(false)) as unknown as number;
      setList(EMPTY_LIST_STATE);
      notify({ text: trPlural(n, "Deleted {n} entry", "Deleted {n} entries"), tone: "ok" });
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    }
  }, []);

  const useSnippet = useCallback(async (snippet: Snippet, values: Record<string, string>, paste: boolean) => {
    try {
      const outcome = await api.snippetUse(snippet.id, values, paste);
      app.handleOutcome(outcome);
      if (!paste) notify({ text: tr("Snippet copied"), tone: "ok" });
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    }
  }, [app]);

  const runRow = useCallback(async (row: ResultRow | undefined, mode: RunMode) => {
    if (!row) return;
    if (row.type === "command") {
      await runPaletteCommand(row.hit, {
        tools,
        selected: list.selection.size > 0 ? selected : [],
        items,
        paused: app.paused,
        go: menuTools.go,
        setPaused: (p) => void app.setPaused(p),
        setQuery,
        setFilter,
        clearHistory: () => void clearHistory(),
        openMenuOn: (item) => {
          keepHighlight.current = true;
          setList({ activeKey: `item:${item.id}`, selection: new Set(), anchor: null });
          setMenu([item]);
        },
        pasteNext: async () => app.handleOutcome(await api.stackPasteNext()),
        quit: () => api.quit(),
        stackClear: () => api.stackClear(),
      });
      return;
    }
    if (row.type === "snippet") {
      if (placeholderNames(row.snippet.body).length > 0) setFill(row.snippet);
      else void useSnippet(row.snippet, {}, mode === "alternative" ? !pasteOnEnter : pasteOnEnter);
      return;
    }
    const { send, plain } = itemRunCommand(mode, pasteOnEnter);
    try {
      if (send === "paste") {
        app.handleOutcome(await api.paste(row.item.id, plain));
      } else {
        await api.copy(row.item.id, false);
        notify({ text: tr("Copied"), tone: "ok" });
      }
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    }
  }, [tools, list.selection, selected, items, app, menuTools.go, clearHistory, useSnippet, pasteOnEnter]);

  const menuEntries = useCallback((targets: ClipItem[]) => itemActions(targets, catalogue, menuTools), [catalogue, menuTools]);

  const onKeyDown = (e: KeyboardEvent) => {
    if (menu || dialog || fill) return;
    const effect = keyEffect(e, {
      queryEmpty: query === "",
      searchFocused: document.activeElement === search.current,
      hasTarget: selected.length > 0,
      hasCurrent: current !== null,
      hasSelection: list.selection.size > 0,
      hasFilter: filter !== null,
    });
    if (!effect) return;
    e.preventDefault();
    e.stopPropagation();
    switch (effect.type) {
      case "move":
        setList((s) => moveHighlight(listRows, s, effect.delta, effect.extend));
        break;
      case "page":
        setList((s) => pageHighlight(listRows, s, effect.delta));
        break;
      case "run":
        void runRow(activeRow, effect.mode);
        break;
      case "menu":
        setMenu(selected);
        break;
      case "paste-current":
        if (current) api.paste(current.id, false).then(app.handleOutcome, (err) => notify({ text: errorText(err), tone: "error" }));
        break;
      case "suggested":
        void suggestions[effect.index]?.run();
        break;
      case "chip": {
        const i = KIND_FILTERS.findIndex(([value]) => value === filter);
        setFilter(KIND_FILTERS[(i + effect.delta + KIND_FILTERS.length) % KIND_FILTERS.length][0]);
        break;
      }
      case "select-all":
        setList((s) => selectAll(listRows, s));
        break;
      case "menu-action":
        void menuEntries(selected).find((a) => a.id === effect.id)?.run();
        break;
      case "clear-selection":
        setList((s) => ({ ...s, selection: new Set(), anchor: null }));
        break;
      case "clear-query":
        setQuery("");
        break;
      case "clear-filter":
        setFilter(null);
        break;
      case "hide":
        api.hide().catch(() => {});
        break;
    }
  };

  const onRowPress = (index: number, e: MouseEvent) => {
    setList((s) => pressRow(listRows, s, index, { toggle: e.ctrlKey, range: e.shiftKey }));
    focusSearch();
  };
  const deleteOne = (id: number) => {
    api.remove([id]).catch((error) => notify({ text: errorText(error), tone: "error" }));
    setList((s) => withoutItem(s, id));
  };
  const closeMenu = () => {
    setMenu(null);
    focusSearch();
  };
  const closeDialog = (reloadList: boolean) => {
    setDialog(null);
    if (reloadList) reload();
    focusSearch();
  };

  const menuTitle = (targets: ClipItem[]) =>
    targets.length > 1 ? tr("{n} entries", { n: targets.length }) : targets[0]?.title || targets[0]?.preview || tr("Actions");
  const enterLabel = pasteOnEnter ? tr("Paste") : tr("Copy");

  return (
    <div class="clipboard-view" onKeyDown={onKeyDown}>
      <ViewHeader>
        {/* The search field stands in for the title; the heading names the view for screen readers. */}
        <div class="view-title visually-hidden">
          <h1>{tr("Clipboard history")}</h1>
        </div>
        <label class="search-field">
          <Search size={16} />
          <input
            ref={search}
            class="search-input"
            value={query}
            placeholder={tr("Search clipboard or type a command…")}
            aria-label={tr("Search clipboard and commands")}
            spellcheck={false}
            autocomplete="off"
            autoFocus
            onInput={(e) => setQuery((e.target as HTMLInputElement).value)}
          />
        </label>
      </ViewHeader>
      <div class="chip-row">
        <FilterChips value={filter} onChange={setFilter} />
        <div class="chip-row-right">
          {list.selection.size > 0 && <span class="selected-count">{tr("{n} selected", { n: list.selection.size })}</span>}
          <button type="button" class="chip chip-danger" title={tr("Delete the entire history – including pinned and favorite entries")} onClick={() => void clearHistory()}>
            <Trash2 size={12} />
            <span class="wide-only">{tr("Clear history")}</span>
          </button>
        </div>
      </div>
      <div class="clipboard-body">
        <div class="result-list scroll" ref={listBox} role="listbox" aria-label={tr("Results")}>
          {loaded && rows.length === 0 && <EmptyList query={query} filter={filter} />}
          {rows.map((row, i) => {
            const head = sectionAt(rows, i, query);
            const isActive = i === active;
            return (
              <div key={row.key}>
                {head && <div class="section-heading">{tr(head)}</div>}
                {row.type === "command" && (
                  <CommandRow hit={row.hit} active={isActive} onPress={(e) => onRowPress(i, e)} onRun={() => void runRow(row, "default")} />
                )}
                {row.type === "snippet" && (
                  <SnippetRow snippet={row.snippet} positions={row.positions} active={isActive} onPress={(e) => onRowPress(i, e)} onRun={() => void runRow(row, "default")} />
                )}
                {row.type === "item" && (
                  <ItemRow
                    item={row.item}
                    active={isActive}
                    selected={list.selection.has(row.item.id)}
                    onClick={(e) => onRowPress(i, e)}
                    onDoubleClick={() => void runRow(row, "default")}
                    onDelete={() => deleteOne(row.item.id)}
                  />
                )}
              </div>
            );
          })}
        </div>
        <PreviewPane
          row={activeRow}
          selected={list.selection.size > 1 ? selected : null}
          collections={collections}
          suggestions={suggestions}
          onMenu={() => selected.length > 0 && setMenu(selected)}
          onRun={() => void runRow(activeRow, "default")}
        />
      </div>
      <ViewFooter
        hints={[
          ["↑↓", tr("Browse")],
          ["↵", enterLabel],
          [`${ALT_KEY}+1–6`, tr("Suggested")],
          [withMod("K"), tr("Actions")],
          ["←→", tr("Type")],
          [`${SHIFT_KEY}+↑↓`, tr("Select")],
        ]}
      >
          <button
            type="button"
            class="record-toggle"
            title={app.paused ? tr("Resume recording") : tr("Pause recording")}
            onClick={() => void app.setPaused(!app.paused)}
          >
            <span class={`record-dot${app.paused ? " is-paused" : ""}`} />
            {app.paused ? tr("Paused") : tr("Recording")}
            {" · "}
            {items.length}
            {items.length >= LIST_LIMIT ? "+" : ""}
          </button>
      </ViewFooter>
      {menu && menu.length > 0 && <ActionMenu title={menuTitle(menu)} entries={menuEntries(menu)} onClose={closeMenu} />}
      {dialog && <Dialogs dialog={dialog} onClose={closeDialog} />}
      {fill && (
        <SnippetFillDialog
          snippet={fill}
          onClose={() => {
            setFill(null);
            focusSearch();
          }}
          onDone={(values, paste) => {
            const snippet = fill;
            setFill(null);
            focusSearch();
            void useSnippet(snippet, values, paste);
          }}
        />
      )}
    </div>
  );
}
