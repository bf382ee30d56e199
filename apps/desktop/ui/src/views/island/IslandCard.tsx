// The open island's card: the latest entries to paste, each with its action row.
import { Check, MoreHorizontal, Trash2 } from "lucide-preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import type { Item } from "../../bridge/types";
import { ItemThumb } from "../../components/ItemThumb";
import { relativeTime } from "../../lib/format";
import { useBusy } from "../../lib/useBusy";
import { tr } from "../../texts";
import { ActionIcon } from "../clipboard/ActionIcon";
import type { SuggestedAction } from "../clipboard/suggestedActions";
import { itemLabel, pasteTip } from "./label";

export interface Note {
  text: string;
  tone: "info" | "ok" | "error";
}

export interface IslandCardProps {
  recent: Item[];
  expanded: number | null;
  note: Note | null;
  needsPermission: boolean;
  actionsFor: (item: Item) => SuggestedAction[];
  onPaste: (item: Item) => void;
  onCopy: (item: Item) => Promise<void>;
  onToggle: (id: number) => void;
  onDelete: (id: number) => void;
  onAllow: () => void;
  onHeight: (height: number) => void;
}

export function IslandCard(p: IslandCardProps) {
  const box = useRef<HTMLDivElement>(null);
  const { busy, run } = useBusy();
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const report = () => p.onHeight(Math.ceil(el.scrollHeight));
    report();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(report);
    observer.observe(el);
    return () => observer.disconnect();
  });
  return (
    <div class="island-card island-fade">
      <div ref={box} class="island-card-content">
        <div class="island-heading">{tr("Click to paste")}</div>
        {p.recent.length === 0 && <div class="island-empty muted">{tr("Nothing copied yet.")}</div>}
        {p.recent.map((item) => {
          const label = itemLabel(item);
          const open = p.expanded === item.id;
          return (
            <div key={item.id} class="island-entry">
              <div class="island-row">
                <button
                  type="button"
                  class="island-paste"
                  title={tr("Paste: {text}", { text: pasteTip(label) })}
                  onClick={() => p.onPaste(item)}
                >
                  <ItemThumb item={item} size={30} />
                  <span class="island-row-text">
                    <span class={`island-label${item.kind === "code" ? " mono" : ""}`}>{label}</span>
                    <span class="island-sub muted">
                      {item.sourceApp ? `${item.sourceApp} · ` : ""}
                      {relativeTime(item.usedAt)}
                    </span>
                  </span>
                </button>
                <button
                  type="button"
                  class={`icon-btn${open ? " is-active" : ""}`}
                  title={tr("More actions")}
                  aria-label={tr("More actions")}
                  aria-expanded={open}
                  onClick={() => p.onToggle(item.id)}
                >
                  <MoreHorizontal size={15} />
                </button>
                <button
                  type="button"
                  class="icon-btn"
                  title={tr("Delete Entry")}
                  aria-label={tr("Delete Entry")}
                  onClick={() => p.onDelete(item.id)}
                >
                  <Trash2 size={14} />
                </button>
              </div>
              {open && (
                <div class="island-actions">
                  {p
                    .actionsFor(item)
                    .filter((a) => a.id !== "paste")
                    .map((a) => (
                      <button
                        key={a.id}
                        type="button"
                        class="btn btn-sm"
                        disabled={busy}
                        title={tr(a.tip, a.tipValues)}
                        onClick={() => void run(a.run)}
                      >
                        <ActionIcon name={a.icon} size={13} />
                        {tr(a.label)}
                      </button>
                    ))}
                  <button
                    type="button"
                    class="btn btn-sm"
                    disabled={busy}
                    title={tr("Copy to the clipboard without pasting")}
                    onClick={() => void run(() => p.onCopy(item))}
                  >
                    <Check size={13} />
                    {tr("Copy only")}
                  </button>
                </div>
              )}
            </div>
          );
        })}
        {p.note && <div class={`island-note tone-${p.note.tone}`}>{p.note.text}</div>}
        {p.needsPermission && (
          <div class="island-permission">
            <span>{tr("This desktop does not let VORLIX press keys: a click only copies – then press Ctrl+V.")}</span>
            <button type="button" class="btn btn-sm btn-primary" onClick={p.onAllow}>
              {tr("Allow…")}
            </button>
          </div>
        )}
      </div>
    </div>
  );
}
