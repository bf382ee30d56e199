// JSON records the native side sends and accepts (the members the page reads).

export interface Settings {
  shortcut: string;
  queueShortcut: string;
  theme: "system" | "light" | "dark" | string;
  language: "system" | "de" | "en" | string;
  historyLimit: number;
  retentionDays: number;
  captureImages: boolean;
  maxImageMb: number;
  skipSecrets: boolean;
  skipConcealed: boolean;
  excludedApps: string[];
  pasteOnEnter: boolean;
  hideOnBlur: boolean;
  launchAtLogin: boolean;
  onboarded: boolean;
  showInDock: boolean;
  peekOnCopy: boolean;
  peekStyle: string;
  island: boolean;
  islandFace: string;
  afterPaste: string;
  opacity: number;
  aiModel: string;
}

export type ItemKind = "text" | "rich" | "url" | "code" | "color" | "table" | "image" | "files";

export interface ClipImage {
  path: string;
  thumb: string;
  width: number;
  height: number;
  bytes: number;
  hash: string;
}

export interface Item {
  id: number;
  kind: ItemKind;
  createdAt: number;
  usedAt: number;
  title: string | null;
  preview: string;
  text: string | null;
  html: string | null;
  hasHtml: boolean;
  files: string[];
  image: ClipImage | null;
  sourceApp: string | null;
  charCount: number;
  pinned: boolean;
  favorite: boolean;
  collections: number[];
}

// The history query as the native side reads it; members left out take their defaults.
export interface ListQuery {
  query?: string;
  kind?: string | null;
  favoritesOnly?: boolean;
  collection?: number | null;
  limit?: number;
  offset?: number;
}

export interface PasteOutcome {
  copied: boolean;
  pasted: boolean;
  needsPermission: boolean;
  message?: string | null;
}

export interface MonitorStatus {
  paused: boolean;
  /** Copies are not being saved: the disk holding the data folder is full. */
  storageFull?: boolean;
  pastePermission: string;
  platform: string;
  dataDir: string;
}

export interface StackState {
  items: Item[];
  cursor: number;
  nextId: number | null;
  removeAfterPaste: boolean;
  loopQueue: boolean;
}

export interface HistoryStats {
  items: number;
  images: number;
  imageBytes: number;
}

/** A record the page passes through without reading every member. */
export type Json = Record<string, unknown>;
