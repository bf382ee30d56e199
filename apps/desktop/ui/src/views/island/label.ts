// The one-line label of an item in the island and the peek.
import type { Item } from "../../bridge/types";
import { baseName, showBidiControls } from "../../lib/format";

export function itemLabel(item: Pick<Item, "title" | "kind" | "files" | "preview">): string {
  if (item.title) return item.title;
  if (item.kind === "files") return item.files.length > 0 ? showBidiControls(baseName(item.files[0])) : "";
  return item.preview;
}

/** "Paste: …" tooltip text: the first 80 characters. */
export function pasteTip(text: string): string {
  return text.slice(0, 80);
}
