// The clipboard view: search over history, palette and snippets, filter chips, the result list,
// the preview pane with suggested paste variants, and the action menu. Search, selection and
// preview each live in their own hook; this component runs rows and keys and holds the menu and
// the dialogs.
import { useCallback, useEffect, useLayoutEffect, useMemo, useState } from "preact/hooks";
import { Search, Trash2 } from "lucide-preact";
import { useApp } from "../../app/AppContext";
import { confirmDialog, errorText } from "../../bridge";
import { api } from "../../bridge/api";
import { ItemRow } from "../../components/ItemRow";
import { notify } from "../../components/notices";
import { ViewFooter } from "../../components/ViewFooter";
import { ViewHeader } from "../../components/ViewHeader";
import { ALT_KEY, SHIFT_KEY, withMod } from "../../lib/format";
import { tr, trPlural } from "../../texts";
import type { CatalogueAction, ClipItem, ItemDialog } from "./actionTypes";
import { ActionMenu } from "./ActionMenu";
import { CommandRow, SnippetRow } from "./ResultRows";
import { Dialogs } from "./Dialogs";
import { EmptyList } from "./EmptyList";
import { FilterChips } from "./FilterChips";
import { itemActions } from "./itemActions";
import { itemRunCommand, keyEffect, type RunMode } from "./keys";
import { ROW_HEIGHT } from "./listWindow";
import { runPaletteCommand } from "./paletteRun";
import { placeholderNames } from "./placeholders";
import { PreviewPane } from "./PreviewPane";
import { firstItemRow, sectionAt } from "./rows";
import { LIST_LIMIT, nextFilter } from "./search";
import { SnippetFillDialog, type Snippet } from "./SnippetFillDialog";
import { pageTools } from "./tools";
import { usePreview } from "./usePreview";
import { useSearch, type ResultRow } from "./useSearch";
import { useListWindow } from "./useListWindow";
import { useSelection } from "./useSelection";
import "./clipboard.css";

