// The paste stack view: the queue, its order, its options, joining and saving it.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { GripVertical, Layers, X } from "lucide-preact";
import { useApp } from "../../app/AppContext";
import { errorText, onEvent } from "../../bridge";
import { api } from "../../bridge/api";
import type { StackState } from "../../bridge/types";
import { Button } from "../../components/Button";
import { EmptyState } from "../../components/EmptyState";
import { ItemRow } from "../../components/ItemRow";
import { notify } from "../../components/notices";
import { PromptDialog } from "../../components/PromptDialog";
import { reorderList } from "../../components/reorder";
import { Select } from "../../components/Select";
import { SettingRow } from "../../components/SettingRow";
import { Switch } from "../../components/Switch";
import { ViewFooter } from "../../components/ViewFooter";
import { ViewHeader } from "../../components/ViewHeader";
import { ViewTitle } from "../../components/ViewTitle";
import { ALT_KEY, formatShortcut, withMod } from "../../lib/format";
import { onEventWhenSeen } from "../../lib/seen";
import { tr, trPlural } from "../../texts";
import { JOIN_SEPARATORS, stackKey } from "./stackKeys";
import "./stack.css";

const failed = (error: unknown) => notify({ text: errorText(error), tone: "error" });
const quiet = () => {};

export default function StackView() {
  const app = useApp();
  const [stack, setStack] = useState<StackState | null>(null);
  const [highlighted, setHighlighted] = useState<number | null>(null);
  const [separator, setSeparator] = useState(JOIN_SEPARATORS[0][0]);
  const [saving, setSaving] = useState(false);
  const view = useRef<HTMLDivElement>(null);

  const load = useCallback(() => {
    api.stack().then(setStack, quiet);
  }, []);
  useEffect(() => {
    load();
    const offs = [onEvent("stack-changed", load), onEventWhenSeen("history-changed", load)];
    view.current?.focus();
    return () => offs.forEach((off) => off());
  }, [load]);

  const items = stack?.items ?? [];
  const ids = items.map((i) => i.id);
  const reorder = reorderList(ids, (order: number[]) => {
    api.stackOrder(order).catch(quiet);
  });
  const byId = new Map(items.map((i) => [i.id, i]));
  const empty = items.length === 0;
  const pasteNext = () => api.stackPasteNext().then(app.handleOutcome, failed);

  const onKeyDown = (e: KeyboardEvent) => {
    if ((e.target as HTMLElement).closest("input, select, textarea, [role=dialog]")) return;
    const effect = stackKey(e, reorder.order, highlighted);
    if (!effect) return;
    e.preventDefault();
    switch (effect.type) {
      case "highlight":
        setHighlighted(effect.id);
        break;
      case "nudge":
        reorder.nudge(effect.id, effect.delta);
        break;
      case "remove":
        api.stackRemove(effect.id).catch(quiet);
        break;
      case "paste-next":
        void pasteNext();
        break;
    }
  };

  useEffect(() => {
    view.current?.querySelector(".is-highlighted")?.scrollIntoView({ block: "nearest" });
  }, [highlighted]);

  return (
    <div class="stack-view" ref={view} tabIndex={-1} onKeyDown={onKeyDown}>
      <ViewHeader>
        <ViewTitle
          icon={Layers}
          title={tr("Paste Stack")}
          sub={tr("Collect several items – paste them one after another")}
        />
      </ViewHeader>
      <div class="stack-body">
        {stack && empty ? (
          <div class="stack-empty">
            <EmptyState icon={Layers} title={tr("The stack is empty")} />
            <p class="stack-empty-text">
              {tr("In the clipboard view, select entries and press")} <kbd>{withMod("S")}</kbd> ({tr("or")}{" "}
              <kbd>{withMod("K")}</kbd> → {tr("Add to Paste Stack")}
              ).
            </p>
            <Button onClick={() => app.go("clipboard")}>{tr("Open clipboard")}</Button>
          </div>
        ) : (
          <div class="stack-list scroll" role="listbox" aria-label={tr("Stack items")}>
            {reorder.order.map((id, index) => {
              const item = byId.get(id);
              if (!item) return null;
              return (
                <div
                  key={id}
                  class={`stack-row${id === stack?.nextId ? " is-next" : ""}`}
                  {...reorder.row(id)}
                  data-dragging={reorder.dragging === id ? "" : undefined}
                >
                  {id === stack?.nextId && <span class="next-bar" aria-label={tr("Next")} role="img" />}
                  <ItemRow
                    item={item}
                    index={index + 1}
                    active={id === highlighted}
                    dragHandle={
                      <span class="drag-grip" title={tr("Drag to reorder")} {...reorder.handle(id)}>
                        <GripVertical size={14} />
                      </span>
                    }
                    marks={
                      <button
                        type="button"
                        class="row-trash stack-remove"
                        title={tr("Remove from stack")}
                        aria-label={tr("Remove from stack")}
                        onMouseDown={(e) => e.stopPropagation()}
                        onClick={() => api.stackRemove(id).catch(quiet)}
                      >
                        <X size={13} />
                      </button>
                    }
                    onClick={() => {
                      setHighlighted(id);
                      view.current?.focus();
                    }}
                  />
                </div>
              );
            })}
          </div>
        )}
        <aside class="stack-side">
          <Button variant="primary" kbd="↵" disabled={empty} onClick={() => void pasteNext()}>
            {tr("Paste next")}
          </Button>
          <p class="side-note">
            {tr("From any app:")} <kbd>{formatShortcut(app.settings?.queueShortcut ?? "")}</kbd>{" "}
            {tr("pastes the next item without opening VORLIX.")}
          </p>
          <SettingRow label={tr("Remove after pasting")}>
            <Switch
              checked={stack?.removeAfterPaste ?? false}
              label={tr("Remove after pasting")}
              onChange={(v: boolean) => api.stackOptions(v, stack?.loopQueue ?? false).catch(quiet)}
            />
          </SettingRow>
          <SettingRow label={tr("Repeat from the start")}>
            <Switch
              checked={stack?.loopQueue ?? false}
              label={tr("Repeat from the start")}
              onChange={(v: boolean) => api.stackOptions(stack?.removeAfterPaste ?? false, v).catch(quiet)}
            />
          </SettingRow>
          <Button
            variant="ghost"
            disabled={empty || (stack?.removeAfterPaste ?? false)}
            onClick={() => api.stackResetCursor().catch(quiet)}
          >
            {tr("Restart queue")}
          </Button>
          <div class="side-group">
            <div class="side-label">{tr("Combine")}</div>
            <div class="side-combine">
              <Select
                value={separator}
                options={JOIN_SEPARATORS.map(([v, l]) => [v, tr(l)] as [string, string])}
                onChange={setSeparator}
              />
              <Button
                disabled={empty}
                onClick={() =>
                  api
                    .stackCombine(separator)
                    .then(() => notify({ text: tr("Combined text copied and added to history"), tone: "ok" }), failed)
                }
              >
                {tr("Join")}
              </Button>
            </div>
          </div>
          <Button disabled={empty} onClick={() => setSaving(true)}>
            {tr("Save as collection…")}
          </Button>
          <Button variant="danger" disabled={empty} onClick={() => api.stackClear().catch(quiet)}>
            {tr("Clear stack")}
          </Button>
          <p class="side-note">
            {tr("Auto-paste uses simulated Ctrl+V.")}{" "}
            {tr("If an app blocks it, the item stays on the clipboard so you can paste it yourself.")}
          </p>
        </aside>
      </div>
      <ViewFooter
        hints={[
          ["↵", tr("Paste next")],
          ["↑↓", tr("Select")],
          [`${ALT_KEY}+↑↓`, tr("Move")],
          ["⌫", tr("Remove")],
        ]}
      >
        <span class="footer-count">{trPlural(items.length, "{n} item", "{n} items")}</span>
      </ViewFooter>
      {saving && (
        <PromptDialog
          title={tr("Save stack as collection")}
          initial=""
          placeholder={tr("Collection name")}
          confirm={tr("Save")}
          onSubmit={async (name: string) => {
            await api.stackSaveCollection(name);
            notify({ text: tr("Saved collection “{name}”", { name }), tone: "ok" });
            setSaving(false);
          }}
          onClose={() => setSaving(false)}
        />
      )}
    </div>
  );
}
