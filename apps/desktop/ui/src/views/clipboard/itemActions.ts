// Everything the action menu offers for the selected (or highlighted) items, in menu order.
import { systemNumber } from "../../lib/format";
import {
  guarded,
  type ActionTools,
  type CatalogueAction,
  type ClipItem,
  type GoOptions,
  type ItemDialog,
} from "./actionTypes";
import { isImageFile } from "./conversions";
import { zipFiles } from "./suggestedActions";

export type ActionSection = "Item" | "Text Actions" | "Images" | "Automation" | "Files" | "Danger";

export interface MenuAction {
  id: string;
  section: ActionSection;
  label: string; // already translated
  icon: string;
  kbd?: string;
  danger?: boolean;
  run: () => Promise<void>;
}

export type MenuTools = ActionTools & {
  go: (view: string, options?: GoOptions) => void;
  openDialog: (dialog: ItemDialog) => void;
  clearSelection: () => void; // clears the selection and reloads the list
};

// Deleting more than this many entries asks first.
export const DELETE_WITHOUT_ASKING = 3;

const ROTATE_OPTIONS = {
  maxWidth: null,
  maxHeight: null,
  format: "png",
  quality: 92,
  targetKb: null,
  rotate: 90,
} as const;

export function itemActions(
  items: readonly ClipItem[],
  catalogue: readonly CatalogueAction[],
  tools: MenuTools,
): MenuAction[] {
  const { api, tr, trPlural, notify, modKey, shiftKey } = tools;
  const out: MenuAction[] = [];
  const add = (
    section: ActionSection,
    id: string,
    label: string,
    icon: string,
    body: () => Promise<unknown>,
    extra: Partial<MenuAction> = {},
  ) => out.push({ id, section, label, icon, run: guarded(tools, body), ...extra });
  const ok = (text: string, action?: { label: string; run: () => void }) => notify({ text, tone: "ok", action });
  const show = (path: string) => ({ label: tr("Show"), run: () => void api.reveal(path).catch(() => {}) });
  const reloaded = (body: () => Promise<unknown>) => async () => {
    await body();
    tools.clearSelection();
  };

  const ids = items.map((i) => i.id);
  const single = items.length === 1 ? items[0] : null;
  const textual = single && single.kind !== "image" && single.kind !== "files" ? single : null;
  const files = items.flatMap((i) => i.files);
  const imageIds = items.filter((i) => (i.kind === "image" && i.image) || i.files.some(isImageFile)).map((i) => i.id);
  const imagePaths = items.flatMap((i) => (i.kind === "image" && i.image ? [i.image.path] : []));
  const workflowPaths = [...imagePaths, ...files];

  // Item
  if (single) {
    add("Item", "paste", tr("Paste"), "clipboard", async () => tools.handleOutcome(await api.paste(single.id, false)), {
      kbd: "↵",
    });
    add(
      "Item",
      "copy",
      tr("Copy to Clipboard"),
      "copy",
      async () => {
        await api.copy(single.id, false);
        ok(tr("Copied"));
      },
      { kbd: `${modKey}+↵` },
    );
    if (single.hasHtml) {
      add(
        "Item",
        "paste-plain",
        tr("Paste as Plain Text"),
        "remove-formatting",
        async () => tools.handleOutcome(await api.paste(single.id, true)),
        { kbd: `${shiftKey}+↵` },
      );
    }
  }
  add(
    "Item",
    "stack",
    items.length > 1 ? tr("Add {n} to Paste Stack", { n: items.length }) : tr("Add to Paste Stack"),
    "layers",
    reloaded(async () => {
      const added = await api.stackAdd(ids);
      ok(added === 0 ? tr("Already in the stack") : tr("Added {n} to the stack", { n: added }));
    }),
    { kbd: `${modKey}+S` },
  );
  add(
    "Item",
    "collection",
    tr("Add to Collection…"),
    "folder-plus",
    async () => tools.openDialog({ kind: "collection", ids }),
    { kbd: `${modKey}+L` },
  );
  if (single) {
    add(
      "Item",
      "fav",
      single.favorite ? tr("Remove Favorite") : tr("Favorite"),
      "star",
      reloaded(() => api.setFavorite(single.id, !single.favorite)),
      { kbd: `${modKey}+D` },
    );
    add(
      "Item",
      "pin",
      single.pinned ? tr("Unpin") : tr("Pin to Top"),
      "pin",
      reloaded(() => api.setPinned(single.id, !single.pinned)),
      { kbd: `${modKey}+P` },
    );
    add("Item", "title", tr("Set Title…"), "type", async () => tools.openDialog({ kind: "title", item: single }));
  }
  if (textual) {
    add("Item", "edit", tr("Edit Text…"), "pencil", async () => tools.openDialog({ kind: "edit", item: textual }), {
      kbd: `${modKey}+E`,
    });
  }
  add("Item", "export", tr("Export to Folder…"), "folder", async () => {
    const dir = await tools.pickFolder(tr("Export to folder"));
    if (!dir) return;
    const written = await api.exportItems(ids, dir);
    ok(trPlural(written.length, "Exported {n} file", "Exported {n} files"));
  });

  // Text Actions
  if (textual) {
    for (const action of catalogue) {
      if (action.input !== "text") continue;
      const name = tr(action.name);
      add(
        "Text Actions",
        action.id,
        name,
        "sparkles",
        reloaded(async () => {
          const { text } = await api.runText(action.id, textual.id);
          const length = [...text].length;
          ok(
            trPlural(length, "{action}: result copied ({n} char)", "{action}: result copied ({n} chars)", {
              action: name,
              n: systemNumber(length),
            }),
          );
        }),
      );
    }
  }

  // Images
  if (imageIds.length > 0) {
    const studio = (preset?: string) => async () =>
      tools.go("images", preset ? { images: imageIds, preset } : { images: imageIds });
    add("Images", "studio", tr("Optimize in Image Studio…"), "sliders", studio());
    add("Images", "convert-webp", tr("Convert to WebP…"), "image", studio("web"));
    add("Images", "compress", tr("Compress for Email…"), "shrink", studio("email"));
    if (single && single.kind === "image" && single.image) {
      add(
        "Images",
        "rotate",
        tr("Rotate 90° to Clipboard"),
        "rotate-cw",
        reloaded(async () => {
          await api.imageToClipboard(single.id, { ...ROTATE_OPTIONS });
          ok(tr("Rotated image copied"));
        }),
      );
    }
    add("Images", "pdf", tr("Combine to PDF…"), "file-text", async () => {
      const out = await tools.pickSavePath(tr("Save PDF"), `${tr("Images")}.pdf`, "pdf");
      if (!out) return;
      const size = await api.imagesPdf(imageIds, out);
      ok(tr("PDF saved · {size}", { size: tools.formatBytes(size) }), show(out));
    });
    add("Images", "zip-images", tr("Export Images as ZIP…"), "archive", async () => {
      const out = await tools.pickSavePath(tr("Save ZIP"), `${tr("Images")}.zip`, "zip");
      if (!out) return;
      const size = await api.imagesZip(imageIds, out);
      ok(tr("ZIP saved · {size}", { size: tools.formatBytes(size) }), show(out));
    });
    add("Images", "save-images", tr("Save Images to Folder…"), "download", async () => {
      const dir = await tools.pickFolder(tr("Save images to"));
      if (!dir) return;
      const saved = await api.imagesSave(imageIds, dir);
      ok(trPlural(saved.length, "Saved {n} image", "Saved {n} images"), saved[0] ? show(saved[0]) : undefined);
    });
  }

  // Automation
  if (workflowPaths.length > 0) {
    add("Automation", "workflow", tr("Run Workflow…"), "workflow", async () =>
      tools.go("actions", { paths: workflowPaths }),
    );
  }

  // Files
  if (files.length > 0) {
    const several = files.length > 1;
    add("Files", "reveal", tr("Show in Folder"), "folder", () => api.reveal(files[0]));
    add("Files", "copy-path", several ? tr("Copy Paths") : tr("Copy Path"), "copy", async () => {
      await api.copyText(files.join("\n"));
      ok(tr("Path copied"));
    });
    add("Files", "copy-name", several ? tr("Copy Filenames") : tr("Copy Filename"), "copy", async () => {
      await api.copyText(files.map(tools.baseName).join("\n"));
      ok(tr("Name copied"));
    });
    add("Files", "zip", tr("ZIP Archive…"), "archive", () => zipFiles(files, tools, tr("Archive")));
    if (files.length === 1 && /\.zip$/i.test(files[0])) {
      add("Files", "extract", tr("Extract Archive"), "archive", async () => {
        const r = await api.fileExtract(files[0]);
        let text = trPlural(r.files, "Extracted {n} file", "Extracted {n} files");
        if (r.skipped !== 0)
          text += " " + trPlural(r.skipped, "({n} unsafe entry skipped)", "({n} unsafe entries skipped)");
        ok(text, show(r.folder));
      });
    }
    if (files.length === 1) {
      add("Files", "hash", tr("SHA-256 Checksum"), "hash", async () => {
        const sum = await api.fileHash(files[0]);
        tools.openDialog({
          kind: "info",
          title: "SHA-256",
          rows: [
            [tr("File"), files[0]],
            ["SHA-256", sum],
          ],
        });
      });
    }
    if (files.length === 2) {
      add("Files", "compare", tr("Compare Files"), "git-compare", async () => {
        const r = await api.filesCompare(files[0], files[1]);
        tools.openDialog({
          kind: "info",
          title: r.identical ? tr("Files are identical") : tr("Files differ"),
          rows: [
            [`A · ${tools.formatBytes(r.sizeA)}`, r.sha256A],
            [`B · ${tools.formatBytes(r.sizeB)}`, r.sha256B],
          ],
        });
      });
    }
    add("Files", "rename", tr("Batch Rename…"), "pencil", async () =>
      tools.openDialog({ kind: "rename", paths: files }),
    );
    add("Files", "terminal", tr("Open Terminal Here"), "terminal", () => api.openTerminal(files[0]));
  }

  // Danger
  add(
    "Danger",
    "delete",
    items.length > 1 ? tr("Delete {n} Entries", { n: items.length }) : tr("Delete Entry"),
    "trash",
    async () => {
      if (
        items.length > DELETE_WITHOUT_ASKING &&
        !(await tools.confirm(tr("Delete {n} entries from the history?", { n: items.length })))
      )
        return;
      await api.remove(ids);
      tools.clearSelection();
    },
    { kbd: `${modKey}+⌫`, danger: true },
  );
  add("Danger", "unselect", tr("Clear Selection"), "x", async () => tools.clearSelection());
  return out;
}
