// One history entry as a 46-pixel row, shared by the clipboard, stack and collections views and
// the peek and island pages.
import type { ComponentChildren } from "preact";
import { Pin, Star, Trash2 } from "lucide-preact";
import type { Item } from "../bridge/types";
import { baseName, relativeTime } from "../lib/format";
import { tr } from "../texts";
import { FileName } from "./FileName";
import { ItemThumb } from "./ItemThumb";
import "./items.css";

type RowItem = Pick<
  Item,
  "id" | "kind" | "title" | "preview" | "files" | "image" | "text" | "sourceApp" | "usedAt" | "pinned" | "favorite"
>;

export interface ItemRowProps {
  item: RowItem;
  active?: boolean;
  selected?: boolean;
  index?: number; // 1-based position, shown when given
  dragHandle?: ComponentChildren;
  marks?: ComponentChildren; // extra controls at the right
  onClick?: (e: MouseEvent) => void;
  onDoubleClick?: (e: MouseEvent) => void;
  onDelete?: () => void;
  rowProps?: Record<string, unknown>;
}

export function rowTitle(item: Pick<Item, "title" | "kind" | "files" | "preview">): string {
  if (item.title) return item.title;
  if (item.kind === "files" && item.files.length === 1) return baseName(item.files[0]) || "—";
  return item.preview || "—";
}

export function ItemRow({
  item,
  active,
  selected,
  index,
  dragHandle,
  marks,
  onClick,
  onDoubleClick,
  onDelete,
  rowProps,
}: ItemRowProps) {
  const second = item.title ? item.preview : item.sourceApp || tr("Clipboard");
  // File names come from outside: shown isolated, their direction controls written out.
  const names = (text: string) => (item.kind === "files" ? <FileName name={text} /> : text);
  return (
    <div
      class={`row item-row${active ? " is-highlighted" : ""}${selected ? " is-selected" : ""}`}
      role="option"
      aria-selected={active ? "true" : "false"}
      data-item-id={item.id}
      onMouseDown={onClick}
      onDblClick={onDoubleClick}
      {...rowProps}
    >
      {dragHandle}
      {index !== undefined && <span class="row-index">{index}</span>}
      <ItemThumb item={item} />
      <div class="row-lines">
        <div class={`row-title${item.kind === "code" ? " mono" : ""}${item.title ? " is-titled" : ""}`}>
          {names(rowTitle(item))}
        </div>
        <div class="row-sub">
          <span class="row-sub-text">{item.title ? names(second) : second}</span>
          <span class="row-sub-sep">·</span>
          <span class="row-sub-time">{relativeTime(item.usedAt)}</span>
        </div>
      </div>
      <div class="row-marks">
        {item.pinned && <Pin size={12} class="mark-pin" aria-label={tr("Pinned")} />}
        {item.favorite && <Star size={12} class="mark-star" fill="currentColor" aria-label={tr("Favorites")} />}
        {selected && !active && <span class="mark-dot" />}
        {marks}
        {onDelete && (
          <button
            type="button"
            class="row-trash"
            title={tr("Delete Entry")}
            aria-label={tr("Delete Entry")}
            onMouseDown={(e) => e.stopPropagation()}
            onClick={(e) => {
              e.stopPropagation();
              onDelete();
            }}
          >
            <Trash2 size={13} />
          </button>
        )}
      </div>
    </div>
  );
}
