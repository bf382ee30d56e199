// The paste variants the preview pane suggests for one item, chosen by its kind.
import { guarded, type ActionTools, type ClipItem, type GoOptions, type ImageOptions } from "./actionTypes";
import {
  codeBlock,
  containsLink,
  csvText,
  hexToRgb,
  hslText,
  isImageFile,
  looksLikeJson,
  markdownTable,
  openableUrl,
  rgbText,
  urlHost,
} from "./conversions";

export interface SuggestedAction {
  id: string;
  label: string; // English; shown through tr
  tip: string; // English; shown through tr with tipValues
  tipValues?: Record<string, string>;
  icon: string;
  run: () => Promise<void>;
}

export const SUGGESTED_SHOWN = 6;
export const SMALL_IMAGE_WIDTH = 1280;

const IMAGE_DEFAULTS: ImageOptions = {
  maxWidth: null,
  maxHeight: null,
  format: "keep",
  quality: 85,
  targetKb: null,
  rotate: 0,
};

type ZipTools = Pick<ActionTools, "api" | "notify" | "tr" | "formatBytes" | "pickSavePath">;

export type SuggestTools = ZipTools &
  Pick<ActionTools, "handleOutcome" | "errorText" | "baseName"> & {
    go?: (view: string, options?: GoOptions) => void;
  };

