// The icons of the item actions, named by role.
import {
  Archive, AtSign, Braces, Clipboard, Copy, Download, File, FileText, Folder, FolderPlus, GitCompare, Globe, Hash,
  Image, Layers, Link, Palette, Pencil, Pin, RemoveFormatting, RotateCw, Shrink, SlidersHorizontal, Sparkles, Star,
  Table, Terminal, Trash2, Type, Workflow, X, type LucideIcon,
} from "lucide-preact";

const ICONS: Record<string, LucideIcon> = {
  archive: Archive, "at-sign": AtSign, braces: Braces, clipboard: Clipboard, copy: Copy, download: Download,
  file: File, "file-text": FileText, folder: Folder, "folder-plus": FolderPlus, "git-compare": GitCompare,
  globe: Globe, hash: Hash, image: Image, layers: Layers, link: Link, palette: Palette, pencil: Pencil, pin: Pin,
  "remove-formatting": RemoveFormatting, "rotate-cw": RotateCw, shrink: Shrink, sliders: SlidersHorizontal,
  sparkles: Sparkles, star: Star, table: Table, terminal: Terminal, trash: Trash2, type: Type, workflow: Workflow, x: X,
};

export function ActionIcon({ name, size = 14 }: { name: string; size?: number }) {
  const Icon = ICONS[name] ?? Sparkles;
  return <Icon size={size} aria-hidden="true" />;
}
