// One collection: its items in their stored order, reordered by dragging or Alt+Up/Down, with a
// preview of the selected one and the collection's options.
import { ArrowLeft, Folder, GripVertical, MoreHorizontal, Pencil, Trash2, Upload, X } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { confirmDialog, errorText, onEvent, pickFolder } from "../../bridge";
import { api } from "../../bridge/api";
import type { Item } from "../../bridge/types";
import { useApp } from "../../app/AppContext";
import { Button } from "../../components/Button";
import { EmptyState } from "../../components/EmptyState";
import { IconButton } from "../../components/IconButton";
import { ItemPreview } from "../../components/ItemPreview";
import { ItemRow } from "../../components/ItemRow";
import { notify } from "../../components/notices";
import { PromptDialog } from "../../components/PromptDialog";
import { reorderList } from "../../components/reorder";
import { ViewFooter } from "../../components/ViewFooter";
import { ViewHeader } from "../../components/ViewHeader";
import { ALT_KEY, withMod } from "../../lib/format";
import { onEventWhenSeen } from "../../lib/seen";
import { COLLECTION_COLOR_LABELS, COLLECTION_COLORS, collectionColor } from "../../style/colors";
import { tr, trPlural } from "../../texts";
import { pageKey, type Collection } from "./model";

export interface CollectionPageProps {
  collection: Collection;
  hover: boolean;
  onBack: () => void;
  reload: () => void;
}

