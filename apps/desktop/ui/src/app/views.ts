// The eight main views in navigation order, with the key that opens each together with Ctrl.
import type { LucideIcon } from "lucide-preact";
import { Clipboard, Droplets, Folder, Image, Layers, Settings, TextQuote, Workflow } from "lucide-preact";

export type ViewId =
  "clipboard" | "stack" | "collections" | "snippets" | "images" | "droplets" | "actions" | "settings";

export interface ViewEntry {
  id: ViewId;
  label: string; // English; shown through tr()
  icon: LucideIcon;
  key: string;
}

export const VIEWS: readonly ViewEntry[] = [
  { id: "clipboard", label: "Clipboard history", icon: Clipboard, key: "1" },
  { id: "stack", label: "Paste Stack – paste several items in order", icon: Layers, key: "2" },
  { id: "collections", label: "Collections", icon: Folder, key: "3" },
  { id: "snippets", label: "Snippets – reusable texts", icon: TextQuote, key: "4" },
  { id: "images", label: "Image Studio – resize, convert, compress", icon: Image, key: "5" },
  { id: "droplets", label: "Droplets – drop images, get results", icon: Droplets, key: "6" },
  { id: "actions", label: "Actions – workflows & terminal commands", icon: Workflow, key: "7" },
  { id: "settings", label: "Settings", icon: Settings, key: "," },
];

export function isViewId(value: unknown): value is ViewId {
  return typeof value === "string" && VIEWS.some((v) => v.id === value);
}
