// The icons a workflow or droplet may name; any other name shows the view's own icon.
import type { LucideIcon } from "lucide-preact";
import {
  Archive,
  FileText,
  Folder,
  Globe,
  Image,
  Mail,
  Pen,
  Shrink,
  SquareTerminal,
  Type,
  Workflow,
} from "lucide-preact";

export const WORKFLOW_ICONS: Readonly<Record<string, LucideIcon>> = {
  workflow: Workflow,
  image: Image,
  "file-text": FileText,
  archive: Archive,
  mail: Mail,
  globe: Globe,
  folder: Folder,
  terminal: SquareTerminal,
};

export const DROPLET_ICONS: Readonly<Record<string, LucideIcon>> = {
  globe: Globe,
  shrink: Shrink,
  image: Image,
  mail: Mail,
  "file-text": FileText,
  pen: Pen,
  archive: Archive,
  text: Type,
};

export function iconFor(table: Readonly<Record<string, LucideIcon>>, name: string, fallback: LucideIcon): LucideIcon {
  return Object.prototype.hasOwnProperty.call(table, name) ? table[name] : fallback;
}
