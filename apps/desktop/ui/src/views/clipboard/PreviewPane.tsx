// The right-hand pane: the highlighted row, or a summary of the selected items.
import { Sparkles } from "lucide-preact";
import { fileUrl } from "../../bridge";
import type { Item } from "../../bridge/types";
import { Button } from "../../components/Button";
import { ItemPreview } from "../../components/ItemPreview";
import { hideBroken } from "../../components/ItemThumb";
import { ALT_KEY, kindLabel, withMod } from "../../lib/format";
import { CommandIcon } from "../../palette";
import { tr } from "../../texts";
import { ActionIcon } from "./ActionIcon";
import type { ResultRow } from "./useSearch";
import { SUGGESTED_SHOWN, type SuggestedAction } from "./suggestedActions";

interface Props {
  row: ResultRow | undefined;
  selected: Item[] | null; // set when several items are selected
  collections: readonly { id: number; name: string }[];
  suggestions: SuggestedAction[];
  onMenu: () => void;
  onRun: () => void;
}

const SUGGESTED_HEADINGS: Record<string, string> = {
  image: "Suggested for this image",
  files: "Suggested for this file",
  url: "Suggested for this link",
};

function Key({ children }: { children: string }) {
  return <kbd>{children}</kbd>;
}

function SelectionSummary({ items, onMenu }: { items: Item[]; onMenu: () => void }) {
  const counts = new Map<string, number>();
  items.forEach((i) => counts.set(i.kind, (counts.get(i.kind) ?? 0) + 1));
  const images = items.filter((i) => i.kind === "image" && i.image).slice(0, 9);
  const mod = (k: string) => withMod(k);
  return (
    <div class="selection-summary">
      <div class="summary-count">{tr("{n} selected", { n: items.length })}</div>
      <div class="summary-kinds">{[...counts].map(([kind, n]) => `${n} × ${kindLabel(kind)}`).join(" · ")}</div>
      {images.length > 0 && (
        <div class="summary-thumbs">
          {images.map((i) => (
            <span class="summary-thumb checker" key={i.id}>
              <img src={fileUrl(i.image!.thumb || i.image!.path)} alt="" onError={hideBroken} />
            </span>
          ))}
        </div>
      )}
      <Button variant="primary" kbd={mod("K")} onClick={onMenu}>
        {tr("Actions")}
      </Button>
      <p class="summary-hint">
        <Key>{mod("S")}</Key> {tr("adds them to the paste stack,")} <Key>{mod("L")}</Key> {tr("to a collection.")}
      </p>
    </div>
  );
}

export function PreviewPane({ row, selected, collections, suggestions, onMenu, onRun }: Props) {
  const mod = (k: string) => withMod(k);
  let body;
  if (selected && selected.length > 1) {
    body = <SelectionSummary items={selected} onMenu={onMenu} />;
  } else if (row?.type === "item") {
    const heading = SUGGESTED_HEADINGS[row.item.kind] ?? "Suggested for this entry";
    body = (
      <>
        <ItemPreview item={row.item} collections={collections} />
        {suggestions.length > 0 && (
          <div class="suggested">
            <div class="section-heading">{tr(heading)}</div>
            <div class="suggested-buttons">
              {suggestions.slice(0, SUGGESTED_SHOWN).map((s, i) => (
                <Button
                  key={s.id}
                  size="sm"
                  variant={i === 0 ? "primary" : "default"}
                  title={`${tr(s.tip, s.tipValues)}\n${ALT_KEY}+${i + 1}`}
                  onClick={() => void s.run()}
                >
                  <ActionIcon name={s.icon} size={13} />
                  {tr(s.label)}
                </Button>
              ))}
              <Button
                size="sm"
                variant="ghost"
                kbd={mod("K")}
                title={tr("Everything you can do with this entry")}
                onClick={onMenu}
              >
                {tr("More")}
              </Button>
            </div>
          </div>
        )}
      </>
    );
  } else if (row?.type === "command") {
    const c = row.hit.command;
    body = (
      <div class="preview-command">
        <span class="command-tile is-large">
          <CommandIcon name={c.icon} size={22} />
        </span>
        <div class="preview-command-title">{c.title}</div>
        <div class="preview-command-sub">{c.subtitle}</div>
        <div class="preview-hint">
          <Key>↵</Key> {tr("to run")}
        </div>
      </div>
    );
  } else if (row?.type === "snippet") {
    body = (
      <div class="preview-snippet">
        <div class="preview-command-title">{row.snippet.title}</div>
        <div class="preview-text">{row.snippet.body}</div>
        <Button variant="primary" kbd="↵" onClick={onRun}>
          {tr("Use snippet")}
        </Button>
      </div>
    );
  } else {
    body = (
      <div class="preview-nothing">
        <div class="empty-tile">
          <Sparkles size={22} />
        </div>
        <div class="preview-command-title">{tr("One shortcut away")}</div>
        <p>
          {tr("Select an entry to preview it.")} <Key>{mod("K")}</Key> {tr("shows everything you can do with it.")}
        </p>
      </div>
    );
  }
  return (
    <aside class="preview-pane scroll" aria-label={tr("Preview")}>
      {body}
    </aside>
  );
}
