// The icon of a palette command by name; unknown names draw sparkles.
import {
  Archive, ArrowDownToLine, AtSign, Binary, Braces, CaseLower, CaseSensitive, CaseUpper, Clipboard, Droplets,
  Eraser, File, FileText, Folder, FolderPlus, Globe, Image, Layers, Link, ListChecks, Mail, Pause, Percent, Plus,
  Power, RemoveFormatting, Scaling, Settings, Shrink, SlidersHorizontal, Sparkles, SquareTerminal, Star, Terminal,
  TextQuote, Trash2, Type, Workflow, type LucideIcon,
} from "lucide-preact";

const ICONS: Record<string, LucideIcon> = {
  archive: Archive, "arrow-down-to-line": ArrowDownToLine, "at-sign": AtSign, binary: Binary, braces: Braces,
  "case-lower": CaseLower, "case-sensitive": CaseSensitive, "case-upper": CaseUpper, clipboard: Clipboard,
  droplets: Droplets, eraser: Eraser, file: File, "file-text": FileText, folder: Folder, "folder-plus": FolderPlus,
  image: Image, layers: Layers, link: Link, "list-checks": ListChecks, pause: Pause, percent: Percent, plus: Plus,
  power: Power, "remove-formatting": RemoveFormatting, scaling: Scaling, settings: Settings, shrink: Shrink,
  sliders: SlidersHorizontal, sparkles: Sparkles, "square-terminal": SquareTerminal, star: Star, terminal: Terminal,
  "text-quote": TextQuote, trash: Trash2, type: Type, workflow: Workflow, mail: Mail, globe: Globe,
};

export function CommandIcon({ name, size = 15 }: { name: string; size?: number }) {
  const Icon = ICONS[name] ?? Sparkles;
  return <Icon size={size} />;
}
