// The preview pane's view of one item: the content by kind and a list of details.
import { useEffect, useState } from "preact/hooks";
import { ExternalLink, FolderOpen } from "lucide-preact";
import { errorText, fileUrl } from "../bridge";
import { api } from "../bridge/api";
import type { Item } from "../bridge/types";
import {
  baseName,
  dirName,
  excerpt,
  extensionOf,
  formatBytes,
  kindLabel,
  relativeTime,
  systemNumber,
} from "../lib/format";
import { tr, trPlural } from "../texts";
import { openableUrl, previewRgb, rgbText, tableRows, urlHost } from "../views/clipboard/conversions";
import { Button } from "./Button";
import { FileName } from "./FileName";
import { hideBroken } from "./ItemThumb";
import { KindIcon, cssColor } from "./KindIcon";
import { notify } from "./notices";
import "./items.css";

export interface CollectionName {
  id: number;
  name: string;
}

const TABLE_ROW_LIMIT = 200;
// Many screens of the box; the whole text is still what gets pasted and copied.
const TEXT_LIMIT = 20_000;
const USED_LATER_MS = 60_000;

function run(body: () => Promise<unknown>) {
  body().catch((e) => notify({ text: errorText(e), tone: "error" }));
}

function Content({ item, text }: { item: Item; text: string }) {
  switch (item.kind) {
    case "image":
      return item.image ? (
        <div class="preview-image checker">
          <img src={fileUrl(item.image.path)} alt="" onError={hideBroken} />
        </div>
      ) : null;
    case "color": {
      const value = text.trim();
      const swatch = cssColor(value);
      const rgb = previewRgb(value);
      return (
        <div class="preview-color">
          <div class="preview-swatch" style={swatch ? { background: swatch } : undefined} />
          <div class="preview-color-text mono">{value}</div>
          {rgb && <div class="preview-color-rgb mono">{rgbText(rgb)}</div>}
        </div>
      );
    }
    case "table": {
      const rows = tableRows(text).slice(0, TABLE_ROW_LIMIT);
      return (
        <div class="preview-table scroll">
          <table>
            <tbody>
              {rows.map((cells, r) => (
                <tr key={r}>{cells.map((c, i) => (r === 0 ? <th key={i}>{c}</th> : <td key={i}>{c}</td>))}</tr>
              ))}
            </tbody>
          </table>
        </div>
      );
    }
    case "files":
      return (
        <div class="preview-files scroll">
          {item.files.map((path) => (
            <div class="preview-file" key={path}>
              <span class="file-ext">{extensionOf(path).slice(0, 4).toUpperCase() || "—"}</span>
              <div class="preview-file-names">
                <div class="preview-file-name">
                  <FileName name={baseName(path)} />
                </div>
                <div class="preview-file-dir">
                  <FileName name={dirName(path)} />
                </div>
              </div>
              <Button size="sm" variant="ghost" onClick={() => run(() => api.reveal(path))}>
                <FolderOpen size={13} />
                {tr("Show in folder")}
              </Button>
            </div>
          ))}
        </div>
      );
    case "url": {
      let valid = true;
      try {
        new URL(text.trim().startsWith("www.") ? `https://${text.trim()}` : text.trim());
      } catch {
        valid = false;
      }
      const open = openableUrl(text);
      return (
        <div class="preview-url">
          <div class="preview-host">{valid ? urlHost(text) : tr("Link")}</div>
          <div class="preview-address">{text}</div>
          {open && (
            <Button size="sm" onClick={() => run(() => api.openPath(open))}>
              <ExternalLink size={13} />
              {tr("Open in browser")}
            </Button>
          )}
        </div>
      );
    }
    default:
      return <div class={`preview-text${item.kind === "code" ? " mono" : ""}`}>{excerpt(text, TEXT_LIMIT)}</div>;
  }
}

export function ItemPreview({ item, collections }: { item: Item; collections: readonly CollectionName[] }) {
  const [full, setFull] = useState<Item | null>(null);
  useEffect(() => {
    let live = true;
    setFull(null);
    api.get(item.id).then(
      (answer) => live && setFull(answer),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [item.id, item.usedAt]);

  const shown = full && full.id === item.id ? full : item;
  const text = shown.text ?? shown.preview;
  const names = shown.collections
    .map((id) => collections.find((c) => c.id === id)?.name)
    .filter((n): n is string => !!n);
  const details: [string, preact.ComponentChildren][] = [
    [
      tr("Type"),
      <span class="detail-kind">
        <KindIcon kind={shown.kind} size={13} />
        {kindLabel(shown.kind)}
        {shown.hasHtml && shown.kind !== "rich" ? " + HTML" : ""}
      </span>,
    ],
  ];
  if (shown.image) {
    details.push([tr("Size"), `${shown.image.width} × ${shown.image.height} · ${formatBytes(shown.image.bytes)}`]);
  }
  if (shown.kind !== "image" && shown.kind !== "files") {
    details.push([
      tr("Length"),
      trPlural(shown.charCount, "{n} character", "{n} characters", { n: systemNumber(shown.charCount) }),
    ]);
  }
  details.push([tr("Source"), shown.sourceApp || "—"]);
  let copied = relativeTime(shown.createdAt);
  if (shown.usedAt - shown.createdAt > USED_LATER_MS)
    copied += " · " + tr("used {when}", { when: relativeTime(shown.usedAt) });
  details.push([tr("Copied"), copied]);
  if (names.length > 0) details.push([tr("Collections"), names.join(", ")]);

  return (
    <div class="item-preview">
      <div class={`preview-box${shown.kind === "image" && shown.image ? " is-image" : " scroll"}`}>
        <Content item={shown} text={text} />
      </div>
      <dl class="preview-details">
        {details.map(([label, value]) => (
          <div class="detail" key={label}>
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}
