// The small picture at the left of an item row: thumbnail, file badge or kind badge.
import { fileUrl } from "../bridge";
import { extensionOf } from "../lib/format";
import type { Item } from "../bridge/types";
import { KindBadge } from "./KindIcon";

type ThumbItem = Pick<Item, "kind" | "image" | "files" | "text" | "preview">;

// A picture whose file is gone leaves the checkerboard instead of a broken-image sign.
export const hideBroken = (e: Event) => ((e.currentTarget as HTMLImageElement).style.visibility = "hidden");

// The text of a files badge: "×n" for several files, else the extension (at most four letters).
export function filesBadgeText(files: readonly string[]): string {
  if (files.length > 1) return `×${files.length}`;
  const ext = extensionOf(files[0] ?? "");
  return ext ? ext.slice(0, 4).toUpperCase() : "FILE";
}

export function ItemThumb({ item, size = 30 }: { item: ThumbItem; size?: number }) {
  const box = { width: size, height: size, borderRadius: Math.round(size * 0.27) };
  if (item.kind === "image" && item.image) {
    return (
      <span class="item-thumb checker" style={box}>
        <img
          src={fileUrl(item.image.thumb || item.image.path)}
          alt=""
          loading="lazy"
          decoding="async"
          onError={hideBroken}
        />
      </span>
    );
  }
  if (item.kind === "files" && item.files.length > 0) {
    return (
      <span class="item-thumb is-files" style={box}>
        {filesBadgeText(item.files)}
      </span>
    );
  }
  return (
    <KindBadge
      kind={item.kind}
      color={item.kind === "color" ? (item.text ?? item.preview) : item.preview}
      size={size}
    />
  );
}
