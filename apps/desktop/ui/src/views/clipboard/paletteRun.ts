// What running a palette command row does in the clipboard view.
import { systemNumber } from "../../lib/format";
import type { ActionTools, ClipItem, GoOptions } from "./actionTypes";

export interface PaletteHitLike {
  command: { id: string; title: string };
  arg?: string;
}

export interface PaletteContext {
  tools: ActionTools;
  selected: readonly ClipItem[]; // the selected items (no current item while a command row is highlighted)
  items: readonly ClipItem[]; // the loaded list
  paused: boolean;
  go(view: string, options?: GoOptions): void;
  setPaused(paused: boolean): void;
  setQuery(query: string): void;
  setFilter(filter: string | null): void;
  clearHistory(): void;
  openMenuOn(item: ClipItem): void; // highlight the item and open the action menu
  pasteNext(): Promise<void>;
  quit(): Promise<unknown>;
  stackClear(): Promise<unknown>;
}

const FILTERS: Record<string, string> = {
  "filter.images": "image",
  "filter.links": "url",
  "filter.text": "text",
  "filter.files": "files",
  "filter.favorites": "favorites",
};

const IMAGE_PRESETS: Record<string, (arg?: string) => string | undefined> = {
  "images.compress": () => "small",
  "images.resize": (arg) => `resize:${arg ?? "1920"}`,
  "images.webp": () => "web",
  "images.jpg": () => "convert:jpeg",
  "images.pdf": () => "pdf",
  "images.studio": () => undefined,
};

const isTextual = (i: ClipItem) => i.kind !== "image" && i.kind !== "files";

export async function runPaletteCommand(hit: PaletteHitLike, ctx: PaletteContext): Promise<void> {
  const { tools } = ctx;
  const { tr, trPlural } = tools;
  const id = hit.command.id;
  try {
    if (id.startsWith("view.")) return ctx.go(id.slice("view.".length));
    if (id === "commands.saved") return ctx.go("actions", { tab: "terminal" } as GoOptions);
    if (id === "workflow.new") return ctx.go("actions", { tab: "workflows", newWorkflow: true } as GoOptions);
    if (id in FILTERS) {
      ctx.setQuery("");
      ctx.setFilter(FILTERS[id]);
      return;
    }
    if (id.startsWith("text.")) {
      const target = ctx.selected.find(isTextual) ?? ctx.items.find(isTextual);
      if (!target) {
        tools.notify({ text: tr("Copy some text first – there is no text entry yet."), tone: "info" });
        return;
      }
      const { text } = await tools.api.runText(id, target.id);
      ctx.setQuery("");
      const length = [...text].length;
      tools.notify({
        text: trPlural(
          length,
          "{action} applied to “{text}” – result copied ({n} char)",
          "{action} applied to “{text}” – result copied ({n} chars)",
          {
            action: hit.command.title,
            text: [...target.preview].slice(0, 40).join(""),
            n: systemNumber(length),
          },
        ),
        tone: "ok",
      });
      return;
    }
    if (id === "clipboard.pause") return ctx.setPaused(!ctx.paused);
    if (id === "clipboard.clear") {
      ctx.setQuery("");
      return ctx.clearHistory();
    }
    if (id in IMAGE_PRESETS) {
      const images = ctx.selected.filter((i) => i.kind === "image").map((i) => i.id);
      const preset = IMAGE_PRESETS[id](hit.arg);
      return ctx.go("images", preset ? { images, preset } : { images });
    }
    if (id === "stack.next") return await ctx.pasteNext();
    if (id === "stack.clear") {
      await ctx.stackClear();
      tools.notify({ text: tr("Paste stack cleared"), tone: "ok" });
      return;
    }
    if (id === "collection.new") return ctx.go("collections", { newCollection: true } as GoOptions);
    if (id === "snippet.new") return ctx.go("snippets", { newSnippet: true } as GoOptions);
    if (id === "files.terminal" || id === "files.zip") {
      const holder =
        ctx.selected.find((i) => i.files.length > 0) ?? ctx.items.find((i) => i.kind === "files" && i.files.length > 0);
      if (!holder) {
        tools.notify({ text: tr("Copy a file in the file manager first."), tone: "info" });
        return;
      }
      if (id === "files.terminal") {
        await tools.api.openTerminal(holder.files[0]);
        return;
      }
      ctx.setQuery("");
      return ctx.openMenuOn(holder);
    }
    if (id === "app.quit") await ctx.quit();
  } catch (error) {
    tools.notify({ text: tools.errorText(error), tone: "error" });
  }
}