export function CollectionPage({ collection: c, hover, onBack, reload }: CollectionPageProps) {
  const { handleOutcome } = useApp();
  const [items, setItems] = useState<Item[]>([]);
  const [chosen, setChosen] = useState<number | null>(null);
  const [menu, setMenu] = useState(false);
  const [renaming, setRenaming] = useState(false);
  const page = useRef<HTMLDivElement>(null);

  const load = () => api.list({ collection: c.id, limit: 2000 }).then(setItems, () => {});
  useEffect(() => {
    void load();
    const offs = [
      onEvent("collections-changed", () => void load()),
      onEventWhenSeen("history-changed", () => void load()),
    ];
    page.current?.focus();
    return () => offs.forEach((off) => off());
  }, [c.id]);

  const reorder = reorderList(
    items.map((i) => i.id),
    (order) => {
      api.collectionReorder(c.id, order).catch(() => {});
    },
  );
  const selected = chosen ?? reorder.order[0] ?? null;
  const byId = new Map(items.map((i) => [i.id, i]));
  const current = selected === null ? undefined : byId.get(selected);

  const paste = (id: number) => api.paste(id).then(handleOutcome, (e) => notify({ text: errorText(e), tone: "error" }));
  const remove = (id: number) =>
    api.collectionRemove(c.id, [id]).then(
      () => void load(),
      () => {},
    );

  const onKeyDown = (e: KeyboardEvent) => {
    if (renaming || e.target !== e.currentTarget) return;
    const action = pageKey(e.key, e.altKey, reorder.order, current ? selected : null);
    if (!action) return;
    e.preventDefault();
    if (action.kind === "move" && selected !== null) reorder.nudge(selected, action.delta);
    else if (action.kind === "select") setChosen(action.id);
    else if (action.kind === "paste" && selected !== null) void paste(selected);
    else if (action.kind === "back") onBack();
    else if (action.kind === "remove" && selected !== null) void remove(selected);
  };

  const exportAll = async () => {
    setMenu(false);
    const dir = await pickFolder(tr("Export collection to"));
    if (!dir) return;
    try {
      const paths = (await api.exportItems(reorder.order, dir)) as unknown as string[];
      notify({
        text: trPlural(paths.length, "Exported {n} file", "Exported {n} files"),
        tone: "ok",
        action:
          paths.length > 0 ? { label: tr("Show"), run: () => void api.reveal(paths[0]).catch(() => {}) } : undefined,
      });
    } catch (e) {
      notify({ text: errorText(e), tone: "error" });
    }
  };
  const deleteCollection = async () => {
    setMenu(false);
    if (
      !(await confirmDialog(tr("Delete the collection “{name}”? The entries stay in your history.", { name: c.name })))
    )
      return;
    try {
      await api.collectionDelete(c.id);
      onBack();
    } catch (e) {
      notify({ text: errorText(e), tone: "error" });
    }
  };

  return (
    <>
      <ViewHeader>
        <IconButton label={tr("Back to collections")} onClick={onBack}>
          <ArrowLeft size={16} />
        </IconButton>
        <span class="coll-dot" style={{ background: collectionColor(c.color) }} />
        <h1 class="coll-title" data-drag-region>
          {c.name}
        </h1>
        <span class="muted coll-count">{trPlural(items.length, "{n} item", "{n} items")}</span>
        <div class="coll-options">
          <IconButton label={tr("Collection options")} active={menu} onClick={() => setMenu(!menu)}>
            <MoreHorizontal size={16} />
          </IconButton>
          {menu && (
            <div class="coll-menu" onMouseLeave={() => setMenu(false)}>
              <button
                type="button"
                onClick={() => {
                  setMenu(false);
                  setRenaming(true);
                }}
              >
                <Pencil size={13} /> {tr("Rename…")}
              </button>
              <div class="coll-colors">
                {COLLECTION_COLORS.map((color) => (
                  <button
                    key={color}
                    type="button"
                    title={tr(COLLECTION_COLOR_LABELS[color])}
                    aria-label={tr(COLLECTION_COLOR_LABELS[color])}
                    class={`coll-color${color === c.color ? " is-current" : ""}`}
                    style={{ background: collectionColor(color) }}
                    onClick={() => api.collectionUpdate(c.id, c.name, c.icon, color).then(reload, () => {})}
                  />
                ))}
              </div>
              <button type="button" onClick={() => void exportAll()}>
                <Upload size={13} /> {tr("Export all…")}
              </button>
              <button type="button" class="danger" onClick={() => void deleteCollection()}>
                <Trash2 size={13} /> {tr("Delete collection")}
              </button>
            </div>
          )}
        </div>
      </ViewHeader>
      <div
        ref={page}
        class={`view-body coll-page${hover ? " is-drop" : ""}`}
        tabIndex={0}
        onKeyDown={onKeyDown}
        data-drop={`collection-${c.id}`}
      >
        {items.length === 0 ? (
          <div class="coll-empty">
            <EmptyState icon={Folder} title={tr("Empty collection")} />
            <p class="muted coll-empty-text">
              {tr("Add entries from the clipboard with")} <kbd>{withMod("L")}</kbd>
              {tr(", or drop files from your file manager here.")}
            </p>
          </div>
        ) : (
          <div class="coll-split">
            <div class="coll-list scroll" role="listbox">
              {reorder.order.map((id) => {
                const item = byId.get(id);
                if (!item) return null;
                return (
                  <div
                    key={id}
                    class="coll-row"
                    {...reorder.row(id)}
                    style={reorder.dragging === id ? { opacity: 0.6 } : undefined}
                  >
                    <ItemRow
                      item={item}
                      active={id === selected}
                      onClick={() => {
                        setChosen(id);
                        page.current?.focus();
                      }}
                      onDoubleClick={() => void paste(id)}
                      dragHandle={
                        <span class="drag-handle" title={tr("Drag to reorder")} {...reorder.handle(id)}>
                          <GripVertical size={14} />
                        </span>
                      }
                      marks={
                        <button
                          type="button"
                          class="coll-remove"
                          title={tr("Remove from collection")}
                          aria-label={tr("Remove from collection")}
                          onMouseDown={(e) => e.stopPropagation()}
                          onClick={(e) => {
                            e.stopPropagation();
                            void remove(id);
                          }}
                        >
                          <X size={13} />
                        </button>
                      }
                    />
                  </div>
                );
              })}
            </div>
            {current && (
              <aside class="coll-side">
                <ItemPreview item={current} collections={[c]} />
                <div class="coll-side-actions">
                  <Button size="sm" variant="primary" kbd="↵" onClick={() => void paste(current.id)}>
                    {tr("Paste")}
                  </Button>
                  <Button
                    size="sm"
                    onClick={() =>
                      api.copy(current.id).then(
                        () => notify({ text: tr("Copied"), tone: "ok" }),
                        (e) => notify({ text: errorText(e), tone: "error" }),
                      )
                    }
                  >
                    {tr("Copy")}
                  </Button>
                </div>
              </aside>
            )}
          </div>
        )}
      </div>
      <ViewFooter
        hints={[
          ["↵", tr("Paste")],
          [`${ALT_KEY}+↑↓`, tr("Move")],
          ["⌫", tr("Remove")],
          ["Esc", tr("Back")],
        ]}
      />
      {renaming && (
        <PromptDialog
          title={tr("Rename collection")}
          initial={c.name}
          confirm={tr("Save")}
          onClose={() => setRenaming(false)}
          onSubmit={async (name) => {
            await api.collectionUpdate(c.id, name, c.icon, c.color);
            reload();
          }}
        />
      )}
    </>
  );
}
