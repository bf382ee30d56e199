// Output folder paths split into a standard folder plus one new sub-folder, and joined back.
import { standardFolders as lookUpStandardFolders } from "../../bridge";
import { tr } from "../../texts";

export interface StandardFolder {
  id: "desktop" | "downloads" | "documents" | "pictures";
  label: string; // English; shown through tr()
  path: string;
}

export interface SplitPath {
  /** The chosen folder: a standard folder's path, or the value itself. */
  folder: string | null;
  /** The standard folder the value lies in (or is), if any. */
  standard: StandardFolder | null;
  /** One new folder name directly inside the standard folder, or null. */
  sub: string | null;
}

const ORDER: ReadonlyArray<readonly [StandardFolder["id"], string]> = [
  ["desktop", "Desktop"],
  ["downloads", "Downloads"],
  ["documents", "Documents"],
  ["pictures", "Pictures"],
];

function trimSeparators(path: string): string {
  return path.replace(/[\\/]+$/, "");
}

/** The shell's answer in display order; folders it could not find are left out. */
export function standardFolderList(answer: Partial<Record<StandardFolder["id"], string | null>>): StandardFolder[] {
  const list: StandardFolder[] = [];
  for (const [id, label] of ORDER) {
    const path = answer[id];
    if (typeof path === "string" && trimSeparators(path) !== "") list.push({ id, label, path: trimSeparators(path) });
  }
  return list;
}

let shared: Promise<StandardFolder[]> | null = null;

/** Looked up once per page and shared by every picker; a failed lookup gives no folders. */
export function loadStandardFolders(): Promise<StandardFolder[]> {
  shared ??= lookUpStandardFolders().then(
    (answer) => standardFolderList(answer ?? {}),
    () => [],
  );
  return shared;
}

export function splitOutputPath(value: string | null, folders: readonly StandardFolder[]): SplitPath {
  if (value === null || value === "") return { folder: null, standard: null, sub: null };
  for (const standard of folders) {
    if (value === standard.path) return { folder: standard.path, standard, sub: null };
    const rest = value.slice(standard.path.length);
    if (value.startsWith(standard.path) && (rest[0] === "/" || rest[0] === "\\")) {
      const name = rest.slice(1);
      if (name !== "" && !/[\\/]/.test(name)) return { folder: standard.path, standard, sub: name };
    }
  }
  return { folder: value, standard: null, sub: null };
}

/** The cleaned folder name, or "" when nothing usable is left ("." and ".." would leave the folder). */
export function cleanSubfolder(name: string): string {
  const cleaned = name.replace(/[/\\:]/g, "-").trim();
  return cleaned === "." || cleaned === ".." ? "" : cleaned;
}

export function joinSubfolder(folder: string, name: string): string {
  const cleaned = cleanSubfolder(name);
  if (cleaned === "") return folder;
  const separator = folder.includes("\\") && !folder.includes("/") ? "\\" : "/";
  return `${folder}${separator}${cleaned}`;
}

export function standardLabel(folder: StandardFolder): string {
  return tr(folder.label);
}