export default function ClipboardView() {
  const app = useApp();
  const search = useSearch(app.shown);
  const { query, setQuery, filter, setFilter, items, loaded, rows, reload, focus: focusSearch } = search;
  const list = useSelection(rows, items, query, filter, app.shown);
  const { active, activeRow, current, selected } = list;
  const [catalogue, setCatalogue] = useState<CatalogueAction[]>([]);
  const [menu, setMenu] = useState<ClipItem[] | null>(null);
  const [dialog, setDialog] = useState<ItemDialog | null>(null);
  const [fill, setFill] = useState<Snippet | null>(null);
  // Enter pressed while the search is still answering runs on the rows of the answer.
  const [waitingRun, setWaitingRun] = useState<RunMode | null>(null);

  useEffect(() => {
    api.actions().then(
      (a) => setCatalogue(a as unknown as CatalogueAction[]),
      () => {},
    );
  }, []);
  useLayoutEffect(() => {
    if (app.shown === 0) return;
    setMenu(null);
    setWaitingRun(null);
  }, [app.shown]);

  const tools = useMemo(() => pageTools(app.handleOutcome), [app.handleOutcome]);
  const clearList = list.clear;
  const clearSelection = useCallback(() => {
    clearList();
    reload();
  }, [clearList, reload]);
  const menuTools = useMemo(
    () => ({ ...tools, go: app.go as (v: string, o?: object) => void, openDialog: setDialog, clearSelection }),
    [tools, app.go, clearSelection],
  );
  const { collections, suggestions } = usePreview(current, list.ids.size, { ...tools, go: menuTools.go });

  const pasteOnEnter = app.settings?.pasteOnEnter ?? true;

  const resetList = list.reset;
  const clearHistory = useCallback(async () => {
    const yes = await confirmDialog(
      tr("Permanently delete ALL clipboard data, including pinned and favorite entries? This cannot be undone."),
    );
    if (!yes) return;
    try {
      const n = (await api.clear(false)) as unknown as number;
      resetList();
      notify({ text: trPlural(n, "Deleted {n} entry", "Deleted {n} entries"), tone: "ok" });
    } catch (error) {
      notify({ text: errorText(error), tone: "error" });
    }
  }, [resetList]);

  const useSnippet = useCallback(
    async (snippet: Snippet, values: Record<string, string>, paste: boolean) => {
      try {
        const outcome = await api.snippetUse(snippet.id, values, paste);
        app.handleOutcome(outcome);
        if (!paste) notify({ text: tr("Snippet copied"), tone: "ok" });
      } catch (error) {
        notify({ text: errorText(error), tone: "error" });
      }
    },
    [app],
  );

  const highlightOnly = list.highlightOnly;
  const runRow = useCallback(
    async (row: ResultRow | undefined, mode: RunMode) => {
      if (!row) return;
      if (row.type === "command") {
        await runPaletteCommand(row.hit, {
          tools,
          selected: list.ids.size > 0 ? selected : [],
          items,
          paused: app.paused,
          go: menuTools.go,
          setPaused: (p) => void app.setPaused(p),
          setQuery,
          setFilter,
          clearHistory: () => void clearHistory(),
          openMenuOn: (item) => {
            highlightOnly(item);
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
    },
    [
      tools,
      list.ids,
      selected,
      items,
      app,
      menuTools.go,
      setQuery,
      setFilter,
      clearHistory,
      highlightOnly,
      useSnippet,
      pasteOnEnter,
    ],
  );

  useEffect(() => {
    if (waitingRun === null || search.pending) return;
    setWaitingRun(null);
    void runRow(activeRow, waitingRun);
  }, [waitingRun, search.pending, activeRow, runRow]);

  const menuEntries = useCallback(
    (targets: ClipItem[]) => itemActions(targets, catalogue, menuTools),
    [catalogue, menuTools],
  );

  const onKeyDown = (e: KeyboardEvent) => {
    if (menu || dialog || fill) return;
    const effect = keyEffect(e, {
      queryEmpty: query === "",
      searchFocused: document.activeElement === search.input.current,
      hasTarget: selected.length > 0,
      hasCurrent: current !== null,
      hasSelection: list.ids.size > 0,
      hasFilter: filter !== null,
    });
    if (!effect) return;
    e.preventDefault();
    e.stopPropagation();
    switch (effect.type) {
      case "move":
        list.move(effect.delta, effect.extend);
        break;
      case "page":
        list.page(effect.delta);
        break;
      case "run":
        if (search.pending) setWaitingRun(effect.mode);
        else void runRow(activeRow, effect.mode);
        break;
      case "menu":
        setMenu(selected);
        break;
      case "paste-current":
        if (current)
          api
            .paste(current.id, false)
            .then(app.handleOutcome, (err) => notify({ text: errorText(err), tone: "error" }));
        break;
      case "suggested":
        void suggestions[effect.index]?.run();
        break;
      case "chip":
        setFilter(nextFilter(filter, effect.delta));
        break;
      case "select-all":
        list.selectAll();
        break;
      case "menu-action":
        void menuEntries(selected)
          .find((a) => a.id === effect.id)
          ?.run();
        break;
      case "clear-selection":
        list.clear();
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
    list.press(index, { toggle: e.ctrlKey, range: e.shiftKey });
    focusSearch();
  };
  const deleteOne = (id: number) => {
    api.remove([id]).catch((error) => notify({ text: errorText(error), tone: "error" }));
    list.drop(id);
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
    targets.length > 1
      ? tr("{n} entries", { n: targets.length })
      : targets[0]?.title || targets[0]?.preview || tr("Actions");
  const enterLabel = pasteOnEnter ? tr("Paste") : tr("Copy");

  // Commands and snippets come first and are always drawn; of the history rows after them only
  // those in view and near it are (./listWindow).
  const lead = firstItemRow(rows);
  const itemsHead = lead < rows.length ? sectionAt(rows, lead, query) : null;
  const drawn = useListWindow(list.listBox, rows.length - lead, active - lead, rows, lead === 0);
  const renderRow = (row: ResultRow, i: number, head: string | null) => {
    const isActive = i === active;
    return (
      <div key={row.key}>
        {head && <div class="section-heading">{tr(head)}</div>}
        {row.type === "command" && (
          <CommandRow
            hit={row.hit}
            active={isActive}
            onPress={(e) => onRowPress(i, e)}
            onRun={() => void runRow(row, "default")}
          />
        )}
        {row.type === "snippet" && (
          <SnippetRow
            snippet={row.snippet}
            positions={row.positions}
            active={isActive}
            onPress={(e) => onRowPress(i, e)}
            onRun={() => void runRow(row, "default")}
          />
        )}
        {row.type === "item" && (
          <ItemRow
            item={row.item}
            active={isActive}
            selected={list.ids.has(row.item.id)}
            onClick={(e) => onRowPress(i, e)}
            onDoubleClick={() => void runRow(row, "default")}
            onDelete={() => deleteOne(row.item.id)}
            rowProps={{ "aria-setsize": rows.length, "aria-posinset": i + 1 }}
          />
        )}
      </div>
    );
  };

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
            ref={search.input}
            class="search-input"
            value={query}
            placeholder={tr("Search clipboard or type a command…")}
            aria-label={tr("Search clipboard and commands")}
            spellcheck={false}
            autocomplete="off"
            onInput={(e) => setQuery((e.target as HTMLInputElement).value)}
          />
        </label>
      </ViewHeader>
      <div class="chip-row">
        <FilterChips value={filter} onChange={setFilter} />
        <div class="chip-row-right">
          {list.ids.size > 0 && <span class="selected-count">{tr("{n} selected", { n: list.ids.size })}</span>}
          <button
            type="button"
            class="chip chip-danger"
            title={tr("Delete the entire history – including pinned and favorite entries")}
            onClick={() => void clearHistory()}
          >
            <Trash2 size={12} />
            <span class="wide-only">{tr("Clear history")}</span>
          </button>
        </div>
      </div>
      <div class="clipboard-body">
        <div class="result-list scroll" ref={list.listBox} role="listbox" aria-label={tr("Results")}>
          {loaded && rows.length === 0 && <EmptyList query={query} filter={filter} />}
          {rows.slice(0, lead).map((row, i) => renderRow(row, i, sectionAt(rows, i, query)))}
          {itemsHead && <div class="section-heading">{tr(itemsHead)}</div>}
          <div ref={drawn.top} aria-hidden="true" style={{ height: `${drawn.start * ROW_HEIGHT}px` }} />
          {rows
            .slice(lead + drawn.start, lead + drawn.end)
            .map((row, j) => renderRow(row, lead + drawn.start + j, null))}
          <div aria-hidden="true" style={{ height: `${(rows.length - lead - drawn.end) * ROW_HEIGHT}px` }} />
        </div>
        <PreviewPane
          row={activeRow}
          selected={list.ids.size > 1 ? selected : null}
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
      {menu && menu.length > 0 && (
        <ActionMenu title={menuTitle(menu)} entries={menuEntries(menu)} onClose={closeMenu} />
      )}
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