export function suggestedActions(item: ClipItem, tools: SuggestTools): SuggestedAction[] {
  const { api, handleOutcome, go } = tools;
  const text = item.text ?? item.preview;
  const out: SuggestedAction[] = [];
  const add = (
    id: string,
    label: string,
    tip: string,
    icon: string,
    body: () => Promise<unknown>,
    tipValues?: Record<string, string>,
  ) => out.push({ id, label, tip, icon, run: guarded(tools, body), tipValues });
  const pasteText = async (t: string) => handleOutcome(await api.pasteText(t));
  const runAndPaste = async (action: string) => pasteText((await api.runText(action, item.id)).text);
  const imagePaste = async (options: Partial<ImageOptions>, asFile: boolean) =>
    handleOutcome(await api.imagePaste(item.id, { ...IMAGE_DEFAULTS, ...options }, asFile));

  add("paste", "Paste", "Paste into the app you were using", "clipboard", async () =>
    handleOutcome(await api.paste(item.id, false)),
  );

  switch (item.kind) {
    case "image": {
      if ((item.image?.width ?? 0) > SMALL_IMAGE_WIDTH) {
        add("img-small", "Paste smaller", "Scaled down to max 1280 px, pasted as an image", "shrink", () =>
          imagePaste({ maxWidth: 1280, maxHeight: 1280, format: "png" }, false),
        );
      }
      add(
        "img-jpg",
        "As JPG file",
        "Pasted as a JPG file (max 1600 px, ≤ 400 KB) – ideal as an email attachment",
        "file",
        () => imagePaste({ maxWidth: 1600, maxHeight: 1600, format: "jpeg", quality: 82, targetKb: 400 }, true),
      );
      add("img-webp", "As WebP file", "Pasted as a WebP file – small, for websites and chats", "file", () =>
        imagePaste({ format: "webp", quality: 82 }, true),
      );
      add("img-png", "As PNG file", "Pasted as a lossless PNG file", "file", () => imagePaste({ format: "png" }, true));
      if (go) {
        add(
          "img-studio",
          "Image Studio",
          "Resize, convert and compress with a live size preview",
          "sliders",
          async () => go("images", { images: [item.id] }),
        );
        const path = item.image?.path;
        if (path) {
          add(
            "img-workflow",
            "Run workflow…",
            "Send this image through a workflow (e.g. small copy + PDF to a folder)",
            "workflow",
            async () => go("actions", { paths: [path] }),
          );
        }
      }
      break;
    }
    case "url": {
      const host = urlHost(text);
      const link = `[${host}](${text.trim()})`;
      add("url-md", "As Markdown link", "Pastes {text}", "link", () => pasteText(link), { text: `[${host}](…)` });
      const open = openableUrl(text);
      if (open) add("url-open", "Open", "Open in your browser", "globe", () => api.openPath(open));
      add("url-host", "Paste domain only", "Pastes {text}", "globe", () => pasteText(host), { text: `“${host}”` });
      break;
    }
    case "color": {
      const rgb = hexToRgb(text);
      if (rgb) {
        add("color-rgb", "As RGB", "Pastes {text}", "palette", () => pasteText(rgbText(rgb)), { text: rgbText(rgb) });
        add("color-hsl", "As HSL", "Pastes {text}", "palette", () => pasteText(hslText(rgb)), { text: hslText(rgb) });
      }
      break;
    }
    case "table":
      add("table-md", "As Markdown table", "Converts the rows into a Markdown table and pastes it", "table", () =>
        pasteText(markdownTable(text)),
      );
      add("table-csv", "As CSV", "Comma-separated values, quoted where needed", "table", () =>
        pasteText(csvText(text)),
      );
      break;
    case "files": {
      const files = item.files;
      add(
        "files-path",
        files.length === 1 ? "Paste path" : "Paste paths",
        "Pastes the full path as text",
        "file-text",
        () => pasteText(files.join("\n")),
      );
      if (files.length > 0) {
        add("files-reveal", "Show in folder", "Reveal in the file manager", "folder", () => api.reveal(files[0]));
      }
      if (go) {
        add("files-workflow", "Run workflow…", "Send these files through a workflow", "workflow", async () =>
          go("actions", { paths: files }),
        );
        if (files.some(isImageFile)) {
          add("files-studio", "Image Studio", "Optimize the images", "sliders", async () =>
            go("images", { images: [item.id] }),
          );
        }
      }
      if (files.length > 0)
        add("files-zip", "ZIP…", "Pack into a ZIP archive", "archive", () =>
          zipFiles(files, tools, tools.baseName(files[0]).replace(/\.[^.]*$/, "")),
        );
      break;
    }
    case "code":
      add("code-md", "As code block", "Wraps the code in a Markdown ``` block", "braces", () =>
        pasteText(codeBlock(text)),
      );
      if (looksLikeJson(text))
        add("code-json", "Pretty JSON", "Formats the JSON and pastes it", "braces", () =>
          runAndPaste("text.json_pretty"),
        );
      add("code-clean", "Clean & paste", "Trimmed lines, single blank lines", "sparkles", () =>
        runAndPaste("text.clean"),
      );
      break;
    default:
      if (item.hasHtml) {
        add("plain", "Paste plain", "Without formatting", "remove-formatting", async () =>
          handleOutcome(await api.paste(item.id, true)),
        );
        add("md", "As Markdown", "Headings, links, lists and bold become Markdown", "file-text", () =>
          runAndPaste("text.markdown"),
        );
      }
      add("clean", "Clean & paste", "Plain text, trimmed lines, no odd spaces", "sparkles", () =>
        runAndPaste("text.clean"),
      );
      if (looksLikeJson(text))
        add("json", "Pretty JSON", "Formats the JSON and pastes it", "braces", () => runAndPaste("text.json_pretty"));
      if (containsLink(text))
        add("urls", "Extract links", "Pastes only the links, one per line", "link", () => runAndPaste("text.urls"));
      if (text.includes("@") && [...text].length > 40) {
        add("emails", "Extract emails", "Pastes only the email addresses", "at-sign", () => runAndPaste("text.emails"));
      }
  }
  return out;
}

// Asks where the ZIP goes, packs the files and says how big it came out.
export async function zipFiles(files: string[], tools: ZipTools, stem: string): Promise<void> {
  const { api, tr } = tools;
  const out = await tools.pickSavePath(tr("Save ZIP"), `${stem}.zip`, "zip");
  if (!out) return;
  const size = await api.filesZip(files, out);
  tools.notify({
    text: tr("ZIP saved · {size}", { size: tools.formatBytes(size) }),
    tone: "ok",
    action: { label: tr("Show"), run: () => void api.reveal(out).catch(() => {}) },
  });
}
