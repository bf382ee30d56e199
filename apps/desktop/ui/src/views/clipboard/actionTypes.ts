// What the item actions need from the page around them, passed in so that the action lists
// stay plain functions.
import type { Item, PasteOutcome } from "../../bridge/types";

export type { PasteOutcome };
export type ClipItem = Item;

export interface ImageOptions {
  maxWidth: number | null;
  maxHeight: number | null;
  format: "keep" | "jpeg" | "webp" | "png";
  quality: number;
  targetKb: number | null;
  rotate: number;
}

export interface CatalogueAction {
  id: string;
  name: string;
  input: string;
}

export interface Notice {
  text: string;
  tone: "ok" | "error" | "info";
  action?: { label: string; run: () => void };
}

// The commands the actions send, named as the page's api object names them.
export interface ActionApi {
  paste(id: number, plain?: boolean): Promise<PasteOutcome>;
  copy(id: number, plain?: boolean): Promise<unknown>;
  pasteText(text: string): Promise<PasteOutcome>;
  imagePaste(id: number, options: ImageOptions, asFile: boolean): Promise<PasteOutcome>;
  runText(action: string, id: number): Promise<{ text: string }>;
  stackAdd(ids: number[]): Promise<number>;
  setFavorite(id: number, on: boolean): Promise<unknown>;
  setPinned(id: number, on: boolean): Promise<unknown>;
  exportItems(ids: number[], dir: string): Promise<string[]>;
  imageToClipboard(id: number, options: ImageOptions): Promise<unknown>;
  imagesPdf(ids: number[], outPath: string): Promise<number>;
  imagesZip(ids: number[], outPath: string): Promise<number>;
  imagesSave(ids: number[], dir: string): Promise<string[]>;
  filesZip(paths: string[], outPath: string): Promise<number>;
  fileExtract(path: string): Promise<{ folder: string; files: number; skipped: number }>;
  fileHash(path: string): Promise<string>;
  filesCompare(
    a: string,
    b: string,
  ): Promise<{ identical: boolean; sizeA: number; sizeB: number; sha256A: string; sha256B: string }>;
  copyText(text: string): Promise<unknown>;
  reveal(path: string): Promise<unknown>;
  openPath(path: string): Promise<unknown>;
  openTerminal(path: string): Promise<unknown>;
  remove(ids: number[]): Promise<number>;
}

export type GoOptions = { images?: number[]; preset?: string; paths?: string[] };

export type ItemDialog =
  | { kind: "edit"; item: ClipItem }
  | { kind: "title"; item: ClipItem }
  | { kind: "collection"; ids: number[] }
  | { kind: "info"; title: string; rows: [string, string][] }
  | { kind: "rename"; paths: string[] };

export interface ActionTools {
  api: ActionApi;
  notify(notice: Notice): void;
  handleOutcome(outcome: PasteOutcome): void;
  errorText(error: unknown): string;
  tr(text: string, values?: Record<string, string | number>): string;
  trPlural(count: number, one: string, other: string, values?: Record<string, string | number>): string;
  formatBytes(n: number): string;
  confirm(message: string): Promise<boolean>;
  pickFolder(title: string): Promise<string | null>;
  pickSavePath(title: string, defaultName: string, ext: string): Promise<string | null>;
  baseName(path: string): string;
  modKey: string;
  shiftKey: string;
}

// Runs an action body; any failure becomes an error notice.
export function guarded(
  tools: Pick<ActionTools, "notify" | "errorText">,
  body: () => Promise<unknown>,
): () => Promise<void> {
  return async () => {
    try {
      await body();
    } catch (error) {
      tools.notify({ text: tools.errorText(error), tone: "error" });
    }
  };
}
